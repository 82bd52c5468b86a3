#pragma once
// PNG files of opaque images, made fast: 8-bit RGB rows, each given as its
// difference from the row above (the format's "Up" filter), deflated by
// libdeflate. A PDF picture holds the same filtered rows under the PNG
// predictors, so both are made by one encoder; pictures, of which a book
// holds many, may be deflated by igzip instead, or by literals and runs alone.

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_compressor;
struct isal_zstream;

// Deflate effort from 1 (fastest) to 12. On pages with pictures, level 6 writes
// files about 2.5 % larger than the usual encoder (zlib's level 6, the best of
// five filters for each row) in under a third of its time; trying the five
// filters here would save 0.2 % for four times the filtering. Levels 2 to 4
// are 3.5 % larger and hardly faster, level 12 is 1.5 % smaller and twelve
// times slower.
constexpr int kPngDeflateLevel = 6;

// What deflates the rows. igzip at level 1 is about three times as fast as
// libdeflate's level 1 on pictures and writes streams no larger, but knows no
// higher levels worth having: levels 2 and 3 are slower and larger still.
// `picture` is igzip, or literals and runs alone where a sample of the rows
// shows igzip's matches gain next to nothing, as on photographs: about twice
// as fast and a little smaller there.
enum class Deflater { libdeflate, igzip, picture };

// Rows of 8-bit RGB, filtered and deflated into one zlib stream. The buffers
// stay from one image to the next, so that a worker encoding page after page
// takes no fresh memory from the system for each.
class CRowEncoder {
public:
    // The level is libdeflate's (1 to 12) or igzip's (0 or 1).
    explicit CRowEncoder(int level = kPngDeflateLevel, Deflater deflater = Deflater::libdeflate);
    ~CRowEncoder();
    CRowEncoder(const CRowEncoder&) = delete;
    CRowEncoder& operator=(const CRowEncoder&) = delete;

    // Starts an image of width x height pixels; false when memory runs out.
    bool Start(std::size_t width, std::size_t height);
    // Where the next row goes: 3 x width bytes of RGB, taken by PutRow().
    std::uint8_t* Row() { return m_row; }
    void PutRow();
    // The next row from pixels of an opaque image (alpha is not looked at).
    void PutRow(const QRgb* pixels);
    // All rows left, from 8-bit RGB rows lying `stride` bytes apart: filtered
    // where they are, without a copy.
    void PutRows(const std::uint8_t* rows, std::size_t stride);
    // The zlib stream of the rows put since Start(), with `before` bytes left
    // free in front of it and `after` behind, for the framing of a file; empty
    // when memory runs out. Valid until the next Start().
    std::span<std::uint8_t> Finish(std::size_t before = 0, std::size_t after = 0);

    std::size_t Width() const { return m_width; }
    std::size_t Height() const { return m_height; }

private:
    bool Deflate(std::size_t in, std::size_t before, std::size_t after, std::size_t* size);
    bool DeflateIgzip(std::size_t in, std::size_t before, std::size_t after, std::size_t* size);
    bool DeflateRuns(std::size_t in, std::size_t before, std::size_t after, std::size_t* size);
    bool RunsWillDo(std::size_t in);

    int m_level;
    Deflater m_deflater;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> m_compressor;
    std::unique_ptr<isal_zstream> m_igzip;
    std::vector<std::uint8_t> m_igzipLevel;  // igzip's working memory, kept for the next image
    std::size_t m_width = 0, m_height = 0, m_rows = 0;
    std::vector<std::uint8_t> m_filtered;    // filter byte and filtered bytes of each row
    std::vector<std::uint8_t> m_lines;       // this row and the one above, unfiltered
    std::vector<std::uint8_t> m_out;
    std::uint8_t* m_row = nullptr;
    std::uint8_t* m_above = nullptr;
};

// The PNG file of an image, its colours without alpha, made in the encoder's
// buffers: valid until the encoder is used again. Empty for a null image or
// when memory runs out.
std::span<const std::uint8_t> EncodePng(CRowEncoder& encoder, const QImage& image);

// The same in an array of its own.
QByteArray EncodePng(const QImage& image, int level = kPngDeflateLevel);
