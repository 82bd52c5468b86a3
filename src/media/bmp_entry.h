#pragma once
// One listed BMP file of the browser: where it is, its picture already shrunk
// to the cell's picture size, and its place on screen.

#include <QImage>
#include <QMetaType>
#include <QString>

#include "platform/geometry.h"

struct CBmpEntry {
    QString m_strDir;
    QString m_strName;
    // Null when the file could not be read or drawn; such an entry is shown as
    // a named placeholder and cannot be chosen.
    QImage m_thumb;
    int m_nSelected = 0;
    // The cell as last painted, in client coordinates; used for hit tests.
    RECT m_rcCell{};

    bool HasPicture() const { return !m_thumb.isNull(); }
    QString Path() const;
};

Q_DECLARE_METATYPE(CBmpEntry)
