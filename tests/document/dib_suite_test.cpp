// The shared BMP suites, through the path the program takes: LoadBmpFile, then
// DecodeDib on the block.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <map>

#include "platform/byte_order.h"

#include "document/dib_helper.h"
#include "platform/dib_decoder.h"
#include "support/test_env.h"

namespace {

// Loads a file given by its path below bmp/. A refused file yields an empty handle and, if asked
// for, the reason in *error, which is overwritten on success as well. Being refused is not a
// failure here, because some tests expect it; the caller decides.
HDIB Load(const QString& relative, QString* error = nullptr)
{
    DWORD size = 0;
    Status status;
    HDIB dib = CDibHelper::LoadBmpFile(TestDataPath("bmp/" + relative), &size, &status);
    if (error)
        *error = status.Detail();
    if (dib) {
        // The reported size must match the block for every file that loads, so each test using
        // this helper checks it in passing.
        EXPECT_EQ(size, dib->size()) << relative.toStdString();
    }
    return dib;
}

// For files that must load. A refusal is recorded as a failure with its reason and a null image is
// returned, so callers have to cope with one: SameRgb stops at the size comparison, and the
// pattern tests assert that the image is not null.
QImage LoadAndDecode(const QString& relative)
{
    QString error;
    HDIB dib = Load(relative, &error);
    if (!dib) {
        ADD_FAILURE() << relative.toStdString() << " refused: " << error.toStdString();
        return {};
    }
    return DecodeDib(dib->bytes());
}

// Drops the alpha byte and pads to six digits, so 0x000FFF becomes "#000fff". Decoded pixels carry
// alpha 255 while the expected constants have none; passing both through here makes them
// comparable and gives readable failure messages.
std::string Hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString(); }

// How the reference's alpha is read. The suites' alpha files show alpha, which
// drawing a DIB ignores: compare their RGB only. The bmpsuite references store
// no colour in fully transparent pixels, so those are skipped there.
enum class Alpha { opaque, ignored, clearHasNoColour };

// Pixel for pixel in RGB; the decoded image must be opaque.
testing::AssertionResult SameRgb(const QImage& got, const QString& refPath, Alpha alpha)
{
    // Read by Qt's own image reader, so the expected pixels do not depend on the decoder under
    // test.
    QImage ref(TestDataPath("bmp/" + refPath));
    if (ref.isNull())
        return testing::AssertionFailure() << "cannot read " << refPath.toStdString();
    // One format with a separate alpha channel for all references, whatever the file uses; a
    // reference without alpha then reads as 255 throughout.
    ref = ref.convertToFormat(QImage::Format_ARGB32);
    // Has to come before the loop, which reads both images at the same coordinates. A null image
    // from a refused file has size 0 x 0 and ends here too.
    if (got.size() != ref.size())
        return testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << ", reference "
                                           << ref.width() << "x" << ref.height();
    // Every differing pixel is counted but only the first is described: the total tells a slight
    // colour error from a wholly wrong picture, and the position tells where to start looking.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < ref.height(); ++y) {
        for (int x = 0; x < ref.width(); ++x) {
            QRgb a = got.pixel(x, y);
            QRgb b = ref.pixel(x, y);
            // The whole pixel is skipped, including the check that the decoded one is opaque.
            if (alpha == Alpha::clearHasNoColour && qAlpha(b) == 0)
                continue;
            // The decoded alpha must be 255 in each mode. With Alpha::opaque the reference must be
            // opaque as well, so a reference that does contain transparency fails until its case
            // is marked accordingly.
            bool same = (a & 0xFFFFFF) == (b & 0xFFFFFF) && qAlpha(a) == 255 &&
                        (alpha != Alpha::opaque || qAlpha(b) == 255);
            // The counter goes up only for a wrong pixel, since && stops early at a matching one,
            // and the comparison with 0 sees the value before the increment. The text is therefore
            // built once, for the first difference.
            if (!same && wrong++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + Hex(a) + " vs " + Hex(b);
        }
    }
    if (wrong)
        return testing::AssertionFailure() << wrong << " pixels differ, first " << first;
    return testing::AssertionSuccess();
}

}  // namespace

