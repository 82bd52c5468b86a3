/*
 * Builds benchmark content in two layers: generators that return the bytes of a DIB, and small
 * helpers that wrap text, such bytes or a line in a page object, number it and hand it to the
 * canvas. The Fill functions combine them page by page, counting z upwards from the bottom object,
 * and finish by setting the page count. Chance comes only from a generator seeded with a constant
 * or with a page or picture index, so a second run yields the same bytes. The page list is not
 * rebuilt here; book_bench.cpp does that after filling and before saving.
 */
#pragma once
// Whole books for the benchmarks, made through the model and always the same:
//  - book100: 100 pages, each two or three Japanese text boxes, one 640 x 480
//    picture and two line drawings (about 93 MB);
//  - convert200: 200 MB of 640 x 480 pictures on 22 pages;
//  - transparent10k / opaque10k: one page of 10 000 small pictures, transparent
//    or not, over two text boxes;
//  - book500: 500 pages, 20 000 objects, 1000 pictures of 256 x 256 (200 MB).
// A flat drawing document of book100 for the peer program is written beside it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/dib_decoder.h"

namespace bench_books {

// A xorshift generator. The state s must start non-zero, because shifts and xors of zero give zero
// for ever.
struct Random {
    std::uint32_t s;
    std::uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Gives 0 to n - 1; n must be above zero. The remainder is taken unsigned, so a number with
    // its top bit set does not turn negative.
    int Below(int n) { return int(Next() % std::uint32_t(n)); }
};

// A negative height asks for a character height rather than a cell height, as in the Windows
// LOGFONT. The converted face name is dereferenced without a test, so it must be one that CP932
// can hold.
inline LOGFONT Font(const char* faceUtf8, LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 17;
    lf.SetFaceName(*UnicodeToCp932(QString::fromUtf8(faceUtf8)));
    return lf;
}

inline std::string Sjis(const QString& s) { return *UnicodeToCp932(s); }

// A 24-bit bottom-up DIB that compresses about as a photograph does: smooth
// shapes with a little noise.
inline std::vector<std::uint8_t> PhotoDib(int w, int h, std::uint32_t seed)
{
    // The stride is the row length with its padding, so rows are found by stride and not by w * 3.
    const std::size_t stride = Dib24Stride(w);
    std::vector<std::uint8_t> dib = NewDib24(w, h);
    std::vector<int> wave(1024);
    for (int i = 0; i < 1024; ++i)
        wave[std::size_t(i)] = int(std::lround(90 * std::sin(i * 2 * M_PI / 1024)));
    // The product wraps in 32 bits and sends neighbouring seeds to distant states; the + 1 keeps
    // seed 0 off the zero state.
    Random rnd{seed * 2654435761u + 1};
    const int cx = int(seed * 97 % unsigned(w)), cy = int(seed * 57 % unsigned(h));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = dib.data() + 40 + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < w; ++x) {
            // The squared distance from (cx, cy), scaled down; its low six bits below make rings
            // that grow narrower outwards. For seed 1 at 640 x 480 the centre is (97, 57), so
            // pixel (0, 0) has 12658 >> 7 = 98, and 98 & 63 = 34.
            const int d = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) >> 7;
            const std::uint32_t noise = rnd.Next();
            auto clamp = [](int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            // Bytes go in the order blue, green, red. One random number serves all three, each
            // taking its own three bits as noise of -4 to 3. The mask 1023 wraps the index into
            // the wave table. With these constants the sums stay between 6 and 239, so the clamp
            // matters only if an amplitude or base is raised.
            row[x * 3 + 0] = clamp(128 + wave[std::size_t((x * 3 + int(seed) * 31) & 1023)] / 2 + (d & 63) +
                                   int(noise & 7) - 4);
            row[x * 3 + 1] = clamp(120 + wave[std::size_t((y * 5 + int(seed) * 17) & 1023)] + int((noise >> 3) & 7) - 4);
            row[x * 3 + 2] = clamp(100 + wave[std::size_t((x + y * 2 + int(seed) * 7) & 1023)] +
                                   int((noise >> 6) & 7) - 4);
        }
    }
    return dib;
}

