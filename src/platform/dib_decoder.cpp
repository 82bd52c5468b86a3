/*
 * Decodes packed DIBs into QImages or single rows, and encodes QImages back into packed DIBs. The
 * decoding entry points that take a whole block go through ParseDibLayout first, and the later
 * steps rely on the sizes and offsets it has checked. Uncompressed pixels go through CDibRows,
 * where Open prepares a colour lookup or channel scalers and Read converts one row at a time.
 * Run-length data has to be walked from its start, so it takes a separate path through WalkRle,
 * which hands single pixels to a callback. Encoding starts from NewDib24, which lays out header
 * and rows, and then fills the pixels from the bottom row up.
 */
#include "platform/dib_decoder.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "platform/dib_layout.h"

namespace {

constexpr QRgb kBlack = 0xFF000000u;

using Lookup = std::array<QRgb, 256>;

// Reads only the three colour bytes, stored blue, green, red, so the same code serves the 3-byte
// entries of core headers and the longer entries of later ones.
QRgb TableEntry(const std::uint8_t* q) { return kBlack | (QRgb(q[2]) << 16) | (QRgb(q[1]) << 8) | q[0]; }

// Indices the table does not cover draw black. ParseDibLayout has checked that the
// table lies inside the block.
Lookup MakeLookup(std::span<const std::uint8_t> dib, const DibLayout& L)
{
    Lookup lookup;
    lookup.fill(kBlack);
    // A header may declare up to 65536 colours, but an index of at most 8 bits reaches only the
    // first 256.
    std::size_t n = std::min<std::size_t>(L.colorEntries, lookup.size());
    for (std::size_t i = 0; i < n; ++i)
        lookup[i] = TableEntry(dib.data() + L.colorTableOffset + i * L.entrySize);
    return lookup;
}

// One colour channel of a 16 or 32-bit pixel, scaled from its own width to 8 bits
// with rounding, so that a full channel of any width is 255.
class Channel {
public:
    // The shift is the number of zero bits below the mask: 0x03E0 gives a shift of 5 and a maximum
    // of 31. A zero mask must return early, since the loop would never find a set bit; Get then
    // yields 0.
    explicit Channel(DWORD mask) : m_mask(mask)
    {
        if (mask == 0)
            return;
        while (!((mask >> m_shift) & 1))
            ++m_shift;
        m_max = mask >> m_shift;
        // Channels of up to 16 bits get a table of at most 65536 entries, which spares a division
        // per pixel. Wider ones are scaled on each call, as their table would be too large.
        if (m_max <= 0xFFFF) {
            m_lookup.resize(m_max + 1);
            for (DWORD v = 0; v <= m_max; ++v)
                m_lookup[v] = Scale(v);
        }
    }
    QRgb Get(DWORD pixel) const
    {
        DWORD v = (pixel & m_mask) >> m_shift;
        return m_lookup.empty() ? Scale(v) : m_lookup[v];
    }

private:
    // Adding half of m_max before dividing rounds to nearest: in a 5-bit channel, 16 becomes (16 *
    // 255 + 15) / 31 = 132, and 31 becomes 255. The product is taken in 64 bits because a wide
    // channel times 255 overflows 32.
    std::uint8_t Scale(DWORD v) const
    {
        if (m_max == 0)
            return 0;
        return std::uint8_t((std::uint64_t(v) * 255 + m_max / 2) / m_max);
    }
    DWORD m_mask;
    int m_shift = 0;
    DWORD m_max = 0;
    std::vector<std::uint8_t> m_lookup;  // empty for channels wider than 16 bits
};

struct Masks {
    DWORD red, green, blue, alpha;
};

// Masks stored in the block win over the defaults, which are 5 bits per colour at 16 bits per
// pixel and 8 bits per colour at 32.
Masks PixelMasks(const DibLayout& L)
{
    const DWORD alpha = DibAlphaMask(L);
    if (L.hasMasks) {
        // A 16-bit pixel cannot fill mask bits above bit 15. Left in, they would raise the
        // channel's maximum, and a full channel would no longer reach 255.
        DWORD limit = L.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        return {L.redMask & limit, L.greenMask & limit, L.blueMask & limit, alpha};
    }
    if (L.bitCount == 16)
        return {0x7C00, 0x03E0, 0x001F, alpha};
    return {0xFF0000, 0x00FF00, 0x0000FF, alpha};
}

// Caches the pixel pointer so that QImage::bits(), which detaches shared data, runs once and not
// for each row. The image must outlive this object and must not be reallocated meanwhile.
class ImageRows {
public:
    explicit ImageRows(QImage& image)
        : m_base(image.bits()), m_bpl(std::size_t(image.bytesPerLine())), m_height(image.height())
    {
    }
    QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(m_base + std::size_t(y) * m_bpl); }
    // Row y counted from the bottom, as bottom-up DIBs store them.
    QRgb* RowFromBottom(int y) const { return Row(m_height - 1 - y); }

private:
    std::uint8_t* m_base;
    std::size_t m_bpl;
    int m_height;
};

}  // namespace