// Files that LoadBmpFile refuses, with the reason; every other file of the suites
// must load and decode to an image of the block's size.
TEST(DibSuite, EveryFileIsRefusedWithItsReasonOrDraws)
{
    // Keys are paths below bmp/ with forward slashes, exactly as the loop forms them; values are
    // the complete messages, compared word for word. Rewording a message in the loader means
    // changing it here, and a file the loader learns to accept has to leave the table.
    const std::map<QString, QString> refused = {
        {"bmpsuite/b/badbitcount.bmp", "1画素のビット数 30000 は不正です"},
        {"bmpsuite/b/badheadersize.bmp", "ヘッダーの大きさ 66 は不正です"},
        {"bmpsuite/b/badwidth.bmp", "画像の大きさ -127×64 は不正です"},
        {"bmpsuite/b/reallybig.bmp", "画像の大きさ 3000000×2000000 は不正です"},
        {"bmpsuite/b/shortfile.bmp", "画素データが途中で切れています"},
        {"bmpsuite/q/pal1huffmsb.bmp", "対応していない圧縮形式です"},
        {"bmpsuite/q/rgb24jpeg.bmp", "対応していない圧縮形式です"},
        {"bmpsuite/q/rgb24rle24.bmp", "対応していない圧縮形式です"},
        {"bmpsuite/q/rgba64.bmp", "1画素のビット数 64 は不正です"},
        {"bmpsuite/x/ba-bm.bmp", "BMP ファイルではありません"},
        {"bmptestsuite/corrupt/1bpp-pixeldata-cropped.bmp", "画素データが途中で切れています"},
        {"bmptestsuite/corrupt/24bpp-pixeldata-cropped.bmp", "画素データが途中で切れています"},
        {"bmptestsuite/corrupt/555-pixeldata-cropped.bmp", "画素データが途中で切れています"},
        {"bmptestsuite/corrupt/8bpp-pixeldata-cropped.bmp", "画素データが途中で切れています"},
        // This file's colours-used field holds the negative value.
        {"bmptestsuite/corrupt/8bpp-colorsimportant-negative.bmp", "色数が不正です"},
        {"bmptestsuite/corrupt/8bpp-colorsused-large.bmp", "色数が不正です"},
        {"bmptestsuite/corrupt/8bpp-colorsused-negative.bmp", "色数が不正です"},
        {"bmptestsuite/corrupt/bitdepth-odd.bmp", "1画素のビット数 7 は不正です"},
        {"bmptestsuite/corrupt/colormasks-missing.bmp", "ビットマスクがありません"},
        {"bmptestsuite/corrupt/compression-bad-rle8-for-4bpp.bmp", "圧縮形式と色数が合いません"},
        {"bmptestsuite/corrupt/compression-unknown.bmp", "対応していない圧縮形式です"},
        {"bmptestsuite/corrupt/emptyfile.bmp", "BMP ファイルではありません"},
        {"bmptestsuite/corrupt/height-zero.bmp", "画像の大きさ 320×0 は不正です"},
        {"bmptestsuite/corrupt/infoheadersize-zero.bmp", "ヘッダーの大きさ 0 は不正です"},
        {"bmptestsuite/corrupt/magicnumber-bad.bmp", "BMP ファイルではありません"},
        {"bmptestsuite/corrupt/magicnumber-cropped.bmp", "BMP ファイルではありません"},
        {"bmptestsuite/corrupt/palette-cropped.bmp", "色テーブルが途中で切れています"},
        {"bmptestsuite/corrupt/palette-missing.bmp", "色テーブルが途中で切れています"},
        {"bmptestsuite/corrupt/width-negative.bmp", "画像の大きさ -320×240 は不正です"},
        {"bmptestsuite/corrupt/width-times-height-overflow.bmp", "画像の大きさ 65536×65536 は不正です"},
        {"bmptestsuite/corrupt/width-zero.bmp", "画像の大きさ 0×240 は不正です"},
        {"bmptestsuite/questionable/32bpp-0x240.bmp", "画像の大きさ 0×240 は不正です"},
        {"bmptestsuite/questionable/32bpp-320x0.bmp", "画像の大きさ 320×0 は不正です"},
        // Top-down RLE does not exist.
        {"bmptestsuite/questionable/rle4-height-negative.bmp", "圧縮形式と色数が合いません"},
    };
    const QString root = TestDataPath("bmp");
    // The filter has to match the whole name, so references such as Core_1_Bit.bmp.png are not
    // picked up as test files.
    QDirIterator it(root, {"*.bmp"}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    int seenRefused = 0;
    while (it.hasNext()) {
        // Turns the iterator's path into the form used for the keys, independent of where the test
        // data lies.
        QString relative = QDir(root).relativeFilePath(it.next());
        SCOPED_TRACE(relative.toStdString());
        ++files;
        QString error;
        HDIB dib = Load(relative, &error);
        auto expected = refused.find(relative);
        // A listed file must yield no block and exactly its own reason; nothing is left to decode,
        // so the loop goes on to the next file.
        if (expected != refused.end()) {
            ++seenRefused;
            EXPECT_FALSE(dib);
            EXPECT_EQ(error, expected->second);
            continue;
        }
        // An unlisted file that is refused ends the test at once, so the totals after the loop are
        // not reached in that case.
        ASSERT_TRUE(dib) << error.toStdString();
        QImage image = DecodeDib(dib->bytes());
        ASSERT_FALSE(image.isNull());
        // The image has to agree with the size read from the header. An image's height is
        // positive, so for top-down files, which store a negative height, GetDibHeight has to
        // return the value without its sign.
        EXPECT_EQ(image.width(), CDibHelper::GetDibWidth(dib->bytes()));
        EXPECT_EQ(image.height(), CDibHelper::GetDibHeight(dib->bytes()));
        // One output format without an alpha channel, whatever the depth or compression of the
        // file.
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
    }
    // Without this total the test would pass on a missing or empty data directory, because the
    // loop would not run at all. Adding or removing a test file means adjusting the number.
    EXPECT_EQ(files, 168);
    // Catches a key that matches no file, for example after a renaming. Each path is visited once,
    // so the two counts agree only if every entry was used.
    EXPECT_EQ(seenRefused, int(refused.size()));
}

TEST(DibSuite, DecodedPixelsMatchTheReferences)
{
    // Both paths are relative to bmp/. Several files may name the same reference, since they store
    // one picture in different ways: pal8.png serves bottom-up, top-down, OS/2 and V4 variants
    // alike.
    struct Case {
        const char* file;
        const char* reference;
        Alpha alpha;
    };
    // Where a suite offers several references for undefined pixels, the one with
    // colour-table entry 0 is ours. q/rgb24prof2.bmp is left out: it relies on its
    // colour profile, which drawing a DIB ignores.
    const Case cases[] = {
        {"bmpsuite/g/pal1.bmp", "bmpsuite/ref/pal1.png", Alpha::opaque},
        {"bmpsuite/g/pal1wb.bmp", "bmpsuite/ref/pal1.png", Alpha::opaque},
        {"bmpsuite/g/pal4.bmp", "bmpsuite/ref/pal4.png", Alpha::opaque},
        {"bmpsuite/g/pal4gs.bmp", "bmpsuite/ref/pal4gs.png", Alpha::opaque},
        {"bmpsuite/g/pal8-0.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/g/pal8gs.bmp", "bmpsuite/ref/pal8gs.png", Alpha::opaque},
        {"bmpsuite/g/pal8nonsquare.bmp", "bmpsuite/ref/pal8nonsquare-e.png", Alpha::opaque},
        {"bmpsuite/g/pal8os2.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/g/pal8topdown.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/g/pal8v4.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/g/pal8w124.bmp", "bmpsuite/ref/pal8w124.png", Alpha::opaque},
        {"bmpsuite/g/pal8w125.bmp", "bmpsuite/ref/pal8w125.png", Alpha::opaque},
        {"bmpsuite/g/rgb16-565.bmp", "bmpsuite/ref/rgb16-565.png", Alpha::opaque},
        {"bmpsuite/g/rgb16-565pal.bmp", "bmpsuite/ref/rgb16-565.png", Alpha::opaque},
        {"bmpsuite/g/rgb16bfdef.bmp", "bmpsuite/ref/rgb16.png", Alpha::opaque},
        {"bmpsuite/g/rgb24.bmp", "bmpsuite/ref/rgb24.png", Alpha::opaque},
        {"bmpsuite/g/rgb24pal.bmp", "bmpsuite/ref/rgb24.png", Alpha::opaque},
        {"bmpsuite/g/rgb32.bmp", "bmpsuite/ref/rgb24.png", Alpha::opaque},
        {"bmpsuite/q/pal1p1.bmp", "bmpsuite/ref/pal1p1.png", Alpha::opaque},
        {"bmpsuite/q/pal2color.bmp", "bmpsuite/ref/pal2color.png", Alpha::opaque},
        {"bmpsuite/q/pal4rletrns.bmp", "bmpsuite/ref/pal4rletrns-0.png", Alpha::opaque},
        {"bmpsuite/q/pal8offs.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/q/pal8os2-sz.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/q/pal8os2sp.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/q/pal8os2v2-sz.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/q/pal8os2v2.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/q/pal8oversizepal.bmp", "bmpsuite/ref/pal8.png", Alpha::opaque},
        {"bmpsuite/q/pal8rlecut.bmp", "bmpsuite/ref/pal8rlecut-0.png", Alpha::opaque},
        {"bmpsuite/q/pal8rletrns.bmp", "bmpsuite/ref/pal8rletrns-0.png", Alpha::opaque},
        {"bmpsuite/q/rgb16-231.bmp", "bmpsuite/ref/rgb16-231.png", Alpha::opaque},
        {"bmpsuite/q/rgb16faketrns.bmp", "bmpsuite/ref/rgb16.png", Alpha::opaque},
        {"bmpsuite/q/rgb24largepal.bmp", "bmpsuite/ref/rgb24.png", Alpha::opaque},
        {"bmpsuite/q/rgb24lprof.bmp", "bmpsuite/ref/rgb24.png", Alpha::opaque},
        {"bmpsuite/q/rgb24prof.bmp", "bmpsuite/ref/rgb24.png", Alpha::opaque},
        {"bmpsuite/q/rgb32-7187.bmp", "bmpsuite/ref/rgb32-7187.png", Alpha::opaque},
        {"bmpsuite/q/rgb32-xbgr.bmp", "bmpsuite/ref/rgb24.png", Alpha::opaque},
        {"bmpsuite/q/rgba32-1.bmp", "bmpsuite/ref/rgba32.png", Alpha::clearHasNoColour},
        {"bmpsuite/q/rgba32-2.bmp", "bmpsuite/ref/rgba32.png", Alpha::clearHasNoColour},
        {"bmpsuite/q/rgba32-1010102.bmp", "bmpsuite/ref/rgba32-1010102.png", Alpha::clearHasNoColour},
        {"bmpsuite/q/rgba32-61754.bmp", "bmpsuite/ref/rgba32-61754.png", Alpha::clearHasNoColour},
        {"bmpsuite/q/rgba32abf.bmp", "bmpsuite/ref/rgba32.png", Alpha::clearHasNoColour},
        {"bmpsuite/q/rgba32h56.bmp", "bmpsuite/ref/rgba32.png", Alpha::clearHasNoColour},
        {"image-rs/Core_1_Bit.bmp", "image-rs/ref/Core_1_Bit.bmp.png", Alpha::opaque},
        {"image-rs/Info_1_Bit_Top_Down.bmp", "image-rs/ref/Info_1_Bit_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/Info_4_Bit.bmp", "image-rs/ref/Info_4_Bit.bmp.png", Alpha::opaque},
        {"image-rs/Info_4_Bit_Top_Down.bmp", "image-rs/ref/Info_4_Bit_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/Info_8_Bit.bmp", "image-rs/ref/Info_8_Bit.bmp.png", Alpha::opaque},
        {"image-rs/Info_8_Bit_Top_Down.bmp", "image-rs/ref/Info_8_Bit_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/Info_A8_R8_G8_B8.bmp", "image-rs/ref/Info_A8_R8_G8_B8.bmp.png", Alpha::opaque},
        {"image-rs/Info_A8_R8_G8_B8_Top_Down.bmp", "image-rs/ref/Info_A8_R8_G8_B8_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/Info_R8_G8_B8.bmp", "image-rs/ref/Info_R8_G8_B8.bmp.png", Alpha::opaque},
        {"image-rs/Info_R8_G8_B8_Top_Down.bmp", "image-rs/ref/Info_R8_G8_B8_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/Info_X1_R5_G5_B5_Top_Down.bmp", "image-rs/ref/Info_X1_R5_G5_B5_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/V3_A4_R4_G4_B4_Top_Down.bmp", "image-rs/ref/V3_A4_R4_G4_B4_Top_Down.bmp.png", Alpha::ignored},
        {"image-rs/V3_R5_G6_B5.bmp", "image-rs/ref/V3_R5_G6_B5.bmp.png", Alpha::opaque},
        {"image-rs/V3_R5_G6_B5_Top_Down.bmp", "image-rs/ref/V3_R5_G6_B5_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/V3_X4_R4_G4_B4_Top_Down.bmp", "image-rs/ref/V3_X4_R4_G4_B4_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/V3_X8_R8_G8_B8.bmp", "image-rs/ref/V3_X8_R8_G8_B8.bmp.png", Alpha::opaque},
        {"image-rs/V3_X8_R8_G8_B8_Top_Down.bmp", "image-rs/ref/V3_X8_R8_G8_B8_Top_Down.bmp.png", Alpha::opaque},
        {"image-rs/V4_A8_R8_G8_B8.bmp", "image-rs/ref/V4_A8_R8_G8_B8.bmp.png", Alpha::ignored},
        {"image-rs/V4_R5_G6_B5.bmp", "image-rs/ref/V4_R5_G6_B5.bmp.png", Alpha::opaque},
        {"image-rs/V5_A8_R8_G8_B8_Rgb.bmp", "image-rs/ref/V5_A8_R8_G8_B8_Rgb.bmp.png", Alpha::ignored},
    };
    // Failures do not end the loop, so one run reports all the files that differ. A file that
    // cannot be loaded is reported twice, once with the loader's reason and once as a size
    // mismatch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage image = LoadAndDecode(c.file);
        EXPECT_TRUE(SameRgb(image, c.reference, c.alpha));
    }
}

