#include "platform/png_writer.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/run_deflate.h"

namespace {

constexpr std::uint8_t kUpFilter = 2;
constexpr std::size_t kSignature = 8, kChunkFrame = 12, kHeaderData = 13;
// Signature, IHDR, and the length and type of the first IDAT.
constexpr std::size_t kBefore = kSignature + kChunkFrame + kHeaderData + 8;
// The CRC of the last IDAT, and IEND.
constexpr std::size_t kAfter = 4 + kChunkFrame;
constexpr std::size_t kMaxChunk = 0x7FFFFFFF;

// igzip counts in 32 bits: larger images, which no book is likely to hold, go
// to libdeflate.
constexpr std::size_t kIgzipLargest = 0xF0000000;

// igzip's working memory for a level. At level 1 its size sets how many
// symbols make a block: blocks of 32 K deflate a book's pictures as fast as
// blocks of 64 K or 128 K and a little smaller (0.1 to 0.4 %).
std::size_t IgzipLevelBuffer(int level)
{
    switch (level) {
    case 1:
        return ISAL_DEF_LVL1_MEDIUM;
    case 2:
        return ISAL_DEF_LVL2_DEFAULT;
    case 3:
        return ISAL_DEF_LVL3_DEFAULT;
    default:
        return 0;
    }
}

// What the stream takes at most: igzip falls back to stored blocks of up to
// 65535 bytes, 5 bytes of header each, inside the zlib header and checksum.
std::size_t IgzipBound(std::size_t in) { return in + 5 * (in / 65535 + 1) + 6 + 8; }

// Sizes only grow: a buffer that held one page holds the next.
// Bytes kept after the rows, the same for every image.
constexpr std::size_t kSlack = 64;

bool Grow(std::vector<std::uint8_t>& buffer, std::size_t size)
{
    try {
        if (buffer.size() < size)
            buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::uint8_t* Put32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = std::uint8_t(v >> 24);
    at[1] = std::uint8_t(v >> 16);
    at[2] = std::uint8_t(v >> 8);
    at[3] = std::uint8_t(v);
    return at + 4;
}

// A chunk whose data already lies in place at `at` + 8: length and type before
// it, its CRC after it. Returns the end of the chunk.
std::uint8_t* FrameChunk(std::uint8_t* at, const char* type, std::size_t size)
{
    Put32(at, std::uint32_t(size));
    std::memcpy(at + 4, type, 4);
    return Put32(at + 8 + size, libdeflate_crc32(0, at + 4, size + 4));
}

std::uint8_t* PutHeader(std::uint8_t* at, std::size_t w, std::size_t h)
{
    std::memcpy(at, "\x89PNG\r\n\x1a\n", kSignature);
    std::uint8_t* data = at + kSignature + 8;
    Put32(data, std::uint32_t(w));
    Put32(data + 4, std::uint32_t(h));
    const std::uint8_t rest[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filters, no interlace
    std::memcpy(data + 8, rest, sizeof rest);
    return FrameChunk(at + kSignature, "IHDR", kHeaderData);
}

}  // namespace

CRowEncoder::CRowEncoder(int level, Deflater deflater)
    : m_level(level), m_deflater(deflater), m_compressor(nullptr, libdeflate_free_compressor)
{
}

CRowEncoder::~CRowEncoder() = default;

bool CRowEncoder::Start(std::size_t width, std::size_t height)
{
    m_width = width;
    m_height = height;
    m_rows = 0;
    m_row = m_above = nullptr;
    const std::size_t n = width * 3;
    if (width == 0 || height == 0 || n / 3 != width || (n + 1) * height / height != n + 1 ||
        (n + 1) * height > SIZE_MAX - kSlack)
        return false;
    if (!Grow(m_filtered, (n + 1) * height + kSlack) || !Grow(m_lines, 2 * n))
        return false;
    if (m_deflater != Deflater::libdeflate && (n + 1) * height <= kIgzipLargest) {
        try {
            if (!m_igzip)
                m_igzip = std::make_unique<isal_zstream>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!Grow(m_igzipLevel, IgzipLevelBuffer(m_level)))
            return false;
    } else if (!m_compressor) {
        m_compressor.reset(libdeflate_alloc_compressor(m_level));
        if (!m_compressor)
            return false;
    }
    m_row = m_lines.data();
    m_above = m_row + n;
    // The row above the first is taken as zeros.
    std::fill_n(m_above, n, 0);
    return true;
}

void CRowEncoder::PutRow()
{
    if (m_rows >= m_height || !m_row)
        return;
    const std::size_t n = m_width * 3;
    std::uint8_t* __restrict out = m_filtered.data() + m_rows * (n + 1);
    const std::uint8_t* __restrict cur = m_row;
    const std::uint8_t* __restrict above = m_above;
    *out++ = kUpFilter;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(cur[i] - above[i]);
    std::swap(m_row, m_above);
    ++m_rows;
}

void CRowEncoder::PutRows(const std::uint8_t* rows, std::size_t stride)
{
    if (!m_row)
        return;
    const std::size_t n = m_width * 3;
    for (const std::uint8_t* above = m_rows == 0 ? m_above : nullptr; m_rows < m_height; ++m_rows) {
        std::uint8_t* __restrict out = m_filtered.data() + m_rows * (n + 1);
        const std::uint8_t* __restrict cur = rows;
        const std::uint8_t* __restrict up = above ? above : rows - stride;
        *out++ = kUpFilter;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::uint8_t(cur[i] - up[i]);
        above = nullptr;
        rows += stride;
    }
}

void CRowEncoder::PutRow(const QRgb* pixels)
{
    if (!m_row)
        return;
    std::uint8_t* __restrict row = m_row;
    for (std::size_t x = 0; x < m_width; ++x) {
        const QRgb p = pixels[x];
        row[3 * x] = std::uint8_t(p >> 16);
        row[3 * x + 1] = std::uint8_t(p >> 8);
        row[3 * x + 2] = std::uint8_t(p);
    }
    PutRow();
}

std::span<std::uint8_t> CRowEncoder::Finish(std::size_t before, std::size_t after)
{
    if (!m_row)
        return {};
    const std::size_t in = (m_width * 3 + 1) * m_height;
    // Rows never put stay as the previous image left them: cleared instead,
    // and so are the bytes after the rows, which a deflater may look at.
    if (m_rows < m_height)
        std::fill(m_filtered.begin() + std::ptrdiff_t((m_width * 3 + 1) * m_rows), m_filtered.begin() + std::ptrdiff_t(in),
                  0);
    std::fill(m_filtered.begin() + std::ptrdiff_t(in), m_filtered.begin() + std::ptrdiff_t(in + kSlack), 0);
    std::size_t z = 0;
    bool done = false;
    if (m_deflater == Deflater::libdeflate || in > kIgzipLargest) {
        done = Deflate(in, before, after, &z);
    } else if (m_deflater == Deflater::picture && RunsWillDo(in)) {
        done = DeflateRuns(in, before, after, &z);
    } else {
        done = DeflateIgzip(in, before, after, &z);
    }
    if (!done)
        return {};
    return std::span(m_out.data(), before + z + after);
}

bool CRowEncoder::Deflate(std::size_t in, std::size_t before, std::size_t after, std::size_t* size)
{
    if (!m_compressor)
        return false;
    const std::size_t bound = libdeflate_zlib_compress_bound(m_compressor.get(), in);
    if (!Grow(m_out, before + bound + after))
        return false;
    *size = libdeflate_zlib_compress(m_compressor.get(), m_filtered.data(), in, m_out.data() + before, bound);
    return *size != 0;
}

bool CRowEncoder::DeflateIgzip(std::size_t in, std::size_t before, std::size_t after, std::size_t* size)
{
    const std::size_t bound = IgzipBound(in);
    if (!m_igzip || !Grow(m_out, before + bound + after))
        return false;
    // What the last stream left in igzip's state and working memory can steer
    // the matches it finds: both cleared as they were new, the same rows give
    // the same bytes whichever encoder deflated what before.
    isal_zstream& s = *m_igzip;
    s = isal_zstream{};
    std::fill(m_igzipLevel.begin(), m_igzipLevel.end(), std::uint8_t(0));
    isal_deflate_stateless_init(&s);
    s.level = std::uint32_t(m_level);
    s.level_buf = m_igzipLevel.empty() ? nullptr : m_igzipLevel.data();
    s.level_buf_size = std::uint32_t(m_igzipLevel.size());
    s.gzip_flag = IGZIP_ZLIB;
    s.end_of_stream = 1;
    s.flush = NO_FLUSH;
    s.next_in = m_filtered.data();
    s.avail_in = std::uint32_t(in);
    s.next_out = m_out.data() + before;
    s.avail_out = std::uint32_t(bound);
    // Anything but the whole input taken is a failure, never a short picture.
    if (isal_deflate_stateless(&s) != COMP_OK || s.avail_in != 0 || s.total_out == 0 || s.total_out > bound)
        return false;
    *size = s.total_out;
    return true;
}

bool CRowEncoder::DeflateRuns(std::size_t in, std::size_t before, std::size_t after, std::size_t* size)
{
    const std::size_t bound = RunDeflateBound(in);
    if (!Grow(m_out, before + bound + after))
        return false;
    *size = RunDeflate(std::span(m_filtered.data(), in), std::span(m_out.data() + before, bound));
    return *size != 0;
}

// Whether literals and runs alone deflate the rows about as small as igzip
// does, judged on a piece from the middle. Small pictures are not worth it.
bool CRowEncoder::RunsWillDo(std::size_t in)
{
    constexpr std::size_t kSample = 16 << 10;
    constexpr std::size_t kWorthIt = 4 * kSample;
    return in >= kWorthIt && !MatchesPay(std::span(m_filtered.data() + (in - kSample) / 2, kSample));
}

std::span<const std::uint8_t> EncodePng(CRowEncoder& encoder, const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage::Format format = image.format();
    const bool direct =
        format == QImage::Format_RGB888 || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
    const QImage rgb = direct ? image : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return {};
    const std::size_t w = std::size_t(rgb.width()), h = std::size_t(rgb.height());
    if (!encoder.Start(w, h))
        return {};
    // One look-up of the pixels: scanLine() checks for sharing on every call.
    const uchar* bits = rgb.constBits();
    const std::size_t stride = std::size_t(rgb.bytesPerLine());
    if (format == QImage::Format_RGB888) {
        encoder.PutRows(bits, stride);
    } else {
        for (std::size_t y = 0; y < h; ++y)
            encoder.PutRow(reinterpret_cast<const QRgb*>(bits + y * stride));
    }
    std::span<std::uint8_t> file = encoder.Finish(kBefore, kAfter);
    if (file.empty())
        return {};
    const std::size_t z = file.size() - kBefore - kAfter;
    // One chunk takes any image QImage can hold.
    if (z > kMaxChunk)
        return {};
    std::uint8_t* at = FrameChunk(PutHeader(file.data(), w, h), "IDAT", z);
    FrameChunk(at, "IEND", 0);
    return file;
}

QByteArray EncodePng(const QImage& image, int level)
{
    CRowEncoder encoder(level);
    const std::span<const std::uint8_t> png = EncodePng(encoder, image);
    try {
        return QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
    } catch (const std::bad_alloc&) {
        return {};
    }
}
