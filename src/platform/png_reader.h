#pragma once
// PNG pictures of any size read straight into a smaller picture: rows are
// decoded one at a time and averaged into it as they come, so memory stays that
// of the picture made plus a few rows of the file, however large the file's
// picture is (image readers otherwise decode it whole first).

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

// The picture scaled to `size` (each pixel the average of the file's pixels it
// covers); Format_ARGB32_Premultiplied when the file has transparency, else
// Format_RGB32. A null image for data that is not a whole PNG, for a picture of
// more than `maxPixels` pixels, or when memory runs out. Interlaced files give
// their odd rows, which the last pass holds whole.
QImage DecodePngScaled(std::span<const std::uint8_t> data, QSize size, std::uint64_t maxPixels);
