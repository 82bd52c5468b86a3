// The DIB decoder and BMP loading. The input is taken both as a BMP file
// (loaded as the bitmap tool loads one) and as a packed DIB (as a document
// holds one). Nothing may read outside the block, and a block that loads must
// decode to an image of the size its header gives, with its alpha or without,
// and turn into a block of the same kind, its sides exchanged.

#include <cstdio>

#include "document/dib_helper.h"
#include "fuzz_input.h"
#include "platform/dib_decoder.h"
#include "platform/dib_layout.h"
#include "platform/dib_transform.h"

namespace {

void Examine(std::span<const std::uint8_t> dib)
{
    QImage image = DecodeDib(dib);
    auto layout = ParseDibLayout(dib, nullptr);
    FUZZ_CHECK(image.isNull() == !layout);
    if (layout) {
        FUZZ_CHECK(image.width() == layout->width && image.height() == layout->AbsHeight());
        FUZZ_CHECK(DibColorTable(dib).size() == qsizetype(layout->colorEntries));
        FUZZ_CHECK(DecodeDibWithAlpha(dib).size() == image.size());
        const std::vector<std::uint8_t> turned = TransformDib(dib, DibTurn::right);
        auto after = ParseDibLayout(turned, nullptr);
        FUZZ_CHECK(after && after->width == layout->AbsHeight() && after->AbsHeight() == layout->width &&
                   after->bitCount == layout->bitCount);
    }
    CDibHelper::GetDibWidth(dib);
    CDibHelper::GetDibHeight(dib);
    CDibHelper::GetDibBitCount(dib);
    CDibHelper::GetColorTableSize(dib);
    CPalette palette;
    CDibHelper::MakeDibPalette(MakeDibBlock(std::vector<std::uint8_t>(dib.begin(), dib.end())), &palette);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    std::span<const std::uint8_t> bytes(data, size);
    Status error;
    DWORD loaded = 0;
    if (HDIB block = CDibHelper::LoadBmpFile(file.Hold(data, size), &loaded, &error)) {
        FUZZ_CHECK(loaded == block->size());
        FUZZ_CHECK(!DecodeDib(block->bytes()).isNull());
        Examine(block->bytes());
    } else {
        FUZZ_CHECK(!error.Ok());
    }
    // The same bytes as a packed DIB, without the file header if there is one.
    if (size >= 14 && data[0] == 'B' && data[1] == 'M')
        bytes = bytes.subspan(14);
    Examine(bytes);
    return 0;
}
