#pragma once
// The AND of a picture with an image below it, stretched, as two raster
// operations (SRCERASE, then SRCINVERT) leave it, done straight on the pixels:
// many small transparent bitmaps are composed this way in far less time.

#include <QImage>
#include <QRectF>

// target: Format_RGB32. rect: where the whole source lands, in target pixels;
// a target pixel takes the source pixel under its centre, as stretching without
// smoothing does, or with `smooth` the source scaled smoothly to the pixels the
// rectangle covers. Parts outside the target are left out.
void AndStretched(QImage& target, const QRectF& rect, const QImage& source, bool smooth = false);
