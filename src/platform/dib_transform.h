#pragma once
// Turning and mirroring a packed DIB in its own form: the same header kind,
// bit depth, bit masks and colour table, the alpha of every pixel as it was.
// RLE bits come back uncompressed at their bit depth; an embedded colour
// profile stays after the bits.

#include <cstdint>
#include <span>
#include <vector>

enum class DibTurn {
    right,   // a quarter turn clockwise: the left edge becomes the top
    left,    // a quarter turn anticlockwise
    mirror,  // left and right exchanged
    flip,    // top and bottom exchanged
};

// Empty when the block cannot be read. Pixels the block has no data for are
// zero bits, as drawing shows them.
std::vector<std::uint8_t> TransformDib(std::span<const std::uint8_t> dib, DibTurn how);
