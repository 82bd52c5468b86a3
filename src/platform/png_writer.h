#pragma once
// PNG files of opaque images, made fast: 8-bit RGB rows, each with the filter
// that suits it best (as image libraries choose), deflated by libdeflate.

#include <QByteArray>
#include <QImage>

// Deflate effort from 1 (fastest) to 12. Level 2 writes pages about 2 % larger
// than zlib's default does, in a quarter of the time.
constexpr int kPngDeflateLevel = 2;

// The image's colours without alpha; an empty array for a null image or when
// memory runs out.
QByteArray EncodePng(const QImage& image, int level = kPngDeflateLevel);
