#pragma once
// What an embedded item shows on the page: its picture when it is a picture
// (a packaged PNG, JPEG, BMP, GIF or SVG file, or a foreign object's cached
// DIB presentation), else the icon of its kind and its name.

#include <QImage>
#include <QString>
#include <memory>

class CKivelonCntrItem;

struct CItemPresentation {
    QImage picture;    // null when the item has no picture
    QImage icon;       // the icon of the item's kind on the box colour, when it has no picture
    QString name;      // the file's name, or what the object is
};

// Made once per change of the item's storage and shared by every drawing.
std::shared_ptr<const CItemPresentation> ItemPresentation(const CKivelonCntrItem& item);

// Asks the desktop once what presentations need of it; called on the thread
// that starts drawing on others, before they start.
void PrepareItemPresentations();
