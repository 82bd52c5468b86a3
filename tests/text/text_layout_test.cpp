// Measuring, breaking and drawing text boxes, and the two fits, with the
// fixed-pitch IPA faces (16 units: full width 16, half width 8, line 16).
#include <gtest/gtest.h>

#include <random>

#include "../render/fixture.h"
#include "../render/pixels.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/font_face.h"
#include "platform/profile.h"
#include "render/page_renderer.h"
#include "shown_text.h"
#include "support/test_env.h"
#include "support/test_fonts.h"
#include "text/text_layout.h"

namespace {

LOGFONT Font(const char* faceUtf8 = "ＭＳ 明朝", LONG height = -16, BYTE pitchAndFamily = 17)
{
    return TestLogFont(faceUtf8, height, pitchAndFamily);
}

struct Line {
    std::string text;
    LONG x, y;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << "{" << Cp932ToUnicode(l.text).toStdString() << " @" << l.x << "," << l.y << "}";
}

// The lines a text box outputs, with the font selected into a measuring context.
std::vector<Line> Layout(const std::string& text, LONG left, LONG top, LONG right, LONG bottom, int align = 0,
                         const LOGFONT& lf = Font())
{
    auto dc = CreateMeasuringDC();
    CFont font;
    font.CreateFontIndirect(&lf);
    dc->SelectObject(&font);
    std::vector<Line> out;
    for (const VisualLine& v : LayoutTextBox(dc.get(), text, left, top, right, bottom, lf, align))
        out.push_back(Line{text.substr(v.begin, v.end - v.begin), v.x, v.y});
    return out;
}

// The drawing loop as first written: cut one character at a time off the end and
// measure again, walking the lines with SplitFirstLine.
std::vector<Line> ReferenceLayout(CDC* dc, const std::string& text, LONG left, LONG top, LONG right, LONG bottom,
                                  LONG lfHeight, int align)
{
    std::vector<Line> out;
    std::int64_t y = top;
    std::string rest = text, line;
    for (bool more = true; more;) {
        more = SplitFirstLine(line, rest);
        std::string visual = line;
        for (;;) {
            SIZE size = MeasureLine(dc, visual);
            std::string removed;
            while (size.cx > right - left && !visual.empty()) {
                std::size_t last = 0;
                for (std::size_t i = 0; i < visual.size(); i += Cp932CharLength(visual, i))
                    last = i;
                removed = visual.substr(last) + removed;
                visual.resize(last);
                size = MeasureLine(dc, visual);
            }
            LONG offset = align == 1 ? (right - size.cx - left) / 2 : align == 2 ? right - size.cx - left : 0;
            if (bottom - y <= size.cy)
                return out;
            out.push_back(Line{visual, left + offset, LONG(y)});
            y += size.cy ? size.cy : -lfHeight;
            if (removed.empty())
                break;
            if (visual.empty())
                return out;
            visual = removed;
        }
    }
    return out;
}

}  // namespace

TEST(Fonts, WindowsFacesDrawInTheIpaFaces)
{
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        const char* family;
    };
    const Case cases[] = {
        {"ＭＳ 明朝", 17, "IPAMincho"},        {"MS Mincho", 17, "IPAMincho"},
        {"ＭＳ Ｐ明朝", 18, "IPAPMincho"},     {"MS PMincho", 18, "IPAPMincho"},
        {"ＭＳ ゴシック", 49, "IPAGothic"},    {"MS Gothic", 49, "IPAGothic"},
        {"ＭＳ Ｐゴシック", 50, "IPAPGothic"}, {"ms pgothic", 50, "IPAPGothic"},
        {"@ＭＳ 明朝", 17, "IPAMincho"},
        // Not installed: by pitch and family.
        {"Times New Roman", FF_ROMAN | VARIABLE_PITCH, "IPAPMincho"},
        {"Courier New", FF_MODERN | FIXED_PITCH, "IPAGothic"},
        {"Arial", FF_SWISS | VARIABLE_PITCH, "IPAPGothic"},
        {"", FF_ROMAN | FIXED_PITCH, "IPAMincho"},
        {"HG正楷書体", 0, "IPAGothic"},
    };
    for (const Case& c : cases) {
        LOGFONT lf = Font(c.face, -16, c.pitchAndFamily);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf)) << c.face;
        EXPECT_EQ(font.FamilyName(), QString::fromLatin1(c.family)) << c.face;
    }
    // The substitutions reach plain QFonts too.
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8("ＭＳ ゴシック"))).family(), QStringLiteral("IPAGothic"));

    // A Mincho face draws as IPAMincho does, and not as the Gothic face.
    auto draw = [](const LOGFONT& lf) {
        ImageDC img(120, 24);
        CFont font;
        font.CreateFontIndirect(&lf);
        img->SelectObject(&font);
        img->ExtTextOut(2, 2, 0, nullptr, Sjis("永あA字"));
        return img.Done();
    };
    QImage mincho = draw(Font("ＭＳ 明朝"));
    EXPECT_EQ(mincho, draw(Font("IPAMincho")));
    EXPECT_NE(mincho, draw(Font("ＭＳ ゴシック")));
    EXPECT_GT(CountNot(mincho, mincho.rect(), qRgb(255, 255, 255)), 40);
}

