#pragma once
// Loading BMP files into DIB blocks, measuring DIBs and making their palettes.

#include <QImage>
#include <QString>
#include <span>

#include "document/dib_block.h"
#include "platform/palette.h"
#include "platform/status.h"
#include "platform/win_types.h"

// Picture files larger than this are not read: a BMP of the largest picture
// drawn (64 million pixels of 32 bits) needs 256 MB, any encoding of it less
// than twice that.
inline constexpr std::uint64_t kMaxPictureFileSize = std::uint64_t(512) << 20;

class CDibHelper {
public:
    // Returns the new block, or null when the file cannot be read or is no
    // usable BMP; on success stores the block's size.
    static HDIB LoadBmpFile(const QString& path, DWORD* size, Status* error = nullptr);
    // A BMP file as LoadBmpFile reads it, or a PNG or JPEG picture made into a
    // DIB, so documents hold DIBs whatever was chosen. A picture with alpha (a
    // PNG, or a BMP with an alpha channel) becomes a 32-bit DIB with its alpha
    // (platform/dib_decoder.h, EncodeDib); others a 24-bit one.
    static HDIB LoadPictureFile(const QString& path, DWORD* size, Status* error = nullptr);
    // The same for a picture already in memory (the clipboard).
    static HDIB MakeDibFromImage(const QImage& image, DWORD* size, Status* error = nullptr);
    static BOOL MakeDibPalette(const HDIB& block, CPalette* palette);

    // Measuring a block; a block too short for its header measures 0.
    static int GetDibWidth(std::span<const std::uint8_t> dib);
    static int GetDibHeight(std::span<const std::uint8_t> dib);
    static int GetDibBitCount(std::span<const std::uint8_t> dib);
    static WORD GetDibColorCount(std::span<const std::uint8_t> dib);
    static WORD GetColorTableSize(std::span<const std::uint8_t> dib);
};
