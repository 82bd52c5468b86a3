#pragma once
// Where the parts of a packed DIB lie: header, bit masks, colour table, bits.
// Every offset is checked against the block, so users never read outside it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/status.h"
#include "platform/win_types.h"

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;
constexpr DWORD BI_ALPHABITFIELDS = 6;

struct DibLayout {
    DWORD headerSize = 0;
    bool core = false;  // 12-byte header with 3-byte colour entries
    bool os2v2 = false; // 16 to 64-byte OS/2 header: compression codes differ
    LONG width = 0;
    LONG height = 0;  // negative: top-down
    WORD bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD colorEntries = 0;
    DWORD entrySize = 4;
    std::size_t colorTableOffset = 0;
    // Explicit channel masks, when the DIB has them (bit fields, or V4/V5 headers).
    bool hasMasks = false;
    DWORD redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    std::size_t bitsOffset = 0;  // bits follow the masks and the colour table

    int AbsHeight() const { return height < 0 ? -height : height; }
    bool TopDown() const { return height < 0; }
    std::size_t Stride() const { return ((std::size_t(width) * bitCount + 31) / 32) * 4; }
};

// Reads the header and places the parts. Fails for headers that cannot be
// read, sizes and counts that do not fit the block, and unknown kinds.
// Uncompressed pixel data may be short: drawing then shows the rows present.
std::optional<DibLayout> ParseDibLayout(std::span<const std::uint8_t> dib, Status* error);