TEST(Fonts, WeightSlantLinesAndBackgroundMode)
{
    // One glyph row drawn with a font and a background mode; the ink per row.
    auto draw = [](LOGFONT lf, int bkMode) {
        ImageDC img(120, 30, Qt::blue);
        CFont font;
        font.CreateFontIndirect(&lf);
        img->SelectObject(&font);
        img->SetBkMode(bkMode);
        img->SetBkColor(RGB(255, 255, 255));
        img->SetTextColor(RGB(255, 0, 0));
        img->ExtTextOut(4, 4, 0, nullptr, Sjis("あいうえ"));
        return img.Done();
    };
    const QRgb red = qRgb(255, 0, 0);
    const LOGFONT plain = Font("ＭＳ ゴシック");
    QImage regular = draw(plain, TRANSPARENT);
    const int ink = CountPixels(regular, regular.rect(), red);
    EXPECT_GT(ink, 100);
    EXPECT_EQ(CountPixels(regular, regular.rect(), qRgb(255, 255, 255)), 0);
    // Opaque mode backs the character cells: 4 x 16 wide, 16 high.
    QImage opaque = draw(plain, OPAQUE);
    EXPECT_EQ(CountPixels(opaque, QRect(4, 4, 64, 16), qRgb(255, 255, 255)) + CountPixels(opaque, opaque.rect(), red),
              64 * 16);
    EXPECT_EQ(CountNot(opaque, QRect(68, 0, 52, 30), qRgb(0, 0, 255)), 0);
    LOGFONT bold = plain;
    bold.lfWeight = FW_BOLD;
    EXPECT_GT(CountPixels(draw(bold, TRANSPARENT), regular.rect(), red), ink * 5 / 4);
    LOGFONT italic = plain;
    italic.lfItalic = 1;
    EXPECT_GT(DifferentPixels(draw(italic, TRANSPARENT), regular), 50);
    // Underline and strike-out: a line across the whole text, below the baseline
    // and through the middle.
    LOGFONT lines = plain;
    lines.lfUnderline = 1;
    lines.lfStrikeOut = 1;
    QImage lined = draw(lines, TRANSPARENT);
    std::vector<int> fullRows;
    for (int y = 0; y < 30; ++y)
        if (CountPixels(lined, QRect(4, y, 64, 1), red) == 64)
            fullRows.push_back(y);
    ASSERT_GE(fullRows.size(), 2u);
    EXPECT_GE(fullRows.back(), 4 + 14);  // below the baseline (ascent 14)
    EXPECT_LT(fullRows.front(), 4 + 14);
    EXPECT_GT(fullRows.front(), 4 + 3);
}

