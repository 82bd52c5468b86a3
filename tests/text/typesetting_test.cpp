// Japanese typesetting of text boxes: the line-breaking rules, readings over
// their bases, and vertical writing, with the fixed-pitch IPA faces (16 units:
// full width 16, half width 8, line 16; readings 8).
#include <gtest/gtest.h>

#include "../render/fixture.h"
#include "../render/pixels.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/font_face.h"
#include "shown_text.h"
#include "support/test_env.h"
#include "support/test_fonts.h"
#include "text/line_break_rules.h"
#include "text/ruby_notation.h"
#include "text/text_layout.h"

namespace {

LOGFONT Font(bool vertical = false, const char* face = "ＭＳ 明朝", LONG height = -16)
{
    return WithWritingDirection(TestLogFont(face, height), vertical);
}

constexpr TextRules kOff{};
constexpr TextRules kKinsoku{true, false};
constexpr TextRules kRuby{false, true};

std::vector<VisualLine> Lines(const std::string& text, const RECT& r, const TextRules& rules, int align = 0,
                              const LOGFONT& lf = Font())
{
    auto dc = CreateMeasuringDC();
    CFont font;
    font.CreateFontIndirect(&lf);
    CSelectGuard<CFont> selected(dc.get(), &font);
    return LayoutTextBox(dc.get(), text, r.left, r.top, r.right, r.bottom, lf, align, rules);
}

std::string Utf8(std::string_view cp932) { return Cp932ToUnicode(cp932).toStdString(); }

// The lines as text, as they come.
std::vector<std::string> Texts(const std::string& text, const std::vector<VisualLine>& lines)
{
    std::vector<std::string> out;
    for (const VisualLine& v : lines)
        out.push_back(Utf8(std::string_view(text).substr(v.begin, v.end - v.begin)));
    return out;
}

struct Placed {
    std::string text;
    LONG x, y;
    bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& p, std::ostream* os) { *os << "{" << p.text << " @" << p.x << "," << p.y << "}"; }

std::vector<Placed> PlacedLines(const std::string& text, const std::vector<VisualLine>& lines)
{
    std::vector<Placed> out;
    for (const VisualLine& v : lines)
        out.push_back(Placed{Utf8(std::string_view(text).substr(v.begin, v.end - v.begin)), v.x, v.y});
    return out;
}

std::vector<Placed> Runs(const std::string& text, const VisualLine& line)
{
    std::vector<Placed> out;
    for (const TextRun& r : line.runs)
        out.push_back(Placed{(r.reading ? "^" : "") + Utf8(std::string_view(text).substr(r.begin, r.end - r.begin)),
                             r.x, r.y});
    return out;
}

using Strings = std::vector<std::string>;

}  // namespace