// How the stored rows of each kind become pixels.
struct CDibRows::Decoder {
    DibLayout layout;
    Lookup lookup{};
    Channel red{0}, green{0}, blue{0}, transparency{0};
    // Pixels carry the alpha their mask gives (zero bits are clear); else opaque.
    bool alpha = false;

    // Converts w pixels from s, which must hold a whole row without its padding; Read sees to
    // that. Indexed formats need no range check, because the lookup has an entry for every value a
    // byte can take.
    void Row(const std::uint8_t* s, QRgb* d, int w) const
    {
        const QRgb* pal = lookup.data();
        switch (layout.bitCount) {
        // The leftmost pixel is in the highest bit: x = 10 reads byte 1 and shifts by 7 - 2 = 5.
        case 1:
            for (int x = 0; x < w; ++x)
                d[x] = pal[(s[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        // Four pixels to a byte, the leftmost in the top two bits: x = 5 reads byte 1 and shifts
        // by 6 - 2 = 4.
        case 2:
            for (int x = 0; x < w; ++x)
                d[x] = pal[(s[x >> 2] >> (6 - 2 * (x & 3))) & 3];
            break;
        // Even x takes the high half of the byte, odd x the low half.
        case 4:
            for (int x = 0; x < w; ++x)
                d[x] = pal[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                d[x] = pal[s[x]];
            break;
        case 24:
            for (int x = 0; x < w; ++x, s += 3)
                d[x] = kBlack | (QRgb(s[2]) << 16) | (QRgb(s[1]) << 8) | s[0];
            break;
        case 16:
            for (int x = 0; x < w; ++x)
                d[x] = Masked(le::u16(s + 2 * x));
            break;
        // Only 32 bits per pixel arrives here, since ParseDibLayout admits no other depth. With
        // the usual masks the stored value already has QRgb's layout, so a plain OR replaces the
        // scaling of each channel; without alpha it forces the fourth byte to 255.
        default:
            if (plain32) {
                const QRgb opaque = alpha ? 0u : kBlack;
                for (int x = 0; x < w; ++x)
                    d[x] = opaque | le::u32(s + 4 * x);
            } else {
                for (int x = 0; x < w; ++x)
                    d[x] = Masked(le::u32(s + 4 * x));
            }
            break;
        }
    }
    QRgb Masked(DWORD v) const
    {
        const QRgb a = alpha ? QRgb(transparency.Get(v)) << 24 : kBlack;
        return a | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
    }
    bool plain32 = false;
};

CDibRows::CDibRows() = default;
CDibRows::~CDibRows() = default;

// Keeps a view of the block and no copy, so the caller must keep the bytes alive for as long as
// rows are read. The old decoder is dropped first: after a failed call Width() and Height() are 0,
// and Read and Stored24 must not be called.
bool CDibRows::Open(std::span<const std::uint8_t> dib, bool alpha)
{
    m_decoder.reset();
    auto layout = ParseDibLayout(dib, nullptr);
    if (!layout || layout->compression == BI_RLE8 || layout->compression == BI_RLE4)
        return false;
    auto d = std::make_unique<Decoder>();
    d->layout = *layout;
    if (layout->bitCount <= 8) {
        d->lookup = MakeLookup(dib, *layout);
    } else {
        const Masks m = PixelMasks(*layout);
        // Alpha is used only if the caller asks for it and the format has a mask. Whether the
        // stored values amount to real transparency isn't examined here; Decode settles that
        // beforehand with LayoutHasAlpha.
        d->alpha = alpha && m.alpha != 0;
        // The fast path also needs the alpha mask to be the top byte when alpha is wanted, because
        // the stored value is then used unchanged.
        d->plain32 = layout->bitCount == 32 && m.red == 0xFF0000 && m.green == 0x00FF00 && m.blue == 0x0000FF &&
                     (!d->alpha || m.alpha == 0xFF000000u);
        d->red = Channel(m.red);
        d->green = Channel(m.green);
        d->blue = Channel(m.blue);
        d->transparency = Channel(d->alpha ? m.alpha : 0);
    }
    m_bits = dib.subspan(layout->bitsOffset);
    m_decoder = std::move(d);
    return true;
}

int CDibRows::Width() const { return m_decoder ? int(m_decoder->layout.width) : 0; }

int CDibRows::Height() const { return m_decoder ? m_decoder->layout.AbsHeight() : 0; }

// The pointer leads into the caller's block and lives only as long as that does. Needs a
// successful Open and y from 0 to Height() - 1.
const std::uint8_t* CDibRows::Stored24(int y) const
{
    const DibLayout& L = m_decoder->layout;
    if (L.bitCount != 24)
        return nullptr;
    const int stored = L.TopDown() ? y : L.AbsHeight() - 1 - y;
    const std::size_t offset = std::size_t(stored) * L.Stride();
    // Only the pixel bytes must be present, not the padding, so a last row stored without its
    // padding still counts as whole.
    return offset + std::size_t(L.width) * 3 <= m_bits.size() ? m_bits.data() + offset : nullptr;
}

// A row cut short is decoded from a zero-padded copy; a row with no data at all
// gets the colour of zero bits.
void CDibRows::Read(int y, QRgb* out) const
{
    const Decoder& d = *m_decoder;
    const DibLayout& L = d.layout;
    const int w = L.width;
    // In a bottom-up DIB of height 10, row 0 of the picture is stored row 9.
    const int stored = L.TopDown() ? y : L.AbsHeight() - 1 - y;
    // Bits are rounded up to whole bytes without the padding: 10 pixels at 1 bit take 2 bytes,
    // although the stored row occupies 4.
    const std::size_t rowBytes = (std::size_t(w) * L.bitCount + 7) / 8;
    const std::size_t offset = std::size_t(stored) * L.Stride();
    if (offset + rowBytes <= m_bits.size()) {
        d.Row(m_bits.data() + offset, out, w);
    } else if (offset < m_bits.size()) {
        std::vector<std::uint8_t> partial(rowBytes, 0);
        std::memcpy(partial.data(), m_bits.data() + offset, m_bits.size() - offset);
        d.Row(partial.data(), out, w);
    } else {
        std::fill(out, out + w, L.bitCount <= 8 ? d.lookup[0] : d.alpha ? 0u : kBlack);
    }
}

namespace {

// Walks the stored alpha values; stops once both a clear and a non-opaque
// value have been seen.
struct AlphaSeen {
    bool nonZero = false;
    bool notFull = false;
};

// The mask must not be zero, which also means 16 or 32 bits per pixel. Rows are taken in stored
// order, since the result doesn't depend on it.
AlphaSeen ScanAlpha(std::span<const std::uint8_t> bits, const DibLayout& L, DWORD mask)
{
    AlphaSeen seen;
    const std::size_t bytesPerPixel = L.bitCount / 8;
    const std::size_t rowBytes = std::size_t(L.width) * bytesPerPixel;
    const std::size_t stride = L.Stride();
    const int h = L.AbsHeight();
    for (int r = 0; r < h; ++r) {
        const std::size_t offset = std::size_t(r) * stride;
        if (offset >= bits.size()) {
            // Rows with no data are zero bits: clear.
            seen.notFull = true;
            break;
        }
        // Counts whole pixels only: 10 remaining bytes at 4 per pixel give 2. A row short of
        // pixels counts as not fully opaque, because the missing ones are read as zero bits.
        const std::size_t have = std::min(rowBytes, bits.size() - offset) / bytesPerPixel;
        if (have < std::size_t(L.width))
            seen.notFull = true;
        const std::uint8_t* s = bits.data() + offset;
        for (std::size_t x = 0; x < have; ++x) {
            const DWORD v = (bytesPerPixel == 4 ? le::u32(s + 4 * x) : le::u16(s + 2 * x)) & mask;
            seen.nonZero = seen.nonZero || v != 0;
            seen.notFull = seen.notFull || v != mask;
        }
        if (seen.nonZero && seen.notFull)
            break;
    }
    return seen;
}

// RLE8 and RLE4. Runs are clipped at the row's end; decoding stops at the
// end-of-bitmap code, at the end of the data, or once it moves above the top row.
// put(row counted from the bottom, x, colour-table index) for every pixel the
// codes give.
template <typename Put>
void WalkRle(std::span<const std::uint8_t> bits, const DibLayout& L, Put put)
{
    const bool rle4 = L.compression == BI_RLE4;
    const int w = L.width;
    const int h = L.AbsHeight();
    const std::uint8_t* p = bits.data();
    const std::uint8_t* end = p + bits.size();
    int x = 0;
    int y = 0;
    // Each code is a pair of bytes, so a single leftover byte ends the walk. Testing y here also
    // covers a delta that jumps past the top row.
    while (y < h && end - p >= 2) {
        const int count = p[0];
        const int code = p[1];
        p += 2;
        if (count > 0) {
            // An encoded run repeats its code. In RLE4 the two halves alternate, so count 5 with
            // code 0x12 gives 1, 2, 1, 2, 1. Once x has reached w, n is 0 and the rest of the run
            // is dropped.
            int n = std::min(count, w - x);
            for (int i = 0; i < n; ++i)
                put(y, x + i, rle4 ? ((i & 1) ? code & 0x0F : code >> 4) : code);
            x += n;
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (end - p < 2)
                break;
            // A delta moves right and up without writing, leaving the skipped pixels as the caller
            // initialised them. Clamping x to w keeps w - x from going negative in later runs.
            x = std::min(x + p[0], w);
            y += p[1];
            p += 2;
        } else {
            // Absolute run of `code` pixels, padded to a 16-bit boundary.
            std::size_t bytes = rle4 ? (std::size_t(code) + 1) / 2 : std::size_t(code);
            std::size_t have = std::min(bytes, std::size_t(end - p));
            int pixels = rle4 ? std::min(code, int(have * 2)) : int(have);
            // Clipping limits what is written, not what is consumed: p still moves past the whole
            // run, or the next code would be read from the middle of pixel data.
            int n = std::min(pixels, w - x);
            for (int i = 0; i < n; ++i)
                put(y, x + i, rle4 ? ((i & 1) ? (p[i >> 1] & 0x0F) : (p[i >> 1] >> 4)) : p[i]);
            x += n;
            if (have < bytes)
                break;
            // Five RLE4 pixels take 3 bytes and a pad byte, so p moves by 4. The minimum covers a
            // block that ends without the pad byte.
            p += std::min(bytes + (bytes & 1), std::size_t(end - p));
        }
    }
}

void DecodeRle(std::span<const std::uint8_t> bits, const DibLayout& L, QImage& image, const Lookup& lookup)
{
    const QRgb* pal = lookup.data();
    // Filling with entry 0 first gives a colour to pixels the codes skip or never reach.
    image.fill(pal[0]);
    ImageRows rows(image);
    WalkRle(bits, L, [&](int y, int x, int index) { rows.RowFromBottom(y)[x] = pal[index]; });
}

}  // namespace

namespace {

// The image is ARGB32 only if the scan finds real transparency; otherwise it is RGB32 and the rows
// are made opaque. The same decision goes to Open, so format and pixels agree.
QImage Decode(std::span<const std::uint8_t> dib, bool withAlpha)
{
    auto layout = ParseDibLayout(dib, nullptr);
    if (!layout)
        return {};
    const DibLayout& L = *layout;
    std::span<const std::uint8_t> bits = dib.subspan(L.bitsOffset);
    const bool alpha = withAlpha && DibAlphaMask(L) != 0 && LayoutHasAlpha(bits, L);
    QImage image(L.width, L.AbsHeight(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    if (L.compression == BI_RLE8 || L.compression == BI_RLE4) {
        DecodeRle(bits, L, image, MakeLookup(dib, L));
        return image;
    }
    CDibRows rows;
    if (!rows.Open(dib, alpha))
        return {};
    ImageRows lines(image);
    for (int y = 0; y < image.height(); ++y)
        rows.Read(y, lines.Row(y));
    return image;
}

}  // namespace

// Zero means the format has no alpha. That includes 16-bit BI_RGB, whose spare top bit isn't
// treated as alpha, and run-length data.
DWORD DibAlphaMask(const DibLayout& L)
{
    if (L.compression == BI_RGB)
        return L.bitCount == 32 ? 0xFF000000u : 0;
    if (L.compression != BI_BITFIELDS && L.compression != BI_ALPHABITFIELDS)
        return 0;
    return L.bitCount == 16 ? L.alphaMask & 0xFFFFu : L.alphaMask;
}

bool LayoutHasAlpha(std::span<const std::uint8_t> bits, const DibLayout& L)
{
    const DWORD mask = DibAlphaMask(L);
    if (mask == 0)
        return false;
    const AlphaSeen seen = ScanAlpha(bits, L, mask);
    // Alpha values of 0 and 255 together count as alpha; all 0 or all 255 do not.
    return seen.nonZero && seen.notFull;
}

bool DibHasAlpha(std::span<const std::uint8_t> dib)
{
    auto layout = ParseDibLayout(dib, nullptr);
    return layout && LayoutHasAlpha(dib.subspan(layout->bitsOffset), *layout);
}

QImage DecodeDib(std::span<const std::uint8_t> dib) { return Decode(dib, false); }

QImage DecodeDibWithAlpha(std::span<const std::uint8_t> dib) { return Decode(dib, true); }

// Expects a layout that ParseDibLayout accepted as RLE4 or RLE8. WalkRle counts rows from the
// bottom, so with h = 3 its row 0 lands in the last third of the result.
std::vector<std::uint8_t> DecodeRleIndices(std::span<const std::uint8_t> bits, const DibLayout& layout)
{
    const std::size_t w = std::size_t(layout.width), h = std::size_t(layout.AbsHeight());
    std::vector<std::uint8_t> indices(w * h, 0);
    WalkRle(bits, layout, [&](int y, int x, int index) {
        indices[(h - 1 - std::size_t(y)) * w + std::size_t(x)] = std::uint8_t(index);
    });
    return indices;
}

QVector<QRgb> DibColorTable(std::span<const std::uint8_t> dib)
{
    QVector<QRgb> table;
    auto layout = ParseDibLayout(dib, nullptr);
    if (!layout)
        return table;
    table.reserve(qsizetype(layout->colorEntries));
    for (DWORD i = 0; i < layout->colorEntries; ++i)
        table.append(TableEntry(dib.data() + layout->colorTableOffset + std::size_t(i) * layout->entrySize));
    return table;
}

// The fill covers the whole block and the header is then cleared, which leaves the compression
// field at 0 (BI_RGB) and the colour count at 0. The positive height marks the rows as bottom-up.
// With w = 5 a row is 15 bytes padded to 16.
std::vector<std::uint8_t> NewDib24(int w, int h, std::uint8_t fill)
{
    const std::size_t stride = Dib24Stride(w);
    std::vector<std::uint8_t> dib(40 + stride * std::size_t(h), fill);
    std::fill_n(dib.begin(), 40, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, std::uint32_t(w));
    put32(8, std::uint32_t(h));
    dib[12] = 1;
    dib[14] = 24;
    put32(20, std::uint32_t(stride * std::size_t(h)));
    return dib;
}

namespace {

// Whether any pixel of an image is less than opaque.
bool SeeThrough(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

// Needs Format_ARGB32, whose pixels are read directly as straight-alpha QRgb values. It borrows
// the 24-bit header, then corrects the bit count and image size; rows of 4-byte pixels need no
// padding, so w = 5 takes 20 bytes instead of 16.
std::vector<std::uint8_t> EncodeDib32(const QImage& argb)
{
    const int w = argb.width(), h = argb.height();
    const std::size_t stride = std::size_t(w) * 4;
    std::vector<std::uint8_t> dib = NewDib24(w, h);
    dib.resize(40 + stride * std::size_t(h));
    dib[14] = 32;
    le::put32(dib.data() + 20, std::uint32_t(stride * std::size_t(h)));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* out = dib.data() + 40 + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            // Straight colours; white under what is wholly clear, which is what
            // a program that ignores the fourth byte shows.
            const QRgb c = qAlpha(line[x]) == 0 ? 0x00FFFFFFu : line[x];
            le::put32(out + 4 * std::size_t(x), c);
        }
    }
    return dib;
}

}  // namespace

std::vector<std::uint8_t> EncodeDib(const QImage& image)
{
    if (image.isNull())
        return {};
    if (SeeThrough(image)) {
        const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
        return EncodeDib32(argb);
    }
    // Painting onto an RGB32 image brings any source format to one the loop below can read as
    // QRgb. The inner scope ends the painter before the pixels are read.
    QImage rgb(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    {
        QPainter painter(&rgb);
        painter.drawImage(0, 0, image);
    }
    const int w = rgb.width(), h = rgb.height();
    const std::size_t stride = Dib24Stride(w);
    std::vector<std::uint8_t> dib = NewDib24(w, h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // The file's first row is the picture's last, so y = 0 is written at the end. Padding
        // bytes keep the zero from NewDib24.
        std::uint8_t* out = dib.data() + 40 + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            out[3 * x] = std::uint8_t(qBlue(line[x]));
            out[3 * x + 1] = std::uint8_t(qGreen(line[x]));
            out[3 * x + 2] = std::uint8_t(qRed(line[x]));
        }
    }
    return dib;
}