// A 24-bit picture on white, as clip art for transparent use is drawn: a disc of
// one colour with a darker ring.
inline std::vector<std::uint8_t> ClipArtDib(int w, int h, std::uint32_t seed)
{
    const std::size_t stride = Dib24Stride(w);
    std::vector<std::uint8_t> dib = NewDib24(w, h, 0xFF);
    Random rnd{seed * 2654435761u + 7};
    // Setting bit 6 keeps each component at 64 or more, so the halved colour of the ring stays at
    // 32 or more.
    const std::uint8_t colour[3] = {std::uint8_t(rnd.Next() | 0x40), std::uint8_t(rnd.Next() | 0x40),
                                    std::uint8_t(rnd.Next() | 0x40)};
    const int r2 = (std::min(w, h) / 2 - 1) * (std::min(w, h) / 2 - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Twice the coordinates are used so that the centre of an even-sized picture can lie
            // between two pixels. At 32 x 24, r2 is 11 * 11 = 121 and the ring starts above 90: in
            // row 12, x = 26 gives 21 * 21 / 4 = 110 and is ring, while x = 27 gives 132 and stays
            // white.
            const int d = (2 * x - w + 1) * (2 * x - w + 1) / 4 + (2 * y - h + 1) * (2 * y - h + 1) / 4;
            if (d > r2)
                continue;
            std::uint8_t* p = dib.data() + 40 + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 3;
            for (int c = 0; c < 3; ++c)
                p[c] = d > r2 * 3 / 4 ? std::uint8_t(colour[c] / 2) : colour[c];
        }
    return dib;
}

// Page and z are set while the caller's pointer still owns the object. The move gives it to the
// canvas, so the returned pointer is only for looking at or changing the object, never for
// deleting it.
inline CPageObject* Add(CPageCanvas& canvas, PageObjectPtr obj, UINT page, int z)
{
    obj->SetPage(page);
    obj->SetZOrder(z);
    return canvas.AddObject(std::move(obj));
}

// Text is see-through unless the caller says otherwise, the reverse of AddPicture.
inline CPageObject* AddText(CPageCanvas& canvas, UINT page, int z, const RECT& r, const QString& text,
                            const LOGFONT& lf, COLORREF color, BOOL transparent = TRUE)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, r);
    obj->SetText(Sjis(text));
    obj->SetFont(&lf, "Regular", color);
    obj->SetTransparent(transparent);
    return Add(canvas, std::move(obj), page, z);
}

inline CPageObject* AddPicture(CPageCanvas& canvas, UINT page, int z, const RECT& r, std::vector<std::uint8_t> dib,
                               BOOL transparent = FALSE)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_BITMAP, r);
    // The bytes are moved, not copied, so the size must be asked of the block: dib no longer holds
    // them.
    HDIB block = MakeDibBlock(std::move(dib));
    obj->SetDib(block, DWORD(block->size()));
    obj->SetTransparent(transparent);
    return Add(canvas, std::move(obj), page, z);
}

inline CPageObject* AddLine(CPageCanvas& canvas, UINT page, int z, const RECT& r, int shape, int width)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_LINE, r);
    obj->SetLine(shape, width, ID_LINE_SOLID);
    return Add(canvas, std::move(obj), page, z);
}

// What a page of book100 holds, in page units (before the print offset).
struct Page100 {
    QString title, body, caption;
    RECT titleRect{60, 40, 800, 100};
    RECT bodyRect{60, 110, 800, 190};
    RECT captionRect{110, 700, 750, 740};
    RECT pictureRect{110, 200, 750, 680};
    RECT rule{60, 760, 800, 762};
    RECT frame{100, 190, 760, 690};
};

inline Page100 Book100Page(UINT page)
{
    Page100 p;
    p.title = QString::fromUtf8("第%1章　森のきべろん").arg(page);
    p.body = QString::fromUtf8("むかしむかし、山の向こうの小さな村に、絵をかくのが大好きな子どもがいました。\r\n"
                               "%1 ページ目のお話です。ABC 123")
                 .arg(page);
    // Pages 3, 6, up to 99 get no caption, which leaves 67 pages with three texts and 33 with two.
    p.caption = page % 3 == 0 ? QString() : QString::fromUtf8("図 %1　村のようす").arg(page);
    return p;
}

inline void FillBook100(CPageCanvas& canvas)
{
    const LOGFONT title = Font("ＭＳ 明朝", -32), body = Font("ＭＳ ゴシック", -20), caption = Font("ＭＳ 明朝", -16);
    for (UINT page = 1; page <= 100; ++page) {
        const Page100 p = Book100Page(page);
        // The picture takes z 0 and the texts the highest numbers. A page without a caption ends
        // at z 4 and leaves no gap.
        int z = 0;
        AddPicture(canvas, page, z++, p.pictureRect, PhotoDib(640, 480, page));
        AddLine(canvas, page, z++, p.frame, ID_LINE_RECT, ID_LINE_WIDTH2);
        AddLine(canvas, page, z++, p.rule, ID_LINE_STRAIGHT, ID_LINE_WIDTH1);
        AddText(canvas, page, z++, p.titleRect, p.title, title, RGB(0x80, 0, 0));
        AddText(canvas, page, z++, p.bodyRect, p.body, body, RGB(0, 0, 0));
        if (!p.caption.isEmpty())
            AddText(canvas, page, z++, p.captionRect, p.caption, caption, RGB(0, 0, 0x80));
    }
    canvas.SetPageCount(100);
}