// Every class of the line-start rule, the hanging marks, the opening brackets,
// and what cannot be moved; off, every break falls where the width says.
TEST(LineBreakRules, BreaksWithTheRulesOnAndOff)
{
    struct Case {
        const char* what;
        const char* text;
        LONG width;
        Strings off, on;
    };
    const Case cases[] = {
        {"closing bracket", "あいう」え", 48, {"あいう", "」え"}, {"あい", "う」え"}},
        {"closing quote", "あいう”え", 48, {"あいう", "”え"}, {"あい", "う”え"}},
        {"、 hangs", "あいう、え", 48, {"あいう", "、え"}, {"あいう、", "え"}},
        {"。 hangs", "あいう。え", 48, {"あいう", "。え"}, {"あいう。", "え"}},
        {"full-width comma hangs", "あいう，え", 48, {"あいう", "，え"}, {"あいう，", "え"}},
        {"full-width period hangs", "あいう．え", 48, {"あいう", "．え"}, {"あいう．", "え"}},
        {"dividing punctuation", "あいう！え", 48, {"あいう", "！え"}, {"あい", "う！え"}},
        {"question mark", "あいう？え", 48, {"あいう", "？え"}, {"あい", "う？え"}},
        {"middle dot", "あいう・え", 48, {"あいう", "・え"}, {"あい", "う・え"}},
        {"colon", "あいう：え", 48, {"あいう", "：え"}, {"あい", "う：え"}},
        {"wave dash", "あいう～え", 48, {"あいう", "～え"}, {"あい", "う～え"}},
        {"small kana", "あいうっえ", 48, {"あいう", "っえ"}, {"あい", "うっえ"}},
        {"small katakana", "アイウャエ", 48, {"アイウ", "ャエ"}, {"アイ", "ウャエ"}},
        {"long vowel mark", "あいうーえ", 48, {"あいう", "ーえ"}, {"あい", "うーえ"}},
        {"iteration mark", "人々人々人", 48, {"人々人", "々人"}, {"人々", "人々人"}},
        {"kana iteration mark", "あいうゝえ", 48, {"あいう", "ゝえ"}, {"あい", "うゝえ"}},
        {"half-width closing bracket", "abcdef)g", 48, {"abcdef", ")g"}, {"abcde", "f)g"}},
        {"an ASCII comma does not hang", "abcdef,g", 48, {"abcdef", ",g"}, {"abcde", "f,g"}},
        {"half-width small kana", "ｱｲｳｴｵｶｯｷ", 48, {"ｱｲｳｴｵｶ", "ｯｷ"}, {"ｱｲｳｴｵ", "ｶｯｷ"}},
        {"opening bracket at the end", "あい「うえ", 48, {"あい「", "うえ"}, {"あい", "「うえ"}},
        {"two opening brackets go over together", "あい「『う", 48, {"あい「", "『う"}, {"あい", "「『う"}},
        {"a mark that hangs before a closing bracket goes over with it", "あいう。」え", 48,
         {"あいう", "。」え"}, {"あい", "う。」", "え"}},
        {"a hanging mark at the end of the text", "あいう、", 48, {"あいう", "、"}, {"あいう、"}},
        {"nothing can go over: the break stays", "」」」」", 32, {"」」", "」」"}, {"」」", "」」"}},
        {"a line that fits is left alone", "」あ", 48, {"」あ"}, {"」あ"}},
        {"a line break is no wrap", "あ\r\n、い", 48, {"あ", "、い"}, {"あ", "、い"}},
        {"several lines", "あいう、えおか」きくけこ", 48,
         {"あいう", "、えお", "か」き", "くけこ"}, {"あいう、", "えお", "か」き", "くけこ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Sjis(c.text);
        const RECT frame{0, 0, c.width, 1000};
        EXPECT_EQ(Texts(text, Lines(text, frame, kOff)), c.off);
        EXPECT_EQ(Texts(text, Lines(text, frame, kKinsoku)), c.on);
    }
}

TEST(LineBreakRules, AHangingMarkReachesPastTheFrameWhateverTheAlignment)
{
    const std::string text = Sjis("あいう、え");
    for (int align : {0, 1, 2}) {
        SCOPED_TRACE(align);
        const std::vector<VisualLine> lines = Lines(text, RECT{10, 0, 58, 100}, kKinsoku, align);
        ASSERT_EQ(lines.size(), 2u);
        // The three characters fill the frame; the mark goes past its right side.
        EXPECT_EQ(lines[0].x, 10);
        EXPECT_EQ(lines[0].width, 64);
        EXPECT_EQ(lines[0].hang, 16);
        EXPECT_EQ(lines[1].x, 10 + (align == 0 ? 0 : align == 1 ? 16 : 32));
        EXPECT_EQ(lines[1].hang, 0);
    }
    // Drawn opaque, the mark keeps its backing and its ink.
    ImageDC img(100, 60, Qt::blue);
    DrawTextBox(img.dc.get(), text, 10, 10, 58, 50, Font(), RGB(255, 0, 0), 0, 0, 0xFFFFFF, kKinsoku);
    const QImage& out = img.Done();
    EXPECT_GT(CountPixels(out, QRect(58, 10, 16, 16), qRgb(255, 0, 0)), 3);
    EXPECT_EQ(CountNot(out, QRect(74, 0, 26, 60), qRgb(0, 0, 255)), 0);
}

TEST(LineBreakRules, Classes)
{
    struct Case {
        const char* chars;
        LineBreakClass cls;
    };
    const Case cases[] = {
        {"」』）】〕》〉”’｝］｣)]}", LineBreakClass::noStart},
        {"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｬｭｮｯ", LineBreakClass::noStart},
        {"ー々ゝゞヽヾ・：；？！～ｰ･゛゜", LineBreakClass::noStart},
        {"、。，．", LineBreakClass::hanging},
        {"「『（【〔《〈“‘｛［｢([{", LineBreakClass::noEnd},
        {"あア漢aＡ１―…", LineBreakClass::free},
    };
    for (const Case& c : cases) {
        const std::string s = Sjis(c.chars);
        for (std::size_t i = 0; i < s.size(); i += Cp932CharLength(s, i)) {
            const std::size_t n = Cp932CharLength(s, i);
            const unsigned code = n == 2 ? (unsigned(std::uint8_t(s[i])) << 8) | std::uint8_t(s[i + 1])
                                         : std::uint8_t(s[i]);
            EXPECT_EQ(ClassifyForLineBreak(code), c.cls) << Utf8(s.substr(i, n));
        }
    }
}

TEST(RubyNotation, FindsTheReadingsAndLeavesOtherMarksAsWritten)
{
    struct Case {
        const char* what;
        const char* line;
        std::vector<std::pair<std::string, std::string>> groups;  // base, reading
    };
    const Case cases[] = {
        {"a run of kanji", "これは漢字《かんじ》です", {{"漢字", "かんじ"}}},
        {"the base stops at anything but kanji", "下人《げにん》が、羅生門《らしょうもん》の",
         {{"下人", "げにん"}, {"羅生門", "らしょうもん"}}},
        {"iteration and other marks count as kanji", "人々《ひとびと》と〆《しめ》", {{"人々", "ひとびと"}, {"〆", "しめ"}}},
        {"｜ starts a base of anything", "所々｜丹塗《にぬり》の", {{"丹塗", "にぬり"}}},
        {"｜ before kana", "｜お爺さん《おじいさん》", {{"お爺さん", "おじいさん"}}},
        {"the last ｜ counts", "あ｜い｜う《よ》", {{"う", "よ"}}},
        {"a reading at the end of the line", "門《もん》", {{"門", "もん"}}},
        {"kana before 《 have no base", "ひらがな《よみ》", {}},
        {"empty base after ｜", "｜《よみ》", {}},
        {"empty reading", "漢字《》", {}},
        {"unmatched 《", "漢字《かん", {}},
        {"unmatched 》", "漢字》かん", {}},
        {"nested marks", "漢《か《ん》じ》", {}},
        {"nested after ｜", "｜漢《か《じ》", {}},
        {"a mark that reads nothing ends the base", "漢《字《じ》", {{"字", "じ"}}},
        {"a match after an unmatched mark", "《漢《かん》", {{"漢", "かん"}}},
        {"no marks at all", "ただの文章", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = Sjis(c.line);
        std::vector<std::pair<std::string, std::string>> found;
        for (const RubyGroup& g : FindRubyGroups(line)) {
            found.emplace_back(Utf8(std::string_view(line).substr(g.baseBegin, g.baseEnd - g.baseBegin)),
                               Utf8(std::string_view(line).substr(g.readingBegin, g.readingEnd - g.readingBegin)));
            // A group runs from its ｜ or base to its 》.
            EXPECT_TRUE(g.begin == g.baseBegin || g.begin + 2 == g.baseBegin);
            EXPECT_EQ(line.substr(g.end - 2, 2), Sjis("》"));
        }
        EXPECT_EQ(found, c.groups);
    }
}

// A reading goes over its base in half-size type, centred over a wider base or
// spreading a narrower one (a space of d / 2n before, d / n between); the line
// grows by the reading's height.
TEST(RubyNotation, ReadingsSitOverTheirBasesAndTheLineMakesRoom)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<Placed> runs;
        std::vector<std::vector<LONG>> dx;  // of each run
    };
    const Case cases[] = {
        {"a wider reading spreads its base", "昔《むかし》", {{"昔", 14, 28}, {"^むかし", 10, 20}}, {{20}, {}}},
        {"a narrower reading is centred", "漢字《かん》", {{"漢字", 10, 28}, {"^かん", 18, 20}}, {{}, {}}},
        {"a base of two spread 1:2:1", "漢字《かんじです》", {{"漢字", 12, 28}, {"^かんじです", 10, 20}},
         {{20, 18}, {}}},
        {"text around the reading", "むかし昔《むかし》、",
         {{"むかし", 10, 28}, {"昔", 62, 28}, {"^むかし", 58, 20}, {"、", 82, 28}}, {{}, {20}, {}, {}}},
        {"｜ and the marks are not shown", "｜お爺《おじい》", {{"お爺", 10, 28}, {"^おじい", 14, 20}}, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Sjis(c.text);
        const std::vector<VisualLine> lines = Lines(text + "\r\n" + Sjis("あ"), RECT{10, 20, 300, 200}, kRuby);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].height, 24);
        EXPECT_EQ(lines[1].y, 20 + 24);
        EXPECT_EQ(lines[1].height, 16);
        EXPECT_TRUE(lines[1].runs.empty());
        EXPECT_EQ(Runs(text, lines[0]), c.runs);
        std::vector<std::vector<LONG>> dx;
        for (const TextRun& r : lines[0].runs)
            dx.push_back(r.dx);
        EXPECT_EQ(dx, c.dx);
        // Off, the notation is text like any other.
        const std::vector<VisualLine> plain = Lines(text, RECT{10, 20, 300, 200}, kOff);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_TRUE(plain[0].runs.empty());
        EXPECT_EQ(plain[0].height, 16);
        EXPECT_EQ(plain[0].end, text.size());
    }
}

