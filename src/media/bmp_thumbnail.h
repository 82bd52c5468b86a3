#pragma once
// The picture a browser cell shows for a BMP file. Safe to call from any thread.

#include <QImage>
#include <QString>

#include "platform/status.h"

// The file loaded as the editor loads bitmaps, decoded and stretched to the
// cell's picture size (the aspect ratio is not kept, as the cells show it).
// Null when the file is refused or cannot be drawn; error then says why.
QImage MakeBmpThumbnail(const QString& path, Status* error = nullptr);
