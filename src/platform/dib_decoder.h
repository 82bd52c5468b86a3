#pragma once
// Turning a packed DIB (a BMP file without its file header) into a QImage for
// drawing.
//
// DecodeDib gives QImage::Format_RGB32, opaque: alpha bits in the DIB are
// ignored, as GDI ignores them when it stretches a DIB. DecodeDibWithAlpha
// keeps them (below). A block that cannot be drawn at all
// (bad header, unknown or JPEG/PNG/OS/2-Huffman/RLE24 compression) gives a null
// image. A damaged block draws what it holds: pixels for which the block has no
// data (uncompressed bits cut short, RLE data that ends early, pixels an RLE delta
// skips) take the value of zero bits, that is colour-table entry 0 for DIBs with
// a colour table and black otherwise. RLE pixels beyond the end of a row are
// dropped. Palette indices beyond the colour table draw black. Nothing outside
// the block is ever read.

#include <QImage>
#include <QVector>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/dib_layout.h"

QImage DecodeDib(std::span<const std::uint8_t> dib);

// A DIB's alpha: the fourth byte of 32-bit BI_RGB pixels, or the alpha mask of
// bit fields. A DIB whose alpha values are all zero is opaque, as Windows
// treats it, and so is one whose values are all full: only a DIB with both
// some alpha and some transparency has alpha here.
DWORD DibAlphaMask(const DibLayout& layout);
bool LayoutHasAlpha(std::span<const std::uint8_t> bits, const DibLayout& layout);
bool DibHasAlpha(std::span<const std::uint8_t> dib);
// As DecodeDib, but a DIB with alpha gives QImage::Format_ARGB32 (straight
// alpha; pixels the block has no data for are clear).
QImage DecodeDibWithAlpha(std::span<const std::uint8_t> dib);
// The colour-table indices of RLE4 or RLE8 bits, width x height, rows from the
// top; pixels the codes leave out are index 0.
std::vector<std::uint8_t> DecodeRleIndices(std::span<const std::uint8_t> bits, const DibLayout& layout);

// The rows of an uncompressed DIB one at a time, in any order, as DecodeDib
// gives them, without an image of the whole picture.
class CDibRows {
public:
    CDibRows();
    ~CDibRows();
    CDibRows(const CDibRows&) = delete;
    CDibRows& operator=(const CDibRows&) = delete;

    // False for a block DecodeDib cannot draw, and for run-length encoded ones.
    // With `alpha`, rows carry the alpha as DecodeDibWithAlpha gives it.
    bool Open(std::span<const std::uint8_t> dib, bool alpha = false);
    int Width() const;
    int Height() const;
    // Row y (0 at the top) into Width() pixels.
    void Read(int y, QRgb* out) const;
    // Row y of a 24-bit DIB as it is stored (blue, green, red), where the
    // block holds all of it; else null.
    const std::uint8_t* Stored24(int y) const;

private:
    struct Decoder;
    std::unique_ptr<Decoder> m_decoder;
    std::span<const std::uint8_t> m_bits;
};

// The colour table as stored (all its entries, opaque); empty when the block has
// none or its header cannot be read.
QVector<QRgb> DibColorTable(std::span<const std::uint8_t> dib);

// A packed 24-bit DIB (40-byte header, bottom-up, no colour table) of w x h
// whose pixel bytes are all `fill`; rows are padded to 4 bytes.
std::vector<std::uint8_t> NewDib24(int w, int h, std::uint8_t fill = 0);
constexpr std::size_t Dib24Stride(int w) { return (std::size_t(w) * 3 + 3) & ~std::size_t(3); }

// A packed DIB (40-byte header, bottom-up, no colour table) of an image: 24
// bits per pixel when every pixel is opaque; else 32-bit BI_RGB with straight
// alpha in the fourth byte and white (255, 255, 255, 0) under wholly clear
// pixels, so that a program ignoring the fourth byte shows it on white.
std::vector<std::uint8_t> EncodeDib(const QImage& image);
