#include "document/dib_helper.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/dib_decoder.h"
#include "platform/dib_layout.h"
#include "platform/file_io.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
// As for BMP files: 64 million pixels at most.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t(1) << 26;

bool IsCore(std::span<const std::uint8_t> dib) { return le::u32(dib.data()) == 12; }

// Header kinds other than the 12-byte core header all keep 32-bit sizes at 4 and 8
// and the bit count at 14.
bool HasHeader(std::span<const std::uint8_t> dib)
{
    if (dib.size() < 12)
        return false;
    return IsCore(dib) || dib.size() >= 16;
}

// Bits that do not start right after the colour table in the file (a gap, or a
// palette shorter than its count) are moved there, as a packed DIB needs.
void PackBits(std::vector<std::uint8_t>& dib, const DibLayout& layout, DWORD offBits)
{
    if (offBits < kFileHeaderSize)
        return;
    std::size_t actual = offBits - kFileHeaderSize;
    std::size_t expected = layout.bitsOffset;
    if (actual == expected || actual > dib.size() || actual < layout.colorTableOffset)
        return;
    if (actual > expected)
        dib.erase(dib.begin() + std::ptrdiff_t(expected), dib.begin() + std::ptrdiff_t(actual));
    else
        dib.insert(dib.begin() + std::ptrdiff_t(actual), expected - actual, 0);
}

}  // namespace

namespace {

// A BMP file's bytes made into a packed DIB.
HDIB DibFromBmpFile(std::vector<std::uint8_t> file, const QString& path, DWORD* size, Status& err)
{
    auto refuse = [&](const QString& why) {
        err = Status(Status::damaged, why, path);
        return nullptr;
    };
    if (file.size() < kFileHeaderSize || file[0] != 'B' || file[1] != 'M')
        return refuse(QStringLiteral("BMP ファイルではありません"));
    const DWORD offBits = le::u32(file.data() + 10);
    // The file's own memory becomes the block: a large picture is not held twice.
    file.erase(file.begin(), file.begin() + kFileHeaderSize);
    std::vector<std::uint8_t> dib = std::move(file);
    auto layout = ParseDibLayout(dib, &err);
    if (layout) {
        PackBits(dib, *layout, offBits);
        layout = ParseDibLayout(dib, &err);
    }
    if (!layout) {
        err.For(path);
        return nullptr;
    }
    bool uncompressed = layout->compression == BI_RGB || layout->compression == BI_BITFIELDS ||
                        layout->compression == BI_ALPHABITFIELDS;
    if (uncompressed && layout->bitsOffset + layout->Stride() * std::size_t(layout->AbsHeight()) > dib.size())
        return refuse(QStringLiteral("画素データが途中で切れています"));
    if (size)
        *size = DWORD(dib.size());
    return MakeDibBlock(std::move(dib));
}

}  // namespace

HDIB CDibHelper::LoadBmpFile(const QString& path, DWORD* size, Status* error)
{
    Status dummy;
    Status& err = error ? *error : dummy;
    std::vector<std::uint8_t> file;
    err = ReadWholeFile(path, kMaxPictureFileSize, &file);
    if (!err.Ok())
        return nullptr;
    return DibFromBmpFile(std::move(file), path, size, err);
}

HDIB CDibHelper::LoadPictureFile(const QString& path, DWORD* size, Status* error)
{
    Status dummy;
    Status& err = error ? *error : dummy;
    std::vector<std::uint8_t> file;
    err = ReadWholeFile(path, kMaxPictureFileSize, &file);
    if (!err.Ok())
        return nullptr;
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') {
        HDIB dib = DibFromBmpFile(std::move(file), path, size, err);
        // A BMP with alpha is kept in the one form every reader shows alike.
        if (dib && dib->HasAlpha())
            return MakeDibFromImage(DecodeDibWithAlpha(dib->bytes()), size, &err);
        return dib;
    }
    // Decoded from the bytes read, never from the file again.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return DibFromBmpFile(std::move(file), path, size, err);
    const QSize dims = reader.size();
    if (!dims.isValid() || std::uint64_t(dims.width()) * std::uint64_t(dims.height()) > kMaxPicturePixels) {
        err = Status(Status::damaged, QStringLiteral("画像が大きすぎます。"), path);
        return nullptr;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        err = Status(Status::damaged, QStringLiteral("画像を読み込めません。"), path);
        return nullptr;
    }
    return MakeDibFromImage(image, size, &err);
}