// The bmptestsuite's valid files draw three stripes and a "TOP LEFT" logo inside
// a frame. Sampled: the stem of the logo's T at (8, 7), the stripe centres, and
// where the T would land if the picture were flipped or mirrored.
TEST(DibSuite, ValidTestPatternsAreUpright)
{
    // Plain RGB without alpha. These values must be compared through Hex; compared directly with a
    // decoded pixel, whose alpha is 255, they would not be equal.
    constexpr QRgb white = 0xFFFFFF, black = 0x000000, red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    // Skipped pixels of the delta files show colour-table entry 0, magenta there.
    constexpr QRgb entry0 = 0xFF00FF;
    // Four colours serve six samples: left is expected again in the bottom left corner and right
    // in the top right one. The two-colour files repeat their colours, so there left and right are
    // the same.
    struct Case {
        const char* file;
        QRgb logo, left, middle, right;
    };
    const Case cases[] = {
        {"1bpp-320x240-color.bmp", 0x000FFF, 0xFFF000, 0x000FFF, 0xFFF000},
        {"1bpp-320x240-overlappingcolor.bmp", 0x00FFFF, 0xFFFF00, 0x00FFFF, 0xFFFF00},
        {"1bpp-322x240.bmp", white, black, white, black},
        {"1bpp-323x240.bmp", white, black, white, black},
        {"1bpp-324x240.bmp", white, black, white, black},
        {"24bpp-321x240.bmp", white, red, green, blue},
        {"24bpp-322x240.bmp", white, red, green, blue},
        {"24bpp-323x240.bmp", white, red, green, blue},
        {"24bpp-imagesize-zero.bmp", white, red, green, blue},
        {"24bpp-topdown-320x240.bmp", white, red, green, blue},
        {"32bpp-101110-320x240.bmp", white, red, green, blue},
        {"32bpp-888-optimalpalette-320x240.bmp", white, red, green, blue},
        {"32bpp-topdown-320x240.bmp", white, red, green, blue},
        {"4bpp-320x240.bmp", white, red, green, blue},
        {"4bpp-323x240.bmp", white, red, green, blue},
        {"4bpp-topdown-320x240.bmp", white, red, green, blue},
        {"555-321x240.bmp", white, red, green, blue},
        {"565-320x240-topdown.bmp", white, red, green, blue},
        {"565-320x240.bmp", white, red, green, blue},
        {"565-321x240-topdown.bmp", white, red, green, blue},
        {"8bpp-320x240.bmp", white, red, green, blue},
        {"8bpp-321x240.bmp", white, red, green, blue},
        {"8bpp-323x240.bmp", white, red, green, blue},
        {"8bpp-colorsimportant-two.bmp", white, red, green, blue},
        {"8bpp-colorsused-zero.bmp", white, red, green, blue},
        {"rle4-absolute-320x240.bmp", white, red, green, blue},
        {"rle4-delta-320x240.bmp", white, red, entry0, blue},
        {"rle4-encoded-320x240.bmp", white, red, green, blue},
        {"rle8-absolute-320x240.bmp", white, red, green, blue},
        {"rle8-delta-320x240.bmp", white, red, entry0, blue},
        {"rle8-blank-160x120.bmp", entry0, entry0, entry0, entry0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage image = LoadAndDecode(QStringLiteral("bmptestsuite/valid/") + c.file);
        ASSERT_FALSE(image.isNull());
        // Taken from the image, because widths vary from 160 to 324 and the sample points are
        // computed from them.
        const int w = image.width(), h = image.height();
        auto at = [&](int x, int y) { return Hex(image.pixel(x, y)); };
        EXPECT_EQ(at(8, 7), Hex(c.logo));
        // At 320 x 240 the three stripe samples lie at x = 53, 160 and 266 in row 120, well inside
        // each third, so a few columns more or less in the other files do not matter.
        EXPECT_EQ(at(w / 6, h / 2), Hex(c.left));
        EXPECT_EQ(at(w / 2, h / 2), Hex(c.middle));
        EXPECT_EQ(at(5 * w / 6, h / 2), Hex(c.right));
        // Row h - 8 is row 7 counted from the bottom: in a picture drawn upside down the logo's
        // stem at (8, 7) would land there, at (8, 232) for a height of 240. Finding the stripe
        // colour instead proves the rows are in order. The blank file has one colour throughout
        // and cannot show this.
        EXPECT_EQ(at(8, h - 8), Hex(c.left));
        // The same for left and right: column w - 9 mirrors column 8, so 311 for a width of 320.
        EXPECT_EQ(at(w - 9, 7), Hex(c.right));
    }

    // Pictures too small for the pattern.
    struct Line {
        // Each file lists its own points, since a picture one pixel wide or high has no room for
        // the six samples above.
        const char* file;
        std::vector<std::pair<QPoint, QRgb>> pixels;
    };
    const Line lines[] = {
        {"1bpp-1x1.bmp", {{{0, 0}, black}}},
        {"4bpp-1x1.bmp", {{{0, 0}, blue}}},
        {"24bpp-1x1.bmp", {{{0, 0}, blue}}},
        {"555-1x1.bmp", {{{0, 0}, blue}}},
        {"565-1x1.bmp", {{{0, 0}, blue}}},
        {"8bpp-1x64000.bmp", {{{0, 0}, blue}, {{0, 32000}, blue}, {{0, 63999}, blue}}},
        {"rle8-64000x1.bmp", {{{0, 0}, red}, {{32000, 0}, green}, {{63999, 0}, blue}}},
    };
    // The long pictures are sampled at the first, middle and last pixel. For 64000 pixels that is
    // 0, 32000 and 63999, so an error that builds up along the row or column shows at the far end.
    for (const Line& c : lines) {
        SCOPED_TRACE(c.file);
        QImage image = LoadAndDecode(QStringLiteral("bmptestsuite/valid/") + c.file);
        ASSERT_FALSE(image.isNull());
        for (const auto& [p, colour] : c.pixels)
            EXPECT_EQ(Hex(image.pixel(p)), Hex(colour)) << p.x() << "," << p.y();
    }
}

// Good files load with their size and the number of colour-table entries: the
// colours-used field when set, else 2, 16 or 256 for 1, 4 and 8 bits per pixel
// and none above.
TEST(DibSuite, GoodFilesLoadWithSizeAndColourCount)
{
    // Here colours is the number of entries in the file's colour table, not the number of colours
    // its depth allows: 8-bit files appear with 6, 252 and 256.
    struct Case {
        const char* file;
        int width, height, colours;
    };
    // Files of 24 and 32 bits usually expect 0, but rgb24pal.bmp expects 256 and the
    // optimalpalette file 6, because a table is counted there too when the header declares one.
    // The colours-important field plays no part: 8bpp-colorsimportant-two.bmp still has 6.
    const Case cases[] = {
        {"bmpsuite/g/pal1.bmp", 127, 64, 2},
        {"bmpsuite/g/pal1wb.bmp", 127, 64, 2},
        {"bmpsuite/g/pal4.bmp", 127, 64, 12},
        {"bmpsuite/g/pal4gs.bmp", 127, 64, 12},
        {"bmpsuite/g/pal8-0.bmp", 127, 64, 256},
        {"bmpsuite/g/pal8gs.bmp", 127, 64, 252},
        {"bmpsuite/g/pal8nonsquare.bmp", 127, 32, 252},
        {"bmpsuite/g/pal8os2.bmp", 127, 64, 256},
        {"bmpsuite/g/pal8topdown.bmp", 127, 64, 252},
        {"bmpsuite/g/pal8v4.bmp", 127, 64, 252},
        {"bmpsuite/g/pal8w124.bmp", 124, 61, 252},
        {"bmpsuite/g/pal8w125.bmp", 125, 62, 252},
        {"bmpsuite/g/rgb16-565.bmp", 127, 64, 0},
        {"bmpsuite/g/rgb16-565pal.bmp", 127, 64, 256},
        {"bmpsuite/g/rgb16bfdef.bmp", 127, 64, 0},
        {"bmpsuite/g/rgb24.bmp", 127, 64, 0},
        {"bmpsuite/g/rgb24pal.bmp", 127, 64, 256},
        {"bmpsuite/g/rgb32.bmp", 127, 64, 0},
        {"bmptestsuite/valid/1bpp-1x1.bmp", 1, 1, 2},
        {"bmptestsuite/valid/1bpp-320x240-color.bmp", 320, 240, 2},
        {"bmptestsuite/valid/1bpp-320x240-overlappingcolor.bmp", 320, 240, 2},
        {"bmptestsuite/valid/1bpp-322x240.bmp", 322, 240, 2},
        {"bmptestsuite/valid/1bpp-323x240.bmp", 323, 240, 2},
        {"bmptestsuite/valid/1bpp-324x240.bmp", 324, 240, 2},
        {"bmptestsuite/valid/24bpp-1x1.bmp", 1, 1, 0},
        {"bmptestsuite/valid/24bpp-321x240.bmp", 321, 240, 0},
        {"bmptestsuite/valid/24bpp-322x240.bmp", 322, 240, 0},
        {"bmptestsuite/valid/24bpp-323x240.bmp", 323, 240, 0},
        {"bmptestsuite/valid/24bpp-imagesize-zero.bmp", 320, 240, 0},
        {"bmptestsuite/valid/24bpp-topdown-320x240.bmp", 320, 240, 0},
        {"bmptestsuite/valid/32bpp-101110-320x240.bmp", 320, 240, 0},
        {"bmptestsuite/valid/32bpp-888-optimalpalette-320x240.bmp", 320, 240, 6},
        {"bmptestsuite/valid/32bpp-topdown-320x240.bmp", 320, 240, 0},
        {"bmptestsuite/valid/4bpp-1x1.bmp", 1, 1, 6},
        {"bmptestsuite/valid/4bpp-320x240.bmp", 320, 240, 6},
        {"bmptestsuite/valid/4bpp-323x240.bmp", 323, 240, 6},
        {"bmptestsuite/valid/4bpp-topdown-320x240.bmp", 320, 240, 6},
        {"bmptestsuite/valid/555-1x1.bmp", 1, 1, 0},
        {"bmptestsuite/valid/555-321x240.bmp", 321, 240, 0},
        {"bmptestsuite/valid/565-1x1.bmp", 1, 1, 0},
        {"bmptestsuite/valid/565-320x240-topdown.bmp", 320, 240, 0},
        {"bmptestsuite/valid/565-320x240.bmp", 320, 240, 0},
        {"bmptestsuite/valid/565-321x240-topdown.bmp", 321, 240, 0},
        {"bmptestsuite/valid/8bpp-1x64000.bmp", 1, 64000, 6},
        {"bmptestsuite/valid/8bpp-320x240.bmp", 320, 240, 6},
        {"bmptestsuite/valid/8bpp-321x240.bmp", 321, 240, 6},
        {"bmptestsuite/valid/8bpp-323x240.bmp", 323, 240, 6},
        {"bmptestsuite/valid/8bpp-colorsimportant-two.bmp", 320, 240, 6},
        {"bmptestsuite/valid/8bpp-colorsused-zero.bmp", 320, 240, 256},
        {"bmptestsuite/valid/rle4-absolute-320x240.bmp", 320, 240, 6},
        {"bmptestsuite/valid/rle4-delta-320x240.bmp", 320, 240, 16},
        {"bmptestsuite/valid/rle4-encoded-320x240.bmp", 320, 240, 6},
        {"bmptestsuite/valid/rle8-64000x1.bmp", 64000, 1, 6},
        {"bmptestsuite/valid/rle8-absolute-320x240.bmp", 320, 240, 6},
        {"bmptestsuite/valid/rle8-blank-160x120.bmp", 160, 120, 256},
        {"bmptestsuite/valid/rle8-delta-320x240.bmp", 320, 240, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        HDIB dib = Load(c.file, &error);
        ASSERT_TRUE(dib) << error.toStdString();
        EXPECT_EQ(CDibHelper::GetDibWidth(dib->bytes()), c.width);
        // Top-down files are expected with a positive height as well, such as 240 for
        // 24bpp-topdown-320x240.bmp.
        EXPECT_EQ(CDibHelper::GetDibHeight(dib->bytes()), c.height);
        EXPECT_EQ(CDibHelper::GetDibColorCount(dib->bytes()), c.colours);
        // A new palette for each file, so that a file without a table is seen to leave it empty
        // rather than holding the entries of the file before.
        CPalette palette;
        // No table means FALSE, which is an expected result and not an error. Otherwise the
        // palette has to contain exactly as many entries as were counted.
        EXPECT_EQ(CDibHelper::MakeDibPalette(dib, &palette), c.colours > 0 ? TRUE : FALSE);
        EXPECT_EQ(palette.GetEntryCount(), c.colours);
    }
}

// An 8-bit file with a colours-used field of 16: 16 entries, and indices beyond
// them draw black.
TEST(DibSuite, ColoursUsedSetsTheTableSize)
{
    // File header of 14 bytes, info header of 40, 16 table entries of 4 bytes and one row of 4
    // pixels: 122 bytes. The zeros stand for every field not set below, among them the
    // compression, where 0 means uncompressed.
    std::vector<std::uint8_t> file(14 + 40 + 16 * 4 + 4, 0);
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    le::put32(p + 2, DWORD(file.size()));
    // The pixels begin at byte 118, directly behind the 16 entries. If the table were taken to
    // have 256 entries, it would reach far beyond the end of the file.
    le::put32(p + 10, 14 + 40 + 16 * 4);
    le::put32(p + 14, 40);
    // Four pixels of 8 bits fill the 4 bytes to which BMP rows are padded, so the row needs no
    // padding.
    le::put32(p + 18, 4);
    le::put32(p + 22, 1);
    le::put16(p + 26, 1);
    le::put16(p + 28, 8);
    // The colours-used field, at offset 32 of the info header. Left at 0 it would mean 256 entries
    // for this depth.
    le::put32(p + 46, 16);
    for (int i = 0; i < 16; ++i) {
        // Table entries are stored as blue, green, red and a reserved byte. Blue holds the index,
        // so every entry can be told apart, and red is never 0, so no entry can be mistaken for
        // black.
        p[54 + 4 * i] = std::uint8_t(i);          // blue
        p[54 + 4 * i + 2] = std::uint8_t(0x80);  // red
    }
    // The first and the last valid index, then the first one past the table and one far beyond it.
    const std::uint8_t bits[] = {0, 15, 16, 200};
    std::copy(std::begin(bits), std::end(bits), p + 54 + 64);
    QString path = TempDir() + "/used16.bmp";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
    // Closing writes out what is still buffered; the loader opens the file by its path and has to
    // find all of it.
    out.close();

    DWORD size = 0;
    HDIB dib = CDibHelper::LoadBmpFile(path, &size);
    ASSERT_TRUE(dib);
    // The block is the file without its 14-byte file header, here 108 bytes.
    EXPECT_EQ(size, file.size() - 14);
    EXPECT_EQ(CDibHelper::GetDibColorCount(dib->bytes()), 16);
    CPalette palette;
    ASSERT_TRUE(CDibHelper::MakeDibPalette(dib, &palette));
    ASSERT_EQ(palette.GetEntryCount(), 16);
    // PALETTEENTRY runs red, green, blue, flags, the reverse colour order of the file's table, so
    // blue 15 and red 0x80 change places.
    EXPECT_EQ(palette.Entries()[15], (PALETTEENTRY{0x80, 0, 15, 0}));
    QImage image = DecodeDib(dib->bytes());
    ASSERT_EQ(image.size(), QSize(4, 1));
    // Index 0 shows the red of its entry, so the black expected for 16 and 200 below cannot come
    // from falling back to entry 0.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x80, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0x80, 0, 15));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 0));
}