TEST(RubyNotation, AReadingAndItsBaseBreakAsOne)
{
    // Three kana and a base of two under a reading of three: the group goes over whole.
    const std::string text = Sjis("あいう漢字《かんじ》え");
    EXPECT_EQ(Texts(text, Lines(text, RECT{0, 0, 64, 200}, kRuby)), (Strings{"あいう", "漢字《かんじ》え"}));
    EXPECT_EQ(Texts(text, Lines(text, RECT{0, 0, 80, 200}, kRuby)), (Strings{"あいう漢字《かんじ》", "え"}));
    // A reading cut by a line break is no reading; a group wider than the frame
    // is cut as any character that does not fit.
    const std::string broken = Sjis("漢字《かん\r\nじ》");
    for (const VisualLine& v : Lines(broken, RECT{0, 0, 300, 200}, kRuby))
        EXPECT_TRUE(v.runs.empty());
    EXPECT_EQ(Texts(Sjis("漢字《かんじ》"), Lines(Sjis("漢字《かんじ》"), RECT{0, 0, 20, 200}, kRuby)),
              (Strings{""}));
    // The rules see the base: a closing bracket does not start the line after it.
    const std::string closing = Sjis("あい漢《かん》」う");
    EXPECT_EQ(Texts(closing, Lines(closing, RECT{0, 0, 48, 200}, TextRules{true, true})),
              (Strings{"あい", "漢《かん》」う"}));
}