HDIB CDibHelper::MakeDibFromImage(const QImage& image, DWORD* size, Status* error)
{
    if (image.isNull() || std::uint64_t(image.width()) * std::uint64_t(image.height()) > kMaxPicturePixels) {
        if (error)
            *error = Status(Status::damaged, QStringLiteral("画像が大きすぎます。"));
        return nullptr;
    }
    std::vector<std::uint8_t> dib = EncodeDib(image);
    if (size)
        *size = DWORD(dib.size());
    return MakeDibBlock(std::move(dib));
}

BOOL CDibHelper::MakeDibPalette(const HDIB& block, CPalette* palette)
{
    if (!block || !palette)
        return FALSE;
    std::span<const std::uint8_t> dib = block->bytes();
    WORD n = GetDibColorCount(dib);
    if (n == 0)
        return FALSE;
    std::size_t tableOffset = le::u32(dib.data());
    std::size_t entrySize = IsCore(dib) ? 3 : 4;
    // Bit-field masks after a 40-byte header come before the colour table.
    if (auto layout = ParseDibLayout(dib, nullptr))
        tableOffset = layout->colorTableOffset;
    n = WORD(std::min<std::size_t>(n, (dib.size() - std::min(dib.size(), tableOffset)) / entrySize));
    if (n == 0)
        return FALSE;
    std::vector<PALETTEENTRY> entries(n);
    for (WORD i = 0; i < n; ++i) {
        const std::uint8_t* q = dib.data() + tableOffset + i * entrySize;
        entries[i] = PALETTEENTRY{q[2], q[1], q[0], 0};
    }
    return palette->CreatePalette(std::move(entries));
}

int CDibHelper::GetDibWidth(std::span<const std::uint8_t> dib)
{
    if (!HasHeader(dib))
        return 0;
    return IsCore(dib) ? le::u16(dib.data() + 4) : le::i32(dib.data() + 4);
}

int CDibHelper::GetDibHeight(std::span<const std::uint8_t> dib)
{
    if (!HasHeader(dib))
        return 0;
    if (IsCore(dib))
        return le::u16(dib.data() + 6);
    // Top-down DIBs store a negative height; the picture is as high either way.
    LONG h = le::i32(dib.data() + 8);
    return h < 0 ? int(-std::int64_t(h) & 0x7FFFFFFF) : h;
}

int CDibHelper::GetDibBitCount(std::span<const std::uint8_t> dib)
{
    if (!HasHeader(dib))
        return 0;
    return le::u16(dib.data() + (IsCore(dib) ? 10 : 14));
}

WORD CDibHelper::GetDibColorCount(std::span<const std::uint8_t> dib)
{
    if (!HasHeader(dib))
        return 0;
    DWORD headerSize = le::u32(dib.data());
    std::size_t n = 0;
    if (!IsCore(dib) && headerSize >= 36 && dib.size() >= 36 && le::u32(dib.data() + 32) != 0) {
        n = le::u32(dib.data() + 32);
    } else {
        switch (GetDibBitCount(dib)) {
        case 1: n = 2; break;
        case 4: n = 16; break;
        case 8: n = 256; break;
        default: n = 0; break;
        }
    }
    // Never more entries than the block holds after its header.
    std::size_t entrySize = IsCore(dib) ? 3 : 4;
    std::size_t room = dib.size() > headerSize ? (dib.size() - headerSize) / entrySize : 0;
    return WORD(std::min({n, room, std::size_t(0xFFFF)}));
}

WORD CDibHelper::GetColorTableSize(std::span<const std::uint8_t> dib)
{
    // A block too short for its header has no table, and no header to look at.
    WORD n = GetDibColorCount(dib);
    return n == 0 ? 0 : WORD(n * (IsCore(dib) ? 3 : 4));
}
