#pragma once
// The pictures the window shell shows, taken from the resource pictures.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

// The button picture of a command at the size of its bar.
QPixmap FrameButtonPicture(int commandId, QSize size);
// The same as an icon that has it also at two and three times the pixels, for
// screens of those device pixel ratios: the pixel art enlarged without smoothing.
QIcon FrameButtonIcon(int commandId, QSize size);
QImage FrameSplashPicture();
// Bitmaps 138 and 139 of the about box.
QImage FrameAboutPicture(int resourceId);
// Icon 128 (the application) or 129 (the document) at the usual sizes.
QIcon FrameIcon(int resourceId);
QImage FrameIconImage(int resourceId, int size);