TEST(RubyNotation, DrawnReadingsAreSmallAndAboveAndTheMarksAreNotDrawn)
{
    const std::string text = Sjis("昔《むかし》");
    auto draw = [&](const TextRules& rules) {
        ImageDC img(200, 60);
        DrawTextBox(img.dc.get(), text, 10, 10, 190, 60, Font(), 0, 0, 1, 0xFFFFFF, rules);
        return img.Done();
    };
    const QImage on = draw(kRuby), off = draw(kOff);
    // The reading in the band of 8 above, no wider than its three half-size
    // characters; the base under it, moved right by its spread.
    const QRect reading = InkBox(on.copy(0, 10, 200, 8)), base = InkBox(on.copy(0, 18, 200, 16));
    EXPECT_GE(reading.left(), 10);
    EXPECT_LE(reading.right(), 10 + 24);
    EXPECT_GE(base.left(), 14);
    EXPECT_LE(base.right(), 14 + 16);
    EXPECT_EQ(InkBox(on).right(), std::max(reading.right(), base.right()));
    // Without readings: six characters on one row.
    EXPECT_GT(InkBox(off).right(), 10 + 5 * 16);
    EXPECT_LT(InkBox(off).bottom(), 10 + 16);
}

TEST(VerticalText, ColumnsRightToLeftTopToBottomAlignedAlongThem)
{
    const LOGFONT v = Font(true);
    const std::string kana = Sjis("あいうえお");
    EXPECT_EQ(PlacedLines(kana, Lines(kana, RECT{0, 0, 100, 48}, kOff, 0, v)),
              (std::vector<Placed>{{"あいう", 100, 0}, {"えお", 84, 0}}));
    // Middle and bottom; a column as long as the frame fits it.
    EXPECT_EQ(PlacedLines(kana, Lines(kana, RECT{0, 0, 100, 56}, kOff, 1, v)),
              (std::vector<Placed>{{"あいう", 100, 4}, {"えお", 84, 12}}));
    EXPECT_EQ(PlacedLines(kana, Lines(kana, RECT{0, 0, 100, 56}, kOff, 2, v)),
              (std::vector<Placed>{{"あいう", 100, 8}, {"えお", 84, 24}}));
    EXPECT_EQ(PlacedLines(kana, Lines(kana, RECT{0, 0, 100, 80}, kOff, 0, v)),
              (std::vector<Placed>{{"あいうえお", 100, 0}}));
    // A column that would reach the left side is not set, nor anything after it.
    EXPECT_EQ(PlacedLines(kana, Lines(kana, RECT{0, 0, 32, 48}, kOff, 0, v)),
              (std::vector<Placed>{{"あいう", 32, 0}}));
    // Empty lines move left by the character height; single-byte characters
    // advance by their own width down the column.
    const std::string lines = Sjis("ab\r\n\r\nい");
    EXPECT_EQ(PlacedLines(lines, Lines(lines, RECT{0, 0, 100, 100}, kOff, 0, v)),
              (std::vector<Placed>{{"ab", 100, 0}, {"", 84, 0}, {"い", 68, 0}}));
    const std::vector<VisualLine> ab = Lines("ab", RECT{0, 0, 100, 100}, kOff, 0, v);
    EXPECT_EQ(ab[0].width, 16);
    // The rules and readings work down the columns as across the rows.
    const std::string marks = Sjis("あいう、え");
    const std::vector<VisualLine> hung = Lines(marks, RECT{0, 0, 100, 48}, kKinsoku, 0, v);
    EXPECT_EQ(PlacedLines(marks, hung), (std::vector<Placed>{{"あいう、", 100, 0}, {"え", 84, 0}}));
    EXPECT_EQ(hung[0].hang, 16);
    const std::string ruby = Sjis("昔《むかし》\r\nあ");
    const std::vector<VisualLine> read = Lines(ruby, RECT{0, 0, 100, 100}, kRuby, 0, v);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(Runs(ruby, read[0]), (std::vector<Placed>{{"昔", 92, 4}, {"^むかし", 100, 0}}));
    EXPECT_EQ(read[1].x, 100 - 24);
}