inline void FillConvert200(CPageCanvas& canvas)
{
    const LOGFONT body = Font("ＭＳ ゴシック", -20);
    // 217 pictures of 921 600 pixel bytes make 199 987 200 bytes. Ten go on a page, so i = 216
    // falls on page 22, which holds only seven.
    for (UINT i = 0; i < 217; ++i) {
        const UINT page = 1 + i / 10;
        const LONG x = LONG(i % 10) * 20, y = LONG(i % 10) * 30;
        AddPicture(canvas, page, int(i % 10), RECT{x, y, x + 640, y + 480}, PhotoDib(640, 480, i + 1000));
    }
    // z 10 is above the pictures' 0 to 9 on every page. The lowest picture ends at 750 units, so
    // the text at 900 is not covered.
    for (UINT page = 1; page <= 22; ++page)
        AddText(canvas, page, 10, RECT{40, 900, 800, 960}, QString::fromUtf8("写真 %1 ページ").arg(page), body, 0);
    canvas.SetPageCount(22);
}

// 10 000 pictures of 32 x 24 pixels at 40 x 30 units, scattered over two texts.
inline void FillTenThousand(CPageCanvas& canvas, BOOL transparent)
{
    const LOGFONT big = Font("ＭＳ 明朝", -48);
    AddText(canvas, 1, 0, RECT{40, 40, 820, 200}, QString::fromUtf8("透かしの絵　一万枚"), big, RGB(0, 0, 0xC0));
    AddText(canvas, 1, 1, RECT{40, 600, 820, 760}, QString::fromUtf8("下に文字があります"), big, RGB(0xC0, 0, 0));
    // The seed is fixed and x is drawn before y, so both variants get the same layout and differ
    // only in the transparent flag.
    Random rnd{12345};
    for (int i = 0; i < 10000; ++i) {
        // The limits keep the right edge at 799 or less and the bottom edge at 1099 or less.
        const LONG x = rnd.Below(760), y = rnd.Below(1070);
        AddPicture(canvas, 1, 2 + i, RECT{x, y, x + 40, y + 30}, ClipArtDib(32, 24, std::uint32_t(i)), transparent);
    }
    canvas.SetPageCount(1);
}

// 500 pages of 40 objects: two pictures of 256 x 256, 14 texts, 24 lines.
inline void FillBook500(CPageCanvas& canvas)
{
    const LOGFONT small = Font("ＭＳ ゴシック", -14), title = Font("ＭＳ 明朝", -24);
    for (UINT page = 1; page <= 500; ++page) {
        int z = 0;
        // Seeds 2 * page and 2 * page + 1 never meet across pages: page 1 uses 2 and 3, page 500
        // uses 1000 and 1001.
        AddPicture(canvas, page, z++, RECT{60, 120, 316, 376}, PhotoDib(256, 256, page * 2));
        AddPicture(canvas, page, z++, RECT{460, 520, 716, 776}, PhotoDib(256, 256, page * 2 + 1));
        AddText(canvas, page, z++, RECT{60, 40, 800, 90}, QString::fromUtf8("%1 ページ　大きな本").arg(page), title,
                RGB(0, 0x60, 0));
        for (int t = 0; t < 13; ++t) {
            const LONG y = 400 + t * 50;
            AddText(canvas, page, z++, RECT{60, y, 440, y + 40},
                    QString::fromUtf8("%1-%2　小さな文字のメモ").arg(page).arg(t + 1), small, 0);
        }
        // Six columns and four rows, ending at 470 units, above the second picture at 520. Shape
        // repeats after three and width after four, so twelve pairs occur twice each. Adding l % 4
        // relies on the four width IDs being consecutive.
        for (int l = 0; l < 24; ++l) {
            const LONG x = 480 + (l % 6) * 50, y = 120 + (l / 6) * 90;
            AddLine(canvas, page, z++, RECT{x, y, x + 40, y + 80},
                    l % 3 == 0 ? ID_LINE_ELLIPSE : l % 3 == 1 ? ID_LINE_RECT : ID_LINE_STRAIGHT,
                    ID_LINE_WIDTH1 + l % 4);
        }
    }
    canvas.SetPageCount(500);
}

}  // namespace bench_books
