#pragma once
// PNG files of opaque images, made fast: 8-bit RGB rows, each with the filter
// that suits it best (as image libraries choose), deflated by libdeflate.

#include <QByteArray>
#include <QImage>

// Deflate effort from 1 (fastest) to 12. On pages with pictures, level 6 writes
// files about 2 % larger than the usual encoder (zlib's level 6) in under a
// third of its time; levels 2 to 4 are 3.5 % larger and hardly faster, level 12
// is 1.5 % smaller and twelve times slower.
constexpr int kPngDeflateLevel = 6;

// The image's colours without alpha; an empty array for a null image or when
// memory runs out.
QByteArray EncodePng(const QImage& image, int level = kPngDeflateLevel);