// Upright in their own shapes, in their vertical forms where the font has them,
// and Latin letters turned a quarter clockwise.
TEST(VerticalText, UprightCharactersVerticalFormsAndLatinOnItsSide)
{
    auto draw = [](const char* utf8, bool vertical, bool italic = false) {
        ImageDC img(40, 40);
        CFont font;
        LOGFONT lf = Font(vertical);
        lf.lfItalic = italic;
        font.CreateFontIndirect(&lf);
        img->SelectObject(&font);
        // A row's cell from (8, 8); a column's from its top-right corner (24, 8).
        img->ExtTextOut(vertical ? 24 : 8, 8, 0, nullptr, Sjis(utf8));
        return img.Done();
    };
    // Kana and kanji: the same glyph, in the same cell.
    for (const char* c : {"あ", "漢", "ア"})
        EXPECT_EQ(DifferentPixels(draw(c, true), draw(c, false)), 0) << c;
    // The long vowel mark stands, the comma moves to the top right, a bracket turns.
    const QRect barH = InkBox(draw("ー", false)), barV = InkBox(draw("ー", true));
    EXPECT_GT(barH.width(), 3 * barH.height());
    EXPECT_GT(barV.height(), 3 * barV.width());
    const QRect commaH = InkBox(draw("、", false)), commaV = InkBox(draw("、", true));
    EXPECT_LT(commaH.right(), 8 + 8);
    EXPECT_GT(commaH.top(), 8 + 8);
    EXPECT_GE(commaV.left(), 8 + 8);
    EXPECT_LT(commaV.bottom(), 8 + 8);
    const QRect bracketH = InkBox(draw("「", false)), bracketV = InkBox(draw("「", true));
    EXPECT_GT(bracketH.height(), bracketH.width());
    EXPECT_GT(bracketV.width(), bracketV.height());
    // "AB" on its side: its cell is 16 long down the column and 16 across;
    // the tops of the letters face right, so the ink lies right of the middle.
    const QRect latinH = InkBox(draw("AB", false)), latinV = InkBox(draw("AB", true));
    EXPECT_NEAR(latinV.width(), latinH.height(), 2);
    EXPECT_NEAR(latinV.height(), latinH.width(), 2);
    EXPECT_GE(latinV.top(), 8);
    EXPECT_LE(latinV.bottom(), 8 + 16);
    EXPECT_GT(latinV.left(), 8 + 1);
    // Synthetic italic leans them along their baseline, on their side as upright.
    const QRect slantH = InkBox(draw("ll", false, true)), slantV = InkBox(draw("ll", true, true));
    EXPECT_GT(slantH.width(), InkBox(draw("ll", false)).width());
    EXPECT_GT(slantV.height(), InkBox(draw("ll", true)).height());
    EXPECT_NEAR(slantV.height(), slantH.width(), 2);
    EXPECT_GT(DifferentPixels(draw("あ", true, true), draw("あ", true)), 10);
}

