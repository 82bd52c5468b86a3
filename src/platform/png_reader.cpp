#include "platform/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Source {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (s->data.size() - s->at < n)
        png_error(png, "truncated");
    std::memcpy(out, s->data.data() + s->at, n);
    s->at += n;
}

void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// Sums the file's pixels (premultiplied) into the picture's row they fall in
// and writes that row when the file moves on past it.
class CShrinker {
public:
    void Begin(std::uint32_t w, std::uint32_t h, QSize size, bool alpha)
    {
        m_h = h;
        m_image = QImage(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (m_image.isNull())
            throw std::bad_alloc();
        m_alpha = alpha;
        const std::uint32_t ow = std::uint32_t(size.width());
        m_column.resize(w);
        m_count.assign(ow, 0);
        for (std::uint32_t x = 0; x < w; ++x) {
            m_column[x] = std::uint32_t(std::uint64_t(x) * ow / w);
            ++m_count[m_column[x]];
        }
        m_sum.assign(std::size_t(ow) * 4, 0);
        m_written.assign(std::size_t(size.height()), false);
    }

    void Add(std::uint32_t y, const std::uint8_t* row)
    {
        const int dy = int(std::uint64_t(y) * std::uint64_t(m_image.height()) / m_h);
        if (dy != m_row)
            Flush();
        m_row = dy;
        ++m_rows;
        for (std::size_t x = 0; x < m_column.size(); ++x) {
            const std::uint8_t* p = row + 4 * x;
            std::uint64_t* s = &m_sum[std::size_t(m_column[x]) * 4];
            const unsigned a = p[3];
            s[0] += p[0] * a;
            s[1] += p[1] * a;
            s[2] += p[2] * a;
            s[3] += a;
        }
    }

    QImage Finish()
    {
        Flush();
        // Rows that no row of the file fell in (interlaced files give half their
        // rows) take the one above, or the first one made.
        const int first = FirstWritten(), h = m_image.height();
        if (first == h)
            return {};
        for (int y = 0, from = first; y < h; ++y) {
            if (m_written[std::size_t(y)])
                from = y;
            else
                std::memcpy(m_image.scanLine(y), m_image.constScanLine(from), std::size_t(m_image.bytesPerLine()));
        }
        return std::move(m_image);
    }

private:
    int FirstWritten() const
    {
        for (std::size_t y = 0; y < m_written.size(); ++y)
            if (m_written[y])
                return int(y);
        return int(m_written.size());
    }

    void Flush()
    {
        if (m_row < 0 || m_rows == 0)
            return;
        auto* out = reinterpret_cast<QRgb*>(m_image.scanLine(m_row));
        for (std::size_t d = 0; d < m_count.size(); ++d) {
            std::uint64_t* s = &m_sum[d * 4];
            const std::uint64_t n = std::uint64_t(m_count[d]) * m_rows;
            if (n == 0) {
                out[d] = d > 0 ? out[d - 1] : 0;
                continue;
            }
            auto mean = [&](std::uint64_t v, std::uint64_t by) { return int((v + by / 2) / by); };
            const int a = mean(s[3], n);
            const int r = mean(s[0], n * 255), g = mean(s[1], n * 255), b = mean(s[2], n * 255);
            out[d] = m_alpha ? qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a) : qRgb(r, g, b);
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        m_written[std::size_t(m_row)] = true;
        m_rows = 0;
    }

    QImage m_image;
    bool m_alpha = false;
    std::uint32_t m_h = 1;
    std::vector<std::uint32_t> m_column;  // the picture's column of each column of the file
    std::vector<std::uint32_t> m_count;   // how many columns of the file each column of the picture takes
    std::vector<std::uint64_t> m_sum;     // red, green, blue (times alpha) and alpha of the row being made
    std::vector<bool> m_written;
    int m_row = -1;
    std::uint64_t m_rows = 0;
};

struct Decoder {
    ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source source;
    CShrinker shrinker;
    std::vector<std::uint8_t> row;
};

// Everything libpng may leave by longjmp is in `d`, which outlives this frame;
// nothing here needs destroying.
bool Decode(Decoder& d, QSize size, std::uint64_t maxPixels)
{
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_set_read_fn(d.png, &d.source, ReadBytes);
    png_read_info(d.png, d.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(d.png, d.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || std::uint64_t(w) * h > maxPixels)
        return false;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
    // Every kind as 8-bit red, green, blue and alpha.
    png_set_expand(d.png);
    png_set_strip_16(d.png);
    png_set_gray_to_rgb(d.png);
    if (!alpha)
        png_set_filler(d.png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    if (png_get_rowbytes(d.png, d.info) != std::size_t(w) * 4)
        return false;
    d.row.resize(std::size_t(w) * 4);
    d.shrinker.Begin(w, h, size, alpha);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(d.png, d.row.data(), nullptr);
            // The last pass of an interlaced file writes whole rows, the odd ones.
            if (passes == 1 || (pass == passes - 1 && (y & 1)))
                d.shrinker.Add(y, d.row.data());
        }
    // One row high: every pass wrote its part of the same row.
    if (passes > 1 && h == 1)
        d.shrinker.Add(0, d.row.data());
    return true;
}

}  // namespace

QImage DecodePngScaled(std::span<const std::uint8_t> data, QSize size, std::uint64_t maxPixels)
{
    if (size.isEmpty() || data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0)
        return {};
    try {
        Decoder d;
        d.source.data = data;
        d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
        if (!d.png)
            return {};
        d.info = png_create_info_struct(d.png);
        if (!d.info || !Decode(d, size, maxPixels))
            return {};
        return d.shrinker.Finish();
    } catch (const std::bad_alloc&) {
        return {};
    }
}
