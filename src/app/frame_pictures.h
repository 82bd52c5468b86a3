#pragma once
// The pictures the window shell shows, taken from the resource pictures.

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The picture of the index-th button (separators not counted) of a tool bar.
QPixmap ToolBarButtonPicture(int barResource, int buttonIndex);
QImage SplashPicture();
// Bitmaps 138 and 139 of the about box.
QImage AboutPicture(int resourceId);
// Icon 128 (the application) or 129 (the document), every size the resource has.
QIcon IconPicture(int resourceId);