// The fits of a column of full-width text are those of the row turned: the
// frame transposed.
TEST(VerticalText, FitsAndEstimatesWorkDownTheColumns)
{
    ResetProfile();
    CPageCanvas canvas;
    const std::string lines = Sjis("ああああああああああ\r\nあ\r\nあいう");
    EXPECT_EQ(canvas.ComputeJustFitHeight(0, 0, 100, 300, lines, Font(true, "ＭＳ 明朝", -20)),
              canvas.ComputeJustFitHeight(0, 0, 300, 100, lines, Font(false, "ＭＳ 明朝", -20)));
    EXPECT_EQ(canvas.ComputeJustFitHeight(0, 0, 100, 300, lines, Font(true, "ＭＳ 明朝", -20)), -30);

    CPageObject obj;
    const LOGFONT v = Font(true);
    obj.SetFont(&v, "Regular", 0);
    obj.SetTypeAndRect(OBJTYPE_TEXT, RECT{10, 20, 15, 25});
    obj.SetText(Sjis("あいう\r\nab"));
    canvas.FitFrameToText(&obj);
    // Two columns 16 wide; the longest 48 long.
    EXPECT_EQ(obj.GetRect(), (RECT{10, 20, 10 + 32 + 4, 20 + 48 + 4}));
    const RECT& r = obj.GetRect();
    EXPECT_EQ(ShownBytes(obj.Text(), r, v), obj.Text().size());

    // Estimates count down the page's height: 132 half widths of 16.
    canvas.SetUserFont(0, TestLogFont("ＭＳ 明朝", -16), "Regular", 0);
    EXPECT_EQ(canvas.EstimateTextFrame(std::string(200, 'x'), TRUE, true), (SIZE{34, 1056}));
    EXPECT_EQ(canvas.EstimateTextFrame(Sjis("あいう") + "\r\nabcdefgh", TRUE, true), (SIZE{34, 64}));
}

TEST(RubyNotation, FitsAndEstimatesMakeRoomForReadings)
{
    ResetProfile();
    CPageCanvas canvas;
    canvas.SetUserFont(0, TestLogFont("ＭＳ 明朝", -16), "Regular", 0);
    CPageObject obj;
    const LOGFONT lf = Font();
    obj.SetFont(&lf, "Regular", 0);
    obj.SetTypeAndRect(OBJTYPE_TEXT, RECT{0, 0, 5, 5});
    obj.SetText(Sjis("昔《むかし》\r\nあ"));
    const std::string text = obj.Text();
    canvas.FitFrameToText(&obj);
    EXPECT_EQ(obj.GetRect(), (RECT{0, 0, 6 * 16 + 4, 32 + 4}));
    EXPECT_EQ(canvas.EstimateTextFrame(text, TRUE), (SIZE{96, 34}));
    canvas.SetTextRules(kRuby);
    // The reading's three half-size characters are wider than the base; its row is 8 higher.
    canvas.FitFrameToText(&obj);
    EXPECT_EQ(obj.GetRect(), (RECT{0, 0, 24 + 4, 24 + 16 + 4}));
    EXPECT_EQ(ShownBytes(text, obj.GetRect(), lf, kRuby), text.size());
    EXPECT_EQ(canvas.EstimateTextFrame(text, TRUE), (SIZE{24, 34 + 8}));
    // Just fit: the lines with readings are taller, so the text is smaller.
    const LONG plain = canvas.ComputeJustFitHeight(0, 0, 300, 100, Sjis("漢字\r\n漢字"), lf);
    const LONG read = canvas.ComputeJustFitHeight(0, 0, 300, 100, Sjis("漢字《かんじ》\r\n漢字《かんじ》"), lf);
    EXPECT_EQ(plain, -49);
    EXPECT_EQ(read, -32);
}
