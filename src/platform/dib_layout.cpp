/*
 * Reads the header of a packed DIB and works out where its colour table and pixel bits start.
 * ParseDibLayout goes from the header size to the fields, then checks depth, dimensions and
 * compression, and only then computes offsets, so each step can rely on the ones before. On
 * failure it returns no value and, if the caller passed a Status, a message for the user.
 */
#include "platform/dib_layout.h"

#include "platform/byte_order.h"

namespace {
constexpr LONG kMaxDimension = 1 << 16;
// 64 million pixels: a tiny RLE block must not make drawing allocate gigabytes.
constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 26;

// The status may be null, as when a caller only needs to know whether the block can be read.
bool Fail(Status* status, const QString& why)
{
    if (status)
        *status = Status(Status::damaged, why);
    return false;
}

bool ValidBitCount(WORD bpp) { return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }
}  // namespace

std::optional<DibLayout> ParseDibLayout(std::span<const std::uint8_t> dib, Status* error)
{
    DibLayout L;
    const std::uint8_t* p = dib.data();
    // Twelve bytes are the smallest header, so the core fields below can be read without another
    // size check.
    if (dib.size() < 12) {
        Fail(error, QStringLiteral("ヘッダーが短すぎます"));
        return std::nullopt;
    }
    L.headerSize = le::u32(p);
    // Core headers hold unsigned 16-bit dimensions, so they can't express a top-down picture, and
    // their colour entries are 3 bytes.
    if (L.headerSize == 12) {
        L.core = true;
        L.width = le::u16(p + 4);
        L.height = le::u16(p + 6);
        L.bitCount = le::u16(p + 10);
        L.entrySize = 3;
    } else if (L.headerSize == 40 || L.headerSize == 52 || L.headerSize == 56 || L.headerSize == 108 ||
               L.headerSize == 124 || (L.headerSize >= 16 && L.headerSize <= 64 && L.headerSize % 4 == 0)) {
        if (dib.size() < L.headerSize) {
            Fail(error, QStringLiteral("ヘッダーが途中で切れています"));
            return std::nullopt;
        }
        // Any accepted size up to 64 other than 40, 52 and 56 is taken as OS/2 2.x. Such a header
        // may stop after 16 bytes, just past the bit count, so later fields are read only if the
        // size covers them: the colour count at offset 32 needs 36 bytes.
        L.os2v2 = L.headerSize != 40 && L.headerSize != 52 && L.headerSize != 56 && L.headerSize <= 64;
        L.width = le::i32(p + 4);
        L.height = le::i32(p + 8);
        L.bitCount = le::u16(p + 14);
        L.compression = L.headerSize >= 20 ? le::u32(p + 16) : BI_RGB;
        DWORD used = L.headerSize >= 36 ? le::u32(p + 32) : 0;
        if (L.os2v2) {
            // OS/2 uses 3 for Huffman and 4 for RLE24; neither is drawn here, and
            // OS/2 headers have no bit-field masks.
            if (L.compression > BI_RLE4) {
                Fail(error, QStringLiteral("対応していない圧縮形式です"));
                return std::nullopt;
            }
        }
        if (used != 0) {
            // The cap also keeps the table size computed below small.
            if (used > 65536) {
                Fail(error, QStringLiteral("色数が不正です"));
                return std::nullopt;
            }
            L.colorEntries = used;
        }
    } else {
        Fail(error, QStringLiteral("ヘッダーの大きさ %1 は不正です").arg(L.headerSize));
        return std::nullopt;
    }

    // Embedded JPEG or PNG data is for printers: nothing to draw on screen.
    if (!L.os2v2 && (L.compression == BI_JPEG || L.compression == BI_PNG)) {
        Fail(error, QStringLiteral("対応していない圧縮形式です"));
        return std::nullopt;
    }
    if (!ValidBitCount(L.bitCount)) {
        Fail(error, QStringLiteral("1画素のビット数 %1 は不正です").arg(L.bitCount));
        return std::nullopt;
    }
    // The most negative height has no magnitude: test it before AbsHeight.
    if (L.width <= 0 || L.height == 0 || L.height == LONG(0x80000000) || L.width > kMaxDimension ||
        L.AbsHeight() > kMaxDimension || std::uint64_t(L.width) * std::uint64_t(L.AbsHeight()) > kMaxPixels) {
        Fail(error, QStringLiteral("画像の大きさ %1×%2 は不正です").arg(L.width).arg(L.height));
        return std::nullopt;
    }
    // A count of 0 means a full table: 16 entries at 4 bits. Deeper formats have a table only if
    // the header declares one, and it is then skipped to find the bits.
    if (L.colorEntries == 0 && L.bitCount <= 8)
        L.colorEntries = 1u << L.bitCount;

    switch (L.compression) {
    case BI_RGB:
        break;
    case BI_RLE8:
        // Run-length data is accepted only bottom-up, which is the row order the decoder's walk
        // assumes.
        if (L.bitCount != 8 || L.height < 0) {
            Fail(error, QStringLiteral("圧縮形式と色数が合いません"));
            return std::nullopt;
        }
        break;
    case BI_RLE4:
        if (L.bitCount != 4 || L.height < 0) {
            Fail(error, QStringLiteral("圧縮形式と色数が合いません"));
            return std::nullopt;
        }
        break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        if (L.bitCount != 16 && L.bitCount != 32) {
            Fail(error, QStringLiteral("圧縮形式と色数が合いません"));
            return std::nullopt;
        }
        break;
    default:
        Fail(error, QStringLiteral("対応していない圧縮形式です"));
        return std::nullopt;
    }

    std::size_t pos = L.headerSize;
    bool bitfields = L.compression == BI_BITFIELDS || L.compression == BI_ALPHABITFIELDS;
    if (bitfields) {
        // The masks start at 40, inside the larger headers; those the header has
        // no room for follow it.
        std::size_t maskCount = L.compression == BI_ALPHABITFIELDS || L.headerSize >= 56 ? 4 : 3;
        std::size_t maskEnd = 40 + maskCount * 4;
        if (L.headerSize != 40 && L.headerSize < 52) {
            Fail(error, QStringLiteral("ビットマスクがありません"));
            return std::nullopt;
        }
        if (maskEnd > pos) {
            if (dib.size() < maskEnd) {
                Fail(error, QStringLiteral("ビットマスクがありません"));
                return std::nullopt;
            }
            pos = maskEnd;
        }
        L.hasMasks = true;
        L.redMask = le::u32(p + 40);
        L.greenMask = le::u32(p + 44);
        L.blueMask = le::u32(p + 48);
        if (maskCount == 4)
            L.alphaMask = le::u32(p + 52);
    }

    L.colorTableOffset = pos;
    std::size_t tableBytes = std::size_t(L.colorEntries) * L.entrySize;
    // For an 8-bit picture with a 40-byte header and no colour count, the table takes 256 * 4 =
    // 1024 bytes and the bits start at 1064.
    if (pos + tableBytes > dib.size()) {
        if (L.bitCount <= 8) {
            Fail(error, QStringLiteral("色テーブルが途中で切れています"));
            return std::nullopt;
        }
        Fail(error, QStringLiteral("色数が不正です"));
        return std::nullopt;
    }
    L.bitsOffset = pos + tableBytes;
    // One byte of pixel data is enough here. Bits that are cut short are accepted, so code that
    // reads pixels must check each row against the end of the block.
    if (L.bitsOffset >= dib.size()) {
        Fail(error, QStringLiteral("画素データがありません"));
        return std::nullopt;
    }
    return L;
}