TEST(Fonts, MeasureLineUsesIntegerCellsAndTabStops)
{
    auto dc = CreateMeasuringDC();
    LOGFONT lf = Font();
    CFont font;
    font.CreateFontIndirect(&lf);
    dc->SelectObject(&font);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    struct Case {
        std::string line;
        SIZE size;
    };
    const Case cases[] = {
        {"", {0, 0}},
        {Sjis("あいう"), {48, 16}},
        {"abc", {24, 16}},
        {Sjis("aｱあ"), {32, 16}},       // half-width katakana is half width
        {"\t", {64, 16}},                // stops every eight average widths
        {"a\tb", {72, 16}},
        {"abcdefgh\tb", {136, 16}},      // on a stop: the next one
        {Sjis("あいうえ\t\t"), {192, 16}},
        {"\r", {8, 16}},                 // a lone CR is a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeasureLine(dc.get(), c.line), c.size) << c.line;

    // Measurements do not depend on the device: the same on a scaled printer page.
    ImageDC page(430, 580);
    page->SetMapMode(MM_ANISOTROPIC);
    page->SetWindowExt(860, 1160);
    page->SetViewportExt(430, 580);
    page->SelectObject(&font);
    EXPECT_EQ(page->GetTabbedTextExtent(Sjis("あa\tい")), (SIZE{80, 16}));
}

TEST(TextLayout, SplitFirstLineTakesCrLfOnly)
{
    struct Case {
        std::string rest;
        BOOL result;
        std::string line, restAfter;
    };
    const Case cases[] = {
        {"abc", FALSE, "abc", "abc"},
        {"ab\r\ncd", TRUE, "ab", "cd"},
        {"ab\r\n", TRUE, "ab", ""},
        {"\r\n\r\nx", TRUE, "", "\r\nx"},
        {"a\rb\nc", FALSE, "a\rb\nc", "a\rb\nc"},
        {"", FALSE, "", ""},
    };
    for (const Case& c : cases) {
        std::string line = "old", rest = c.rest;
        EXPECT_EQ(SplitFirstLine(line, rest), c.result) << c.rest;
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(rest, c.restAfter);
    }
}

TEST(TextLayout, BreaksFallOnCharacterBoundaries)
{
    const std::string kana = Sjis("あいうえお");
    EXPECT_EQ(Layout(kana, 0, 0, 40, 200),
              (std::vector<Line>{{Sjis("あい"), 0, 0}, {Sjis("うえ"), 0, 16}, {Sjis("お"), 0, 32}}));
    // Exactly as wide as the frame fits; one unit less breaks before the last one.
    const std::string mixed = Sjis("aあいb");  // 8 + 16 + 16 + 8
    EXPECT_EQ(Layout(mixed, 0, 0, 48, 200), (std::vector<Line>{{mixed, 0, 0}}));
    EXPECT_EQ(Layout(mixed, 0, 0, 47, 200), (std::vector<Line>{{Sjis("aあい"), 0, 0}, {"b", 0, 16}}));
    EXPECT_EQ(Layout(mixed, 0, 0, 39, 200), (std::vector<Line>{{Sjis("aあ"), 0, 0}, {Sjis("いb"), 0, 16}}));
    EXPECT_EQ(Layout(mixed, 0, 0, 23, 200),
              (std::vector<Line>{{"a", 0, 0}, {Sjis("あ"), 0, 16}, {Sjis("い"), 0, 32}, {"b", 0, 48}}));
    // Only CR LF breaks; a lone CR or LF is a character of the line.
    EXPECT_EQ(Layout("ab\r\ncd", 0, 0, 100, 100), (std::vector<Line>{{"ab", 0, 0}, {"cd", 0, 16}}));
    EXPECT_EQ(Layout("ab\rcd", 0, 0, 100, 100), (std::vector<Line>{{"ab\rcd", 0, 0}}));
    EXPECT_EQ(Layout("ab\ncd", 0, 0, 100, 100), (std::vector<Line>{{"ab\ncd", 0, 0}}));
    // An empty last line moves down by the character height.
    EXPECT_EQ(Layout("ab\r\n", 0, 0, 100, 100), (std::vector<Line>{{"ab", 0, 0}, {"", 0, 16}}));
    EXPECT_EQ(Layout("\r\n\r\nx", 0, 0, 100, 100, 0, Font("ＭＳ 明朝", -20)),
              (std::vector<Line>{{"", 0, 0}, {"", 0, 20}, {"x", 0, 40}}));
    // A tab widens the measured line and so moves the break.
    EXPECT_EQ(Layout("a\tb", 0, 0, 72, 100), (std::vector<Line>{{"a\tb", 0, 0}}));
    EXPECT_EQ(Layout("a\tb", 0, 0, 70, 100), (std::vector<Line>{{"a\t", 0, 0}, {"b", 0, 16}}));
    // A first character wider than the frame: one empty line, and nothing after it.
    EXPECT_EQ(Layout(Sjis("あいう\r\nxyz"), 0, 0, 10, 100), (std::vector<Line>{{"", 0, 0}}));
}

TEST(TextLayout, HeightAndAlignment)
{
    // A line whose height equals the space left is not drawn.
    EXPECT_EQ(Layout("a\r\nb", 0, 0, 100, 32), (std::vector<Line>{{"a", 0, 0}}));
    EXPECT_EQ(Layout("a\r\nb", 0, 0, 100, 33), (std::vector<Line>{{"a", 0, 0}, {"b", 0, 16}}));
    EXPECT_TRUE(Layout("a", 0, 0, 100, 16).empty());
    // An empty text still has its one empty line.
    EXPECT_EQ(Layout("", 5, 7, 100, 100), (std::vector<Line>{{"", 5, 7}}));
    // Centred with an odd free space truncates the half; right aligned fills it all.
    EXPECT_EQ(Layout("ab", 10, 0, 55, 100, 1), (std::vector<Line>{{"ab", 10 + 14, 0}}));
    EXPECT_EQ(Layout("ab\r\n" + Sjis("あい"), 10, 0, 55, 100, 2),
              (std::vector<Line>{{"ab", 10 + 29, 0}, {Sjis("あい"), 10 + 13, 16}}));
    EXPECT_EQ(Layout("ab", 10, 0, 55, 100, 7), (std::vector<Line>{{"ab", 10, 0}}));
}

TEST(TextLayout, WidthFitMatchesCuttingOneCharacterAtATime)
{
    // Random texts of single-byte, double-byte and half-width characters with
    // tabs, spaces, lone CRs and LFs, line breaks and a stray lead byte at the end.
    const std::vector<std::string> pieces = {"a",  "W",  " ",      "\t",   Sjis("あ"), Sjis("漢"), Sjis("ｱ"),
                                             "\r", "\n", "\r\n",   "ab",   Sjis("ー"), Sjis("①"), "\x81"};
    std::mt19937 rng(20240601);
    auto dc = CreateMeasuringDC();
    for (const char* face : {"ＭＳ 明朝", "ＭＳ Ｐゴシック"}) {
        LOGFONT lf = Font(face, -16, face[3] == 'P' ? 50 : 17);
        CFont font;
        font.CreateFontIndirect(&lf);
        dc->SelectObject(&font);
        for (int round = 0; round < 400; ++round) {
            std::string text;
            int n = int(rng() % 40);
            for (int i = 0; i < n; ++i) {
                const std::string& p = pieces[rng() % pieces.size()];
                if (p == "\x81" && i != n - 1)
                    continue;
                text += p;
            }
            LONG left = LONG(rng() % 20), top = LONG(rng() % 10);
            LONG right = left + LONG(rng() % 200) - 5;
            LONG bottom = top + LONG(rng() % 150);
            int align = int(rng() % 3);
            std::vector<Line> fast;
            for (const VisualLine& v : LayoutTextBox(dc.get(), text, left, top, right, bottom, lf, align))
                fast.push_back(Line{text.substr(v.begin, v.end - v.begin), v.x, v.y});
            ASSERT_EQ(fast, ReferenceLayout(dc.get(), text, left, top, right, bottom, lf.lfHeight, align))
                << face << " round " << round << " width " << right - left;
        }
    }
}

TEST(TextLayout, DrawTextBoxPaintsOpaqueLinesDownToTheBottom)
{
    ResetProfile();
    CPageCanvas canvas;
    canvas.LoadFramePens();
    const QRgb ink = qRgb(255, 0, 0);
    const QRgb page = qRgb(0, 0, 255);
    // Opaque: each drawn line backs itself and the rest of the frame; the text
    // keeps to the frame.
    {
        ImageDC img(200, 120, QColor(page));
        img->SetBkMode(TRANSPARENT);
        DrawTextBox(img.dc.get(), Sjis("あいうえお"), 10, 10, 60, 70, Font(), RGB(255, 0, 0), 0, 0, canvas.FramePens().BackgroundColor());
        QImage& out = img.Done();
        EXPECT_EQ(CountPixels(out, QRect(10, 10, 50, 60), page), 0);
        EXPECT_GT(CountPixels(out, QRect(10, 10, 50, 60), ink), 50);
        EXPECT_EQ(CountNot(out, QRect(0, 0, 200, 10), page), 0);
        EXPECT_EQ(CountNot(out, QRect(60, 0, 140, 120), page), 0);
        EXPECT_EQ(CountNot(out, QRect(0, 70, 200, 50), page), 0);
        // Two lines: three characters, then two.
        EXPECT_GT(CountPixels(out, QRect(42, 10, 16, 16), ink), 5);
        EXPECT_GT(CountPixels(out, QRect(26, 26, 16, 16), ink), 5);
        EXPECT_EQ(CountPixels(out, QRect(42, 26, 18, 16), ink), 0);
        EXPECT_EQ(CountPixels(out, QRect(10, 42, 50, 28), ink), 0);
    }
    // Transparent: only glyphs.
    {
        ImageDC img(200, 120, QColor(page));
        img->SetBkMode(TRANSPARENT);
        DrawTextBox(img.dc.get(), Sjis("あいうえお"), 10, 10, 60, 70, Font(), RGB(255, 0, 0), 0, 1, canvas.FramePens().BackgroundColor());
        QImage& out = img.Done();
        EXPECT_GT(CountPixels(out, QRect(10, 10, 50, 60), page), 2000);
        EXPECT_EQ(CountPixels(out, out.rect(), qRgb(255, 255, 255)), 0);
    }
    // An empty opaque text paints its whole frame; a frame lower than a line nothing.
    {
        ImageDC img(100, 100, QColor(page));
        DrawTextBox(img.dc.get(), "", 10, 10, 50, 40, Font(), 0, 0, 0, canvas.FramePens().BackgroundColor());
        DrawTextBox(img.dc.get(), "x", 60, 10, 90, 26, Font(), 0, 0, 0, canvas.FramePens().BackgroundColor());
        QImage& out = img.Done();
        EXPECT_EQ(CountPixels(out, out.rect(), qRgb(255, 255, 255)), 40 * 30);
        EXPECT_EQ(CountNot(out, QRect(60, 0, 40, 100), page), 0);
    }
}

TEST(TextLayout, PaperBreaksLinesWhereTheScreenDoes)
{
    // A paragraph of some 400 characters in a frame 360 wide: 22 characters a line
    // on the screen, and on paper the same lines at the same heights, only moved
    // by the print offset.
    ResetProfile();
    CPageCanvas canvas;
    canvas.LoadFramePens();
    QFile file(TestDataPath("text-sjis/rashomon.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    const qsizetype start = all.indexOf(QByteArray::fromStdString(Sjis("　何故かと云うと")));
    ASSERT_GE(start, 0);
    const std::string paragraph = all.mid(start, all.indexOf("\r\n", start) - start).toStdString();
    const RECT frame{40, 40, 400, 1000};
    AddText(canvas, frame, paragraph, 1, Font("ＭＳ 明朝", -16), 0, TRUE);
    const std::vector<Line> lines = Layout(paragraph, frame.left, frame.top, frame.right, frame.bottom);
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[0].text.size(), 44u);

    auto draw = [&](int mode) {
        CRenderOptions options = mode == 1 ? CRenderOptions::ForScreen(canvas) : CRenderOptions::ForPrint({});
        options.m_bFrameView = FALSE;
        ImageDC img(860, 1160);
        DrawCanvasPage(canvas, 1, img.dc.get(), options, nullptr);
        return img.Done();
    };
    const QImage screen = draw(1), paper = draw(2);
    const QRect text(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    // The last line's ink ends on its own row.
    const int last = int(lines.back().y - frame.top);
    EXPECT_GE(InkBox(screen.copy(text)).bottom(), last);
    EXPECT_LT(InkBox(screen.copy(text)).bottom(), last + 16);
    EXPECT_EQ(DifferentPixels(paper.copy(text.translated(50, 50)), screen.copy(text)), 0);
}

// Just fit: the largest character height at which the text, broken at the
// frame's width as drawing breaks it, shows whole; one unit more cuts it.
TEST(TextFits, JustFitIsTheLargestHeightAtWhichTheWrappedTextShowsWhole)
{
    ResetProfile();
    CPageCanvas canvas;
    const std::string lines = Sjis("ああああああああああ\r\nあ\r\nあいう");  // widest ten characters
    // One paragraph, as novels have them.
    std::string prose;
    for (int i = 0; i < 400; ++i)
        prose += Sjis("あ");
    struct Case {
        const char* what;
        RECT frame;
        std::string text;
        LONG height;
        bool fits;
    };
    const Case cases[] = {
        {"ten characters fill 300 exactly", {0, 0, 300, 100}, lines, -30, true},
        {"narrow: two characters a row", {0, 0, 100, 300}, lines, -37, true},
        {"a long line wraps instead of shrinking", {0, 0, 400, 400}, prose, -19, true},
        {"half-width letters", {0, 0, 160, 100}, "abcd", -80, true},
        {"line breaks only: the height decides", {0, 0, 300, 100}, "\r\n\r\n", -49, true},
        {"empty: as tall as the frame allows", {0, 0, 300, 100}, "", -99, true},
        {"too much text: the smallest height, cut", {0, 0, 100, 100}, prose, -JUSTFIT_SMALLEST_HEIGHT, false},
        {"no frame", {0, 0, 0, 0}, lines, -JUSTFIT_SMALLEST_HEIGHT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT& r = c.frame;
        bool fits = !c.fits;
        const LONG height =
            canvas.ComputeJustFitHeight(r.left, r.top, r.right, r.bottom, c.text, Font("ＭＳ 明朝", -20), &fits);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(fits, c.fits);
        if (!c.fits)
            continue;
        EXPECT_EQ(ShownBytes(c.text, r, Font("ＭＳ 明朝", height)), c.text.size());
        if (-height < r.bottom - r.top - 1) {
            EXPECT_LT(ShownBytes(c.text, r, Font("ＭＳ 明朝", height - 1)), c.text.size());
        }
    }
}

TEST(TextFits, FrameFitHoldsTheTextWithMarginForTheGrid)
{
    ResetProfile();
    CPageCanvas canvas;
    CPageObject obj;
    LOGFONT lf = Font();
    obj.SetFont(&lf, "Regular", 0);
    obj.SetTypeAndRect(OBJTYPE_TEXT, RECT{10, 20, 15, 25});
    obj.SetText(Sjis("あいう\r\nab\r\n"));
    canvas.FitFrameToText(&obj);
    EXPECT_EQ(obj.GetRect(), (RECT{10, 20, 10 + 48 + 4, 20 + 48 + 4}));
    EXPECT_EQ(obj.GetType(), OBJTYPE_TEXT);
    canvas.SetGridPut(TRUE);
    canvas.FitFrameToText(&obj);
    EXPECT_EQ(obj.GetRect(), (RECT{10, 20, 10 + 48 + 12, 20 + 48 + 12}));
    // Fitted on screen, every logical line shows whole on one row.
    canvas.SetGridPut(FALSE);
    canvas.FitFrameToText(&obj);
    const RECT& r = obj.GetRect();
    EXPECT_EQ(Layout(obj.Text(), r.left, r.top, r.right, r.bottom).size(), 3u);
}

TEST(TextFits, NewTextsTakeTheDefaultFont)
{
    ResetProfile();
    WriteProfileInt("Settings", "Height0", -24);
    WriteProfileString("Settings", "FaceName0", QString::fromUtf8("ＭＳ ゴシック"));
    WriteProfileInt("Settings", "Height1", -40);
    CPageCanvas canvas;
    LOGFONT lf;
    canvas.GetDefaultTextStyle(&lf);
    EXPECT_EQ(lf, canvas.GetUserFont(0));
    EXPECT_EQ(lf.lfHeight, -24);
    EXPECT_EQ(Cp932ToUnicode(lf.FaceName()), QString::fromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(lf.lfCharSet, 128);
    EXPECT_EQ(lf.lfPitchAndFamily, 17);
    ResetProfile();
}
