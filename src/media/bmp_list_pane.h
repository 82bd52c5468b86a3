#pragma once
// The browser's thumbnail list: its entries, the highlight, the chosen path,
// and drawing the visible rows on a painter. It is no window of its own; the
// browser hands it the painter and the points. Painting only draws the
// thumbnails the entries already hold.

#include <QList>
#include <QString>
#include <vector>

#include "media/bmp_entry.h"
#include "platform/geometry.h"

class QPainter;

class CBmpListPane {
public:
    struct PaintResult {
        int contentWidth = 0;
        int scrollMaximum = 0;
    };

    void Clear()
    {
        m_entries.clear();
        m_nCurrent = -1;
    }
    void Append(const QList<CBmpEntry>& entries);
    int GetCount() const { return int(m_entries.size()); }
    const CBmpEntry& Entry(int index) const { return m_entries[std::size_t(index)]; }

    // Draws the rows shown at scroll position p (horizontal offset h) and
    // stores each drawn entry's cell.
    PaintResult Paint(QPainter& painter, int h, int p);
    // A click: highlights the visible entry under the point and clears the
    // other visible ones; entries out of view keep their highlight. Returns
    // whether any highlight changed.
    bool Select(POINT point, int p);
    // A double-click: the first visible entry under the point with a picture
    // becomes the chosen path. Returns false when there is none.
    bool Pick(POINT point, int p);
    // Enter: the entry the last click highlighted, if it still is and has a
    // picture, becomes the chosen path. Returns false when there is none.
    bool PickHighlighted();
    // The visible entry under the point, or -1.
    int HitTest(POINT point, int p) const;

    const QString& ChosenPath() const { return m_strChosenPath; }

    // The indices of the entries shown at scroll position p: first to end - 1.
    static int FirstVisible(int p);
    int EndVisible(int p) const;

private:
    std::vector<CBmpEntry> m_entries;
    int m_nCurrent = -1;  // the entry the last click highlighted
    QString m_strChosenPath;
};
