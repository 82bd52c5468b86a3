// The formatting commands on the canvas: style names, size limits, fits,
// alignment, fonts from the user fonts and the font dialog, and the user fonts
// kept in the profile.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "support/test_fonts.h"
#include "text_fakes.h"

// One text goes through all rows, each setting weight and italic directly before the command. The
// style name must follow from the two values after the change: weight 300 made italic keeps its
// 300 and is still named "Bold Italic".
TEST(TextFormat, BoldAndItalicKeepTheStyleNameInStep)
{
    TextPage f;
    CPageObject* t = f.Text(RECT{0, 0, 100, 100}, "a", 1, true);
    struct Case {
        LONG weight;
        BYTE italic;
        int kind, value;
        LONG weightAfter;
        BYTE italicAfter;
        const char* style;
    };
    const Case cases[] = {
        {400, 0, TEXTSTYLE_BOLD, 1, 700, 0, "Bold"},
        {400, 1, TEXTSTYLE_BOLD, 1, 700, 1, "Bold Italic"},
        {700, 1, TEXTSTYLE_BOLD, 0, 400, 1, "Italic"},
        {700, 0, TEXTSTYLE_BOLD, 0, 400, 0, "Regular"},
        {700, 0, TEXTSTYLE_ITALIC, 1, 700, 1, "Bold Italic"},
        {300, 0, TEXTSTYLE_ITALIC, 1, 300, 1, "Bold Italic"},  // any weight but 400 is bold
        {400, 0, TEXTSTYLE_ITALIC, 1, 400, 1, "Italic"},
        {700, 1, TEXTSTYLE_ITALIC, 0, 700, 0, "Bold"},
        {400, 1, TEXTSTYLE_ITALIC, 0, 400, 0, "Regular"},
    };
    for (const Case& c : cases) {
        LOGFONT lf = t->Record().m_logFont;
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        // No row expects the name "Other", so a match proves that the command wrote the name
        // itself. The odd colour shows that it passes through unchanged.
        t->SetFont(&lf, "Other", 0x123456);
        f.c().ApplyTextStyle(c.kind, c.value);
        EXPECT_EQ(t->Record().m_logFont.lfWeight, c.weightAfter) << c.style;
        EXPECT_EQ(t->Record().m_logFont.lfItalic, c.italicAfter) << c.style;
        EXPECT_EQ(t->StyleName(), c.style);
        EXPECT_EQ(t->Record().m_crTextColor, 0x123456u);
    }
    // Underline changes no style name.
    f.c().ApplyTextStyle(TEXTSTYLE_UNDERLINE, 1);
    EXPECT_EQ(t->Record().m_logFont.lfUnderline, 1);
    // The last row left "Regular" behind, and underlining must not touch it.
    EXPECT_EQ(t->StyleName(), "Regular");
}

// Covers the queries over the selection as well as the alignment command. The alignment query
// gives 0 to 2 when the selected texts agree, 3 when they differ and 4 when no text is selected.
TEST(TextFormat, WhatAllSelectedTextsHaveAndTheirAlignment)
{
    TextPage f;
    EXPECT_TRUE(f.c().AllSelectedTextsHave(TEXTSTYLE_BOLD));  // no text selected
    EXPECT_EQ(f.c().GetSelectedTextAlign(), 4);
    CPageObject* a = f.Text(RECT{0, 0, 100, 100}, "a", 1, true);
    CPageObject* b = f.Text(RECT{0, 0, 100, 100}, "b", 1, true);
    f.Text(RECT{0, 0, 100, 100}, "not selected");
    LOGFONT lf = a->Record().m_logFont;
    // Neither 300 nor 900 is the usual bold weight of 700, yet both texts must count as bold,
    // since only 400 does not.
    lf.lfWeight = 300;
    lf.lfUnderline = 1;
    a->SetFont(&lf, "Light", 0);
    lf.lfWeight = 900;
    lf.lfUnderline = 0;
    b->SetFont(&lf, "Black", 0);
    EXPECT_TRUE(f.c().AllSelectedTextsHave(TEXTSTYLE_BOLD));
    // Only the first text is underlined, and one text without the style is enough for a no.
    EXPECT_FALSE(f.c().AllSelectedTextsHave(TEXTSTYLE_UNDERLINE));
    EXPECT_FALSE(f.c().AllSelectedTextsHave(TEXTSTYLE_ITALIC));
    EXPECT_EQ(f.c().GetSelectedTextAlign(), 0);
    b->SetAlign(1);
    EXPECT_EQ(f.c().GetSelectedTextAlign(), 3);
    f.doc.SetModifiedFlag(FALSE);
    f.c().SetTextAlign(2);
    EXPECT_EQ(a->GetAlign(), 2);
    EXPECT_EQ(f.c().GetSelectedTextAlign(), 2);
    // The third text in the list was never selected, so it keeps its alignment.
    EXPECT_EQ(f.c().PageListObject(2)->GetAlign(), 0);
    EXPECT_EQ(f.c().History().UndoText(), QString::fromUtf8("ﾃｷｽﾄの右寄せ"));
    // Setting an alignment all have already changes nothing: no step.
    f.doc.SetModifiedFlag(FALSE);
    // Counted after the real change, so that the repeated command can be seen to add nothing.
    const int steps = f.c().History().Count();
    f.c().SetTextAlign(2);
    EXPECT_EQ(f.c().History().Count(), steps);
    EXPECT_FALSE(f.doc.IsModified());
}

// A step changes the height by 2, and one that would pass a limit is dropped whole, not shortened.
// So -998 goes to -1000, but -999 stays because -1001 is too large, and -2 stays because the next
// size would be 0. A height already past the limit, such as -1200, is not pulled back.
TEST(TextFormat, SizeStepsStopAtTheirLimits)
{
    TextPage f;
    CPageObject* t = f.Text(RECT{0, 0, 100, 100}, "a", 1, true);
    struct Case {
        LONG height;
        int larger;
        LONG after;
    };
    const Case cases[] = {
        {-16, 1, -18}, {-998, 1, -1000}, {-999, 1, -999}, {-1200, 1, -1200},
        {-16, 0, -14}, {-3, 0, -1},      {-2, 0, -2},     {-1, 0, -1},
    };
    for (const Case& c : cases) {
        LOGFONT lf = t->Record().m_logFont;
        lf.lfHeight = c.height;
        // A width other than 0 shows that a size step leaves the width alone and does not scale
        // it.
        lf.lfWidth = 7;
        t->SetFont(&lf, "Regular", 0);
        f.c().ApplyTextStyle(TEXTSTYLE_SIZE, c.larger);
        EXPECT_EQ(t->Record().m_logFont.lfHeight, c.after) << c.height << (c.larger ? " larger" : " smaller");
        EXPECT_EQ(t->Record().m_logFont.lfWidth, 7);
    }
}

TEST(TextFormat, FitsChangeEachTextOnItsOwnAndUndoTakesThemBack)
{
    TextPage f;
    const std::string lines = Sjis("あいうえお\r\nかき\r\nく");  // widest 80, three lines of 16
    CPageObject* a = f.Text(RECT{10, 20, 170, 70}, lines, 1, true);
    CPageObject* b = f.Text(RECT{300, 400, 310, 410}, "abcd", 1, true);
    f.c().ApplyTextStyle(TEXTSTYLE_FRAMEFIT, 0);
    // The widest line has five full-width characters of 16, which makes 80, and three rows of 16
    // make 48. The fit adds 4 each way and keeps the top left corner.
    EXPECT_EQ(a->GetRect(), (RECT{10, 20, 10 + 80 + 4, 20 + 48 + 4}));
    // Four half-width characters of 8 make 32, in one row of 16; the first text's size has no part
    // in it.
    EXPECT_EQ(b->GetRect(), (RECT{300, 400, 300 + 32 + 4, 400 + 16 + 4}));
    // Both frames come back with a single undo, because one command is one step however many texts
    // it changes.
    f.c().Undo();
    EXPECT_EQ(a->GetRect(), (RECT{10, 20, 170, 70}));
    EXPECT_EQ(b->GetRect(), (RECT{300, 400, 310, 410}));
    // Just fit: three lines in a frame 50 high; at 17 the last would reach the
    // bottom. The text in a frame 10 high keeps the smallest height, cut.
    EXPECT_EQ(f.c().ApplyTextStyle(TEXTSTYLE_JUSTFIT, 0), 1);
    // Three rows of 16 take 48 of the 50, while three of 17 would need 51.
    EXPECT_EQ(a->Record().m_logFont.lfHeight, -16);
    EXPECT_EQ(b->Record().m_logFont.lfHeight, -JUSTFIT_SMALLEST_HEIGHT);
}

TEST(TextFormat, FontsComeFromTheUserFontsOrTheDialogOnTheBackmostText)
{
    TextPage f;
    CPageObject* a = f.Text(RECT{0, 0, 100, 100}, "a", 1, true);
    CPageObject* b = f.Text(RECT{0, 0, 100, 100}, "b", 1, true);
    LOGFONT back = TestLogFont("ＭＳ ゴシック", -30);
    back.lfItalic = 1;
    a->SetFont(&back, "Italic", 0x0000FF);
    const LOGFONT font1 = TestLogFont("ＭＳ Ｐ明朝", -24, 18);
    f.c().SetUserFont(1, font1, "Bold", 0x00FF00);

    // Font, style name and colour travel together from the user font to each selected text,
    // whatever it had before.
    f.c().ApplyFont(1);
    for (CPageObject* t : {a, b}) {
        EXPECT_EQ(t->Record().m_logFont, font1);
        EXPECT_EQ(t->StyleName(), "Bold");
        EXPECT_EQ(t->Record().m_crTextColor, 0x00FF00u);
    }

    // Makes the two texts differ again, so that the callback can tell which of them the dialog
    // starts from.
    a->SetFont(&back, "Italic", 0x0000FF);
    const LOGFONT chosen = TestLogFont("ＭＳ 明朝", -40);
    f.view.chooseFont = [&](LOGFONT* lf, COLORREF* color, std::string* style) {
        // The values offered are those of the backmost text, though the one in front has another
        // font, style and colour.
        EXPECT_EQ(*lf, back);
        EXPECT_EQ(*color, 0x0000FFu);
        EXPECT_EQ(*style, "Italic");
        *lf = chosen;
        *color = 0x808080;
        *style = "Regular";
        return true;
    };
    f.c().ApplyFont(FONT_FROM_DIALOG);
    // What was chosen goes to the front text too, not just to the one the dialog started from.
    EXPECT_EQ(b->Record().m_logFont, chosen);
    EXPECT_EQ(a->StyleName(), "Regular");
    EXPECT_EQ(b->Record().m_crTextColor, 0x808080u);

    // Cancelled: no text changes and the last step can still be undone.
    f.view.chooseFont = [](LOGFONT*, COLORREF*, std::string*) { return false; };
    f.c().ApplyFont(FONT_FROM_DIALOG);
    // The count includes the cancelled call, so the dialog did open and the refusal came from the
    // callback.
    EXPECT_EQ(f.view.fontDialogs, 2);
    EXPECT_EQ(a->Record().m_logFont, chosen);
    // This takes back the dialog's earlier choice; had the cancelled call added a step, the undo
    // would only have removed that one.
    f.c().Undo();
    EXPECT_EQ(f.c().PageListObject(0)->Record().m_logFont, back);
}

// Vertical writing is kept in the font as Windows keeps it; changing the font
// changes the look, not the way a text is written.
TEST(TextFormat, VerticalWritingLivesInTheFontAndOutlastsFontChanges)
{
    TextPage f;
    CPageObject* a = f.Text(RECT{0, 0, 100, 100}, "a", 1, true);
    CPageObject* b = f.Text(RECT{0, 0, 100, 200}, "b", 1, true);
    EXPECT_FALSE(f.c().AllSelectedTextsHave(TEXTSTYLE_VERTICAL));
    // Vertical writing takes three marks in the font: "@" before the face name, and both angles at
    // 2700, which is 270 degrees in tenths of a degree.
    f.c().ApplyTextStyle(TEXTSTYLE_VERTICAL, 1);
    for (CPageObject* t : {a, b}) {
        const LOGFONT& lf = t->Record().m_logFont;
        EXPECT_EQ(lf.FaceName(), Sjis("@ＭＳ 明朝"));
        EXPECT_EQ(lf.lfEscapement, 2700);
        EXPECT_EQ(lf.lfOrientation, 2700);
        EXPECT_EQ(t->StyleName(), "Regular");
    }
    // Turning the writing does not swap the sides of the frame.
    EXPECT_EQ(b->GetRect(), (RECT{0, 0, 100, 200}));
    EXPECT_TRUE(f.c().AllSelectedTextsHave(TEXTSTYLE_VERTICAL));

    const LOGFONT font1 = TestLogFont("ＭＳ Ｐ明朝", -24, 18);
    f.c().SetUserFont(1, font1, "Bold", 0);
    f.c().ApplyFont(1);
    // The user font itself is written across, so the direction must come from the text and be
    // added to the new font.
    EXPECT_EQ(a->Record().m_logFont, WithWritingDirection(font1, true));
    // The font dialog shows the face as it is named, and what it gives is written down.
    f.view.chooseFont = [&](LOGFONT* lf, COLORREF*, std::string*) {
        // Equal to the plain user font: the "@" and both angles are taken off before the dialog
        // sees the font.
        EXPECT_EQ(*lf, font1);
        lf->SetFaceName(Sjis("ＭＳ ゴシック"));
        return true;
    };
    f.c().ApplyFont(FONT_FROM_DIALOG);
    EXPECT_EQ(b->Record().m_logFont.FaceName(), Sjis("@ＭＳ ゴシック"));
    EXPECT_TRUE(IsVerticalFont(b->Record().m_logFont));

    // One of them across again: not all are vertical; then both are.
    f.c().DeselectAll();
    f.Select(a);
    f.c().ApplyTextStyle(TEXTSTYLE_VERTICAL, 0);
    // Writing across again removes all three marks, the "@" as well as the two angles.
    EXPECT_EQ(a->Record().m_logFont.FaceName(), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(a->Record().m_logFont.lfEscapement, 0);
    EXPECT_EQ(a->Record().m_logFont.lfOrientation, 0);
    f.Select(b);
    EXPECT_FALSE(f.c().AllSelectedTextsHave(TEXTSTYLE_VERTICAL));
    // The selection now mixes both directions, and each text keeps its own when the same font is
    // applied to both.
    f.c().ApplyFont(0);
    EXPECT_EQ(a->Record().m_logFont, f.c().GetUserFont(0));
    EXPECT_EQ(b->Record().m_logFont, WithWritingDirection(f.c().GetUserFont(0), true));
    // A font named "@" but not turned is drawn across, as Windows draws it.
    LOGFONT marked = f.c().GetUserFont(0);
    marked.SetFaceName(Sjis("@ＭＳ 明朝"));
    EXPECT_FALSE(IsVerticalFont(marked));
    // The face already begins with "@", so turning the font must not put a second one before it.
    EXPECT_EQ(WithWritingDirection(marked, true).FaceName(), Sjis("@ＭＳ 明朝"));
}

TEST(UserFonts, AChangeGoesToTheProfileAndNewTextsUseFontZero)
{
    TextPage f;
    const LOGFONT lf = TestLogFont("ＭＳ ゴシック", -28, 49);
    f.view.chooseFont = [&](LOGFONT* font, COLORREF* color, std::string* style) {
        // The dialog starts from the user font as it stands, here still the default.
        EXPECT_EQ(font->lfHeight, -16);
        EXPECT_EQ(*style, "Regular");
        *font = lf;
        *color = 0xFF0000;
        *style = "Bold";
        return true;
    };
    // The slot number ends each profile key, so font 1 is written to Height1, FaceName1 and so on.
    f.c().ChangeUserFont(1);
    EXPECT_EQ(f.c().GetUserFont(1), lf);
    EXPECT_EQ(GetProfileInt("Settings", "Height1", 0), -28);
    EXPECT_EQ(GetProfileString("Settings", "FaceName1"), QString::fromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(GetProfileInt("Settings", "FontColor1", 0), 0xFF0000);
    EXPECT_EQ(GetProfileString("Settings", "Style1"), "Bold");
    // The third argument is what comes back for a missing key, so this shows that nothing was
    // written for font 0.
    EXPECT_EQ(GetProfileString("Settings", "Height0", "absent"), "absent");
    // A new text takes font 0; a new document reads the profile afresh.
    f.c().Tools().m_drag.m_rcDrag = RECT{0, 0, 100, 100};
    f.c().BeginNewText();
    f.dialog()->typed = std::string("x");
    f.c().EndTextEdit();
    EXPECT_EQ(f.c().PageListObject(0)->Record().m_logFont.lfHeight, -16);
    // Reads the profile when constructed, so the changed font must come from there and not from
    // the first canvas.
    CPageCanvas fresh;
    EXPECT_EQ(fresh.GetUserFont(1), lf);
    EXPECT_STREQ(fresh.GetUserFontStyle(1), "Bold");
    // Cancel writes nothing.
    f.view.chooseFont = [](LOGFONT* font, COLORREF*, std::string*) {
        // The callback changes the font and then refuses, so the change must not reach the user
        // font or the profile.
        font->lfHeight = -99;
        return false;
    };
    f.c().ChangeUserFont(0);
    EXPECT_EQ(f.c().GetUserFont(0).lfHeight, -16);
    EXPECT_EQ(GetProfileString("Settings", "Height0", "absent"), "absent");
}

TEST(UserFonts, LongProfileStringsAreCutBetweenCharacters)
{
    ResetProfile();
    // 20 double-byte characters after one byte: 31 bytes hold the byte and 15 of them.
    WriteProfileString("Settings", "FaceName0", "a" + QString(20, QChar(0x3042)));
    // 40 of them: 63 bytes hold 31.
    WriteProfileString("Settings", "Style0", QString(40, QChar(0x3042)));
    // The italic value ends up in a byte: 300 - 256 leaves the 44 expected below.
    WriteProfileInt("Settings", "Italic0", 300);
    // Constructed only after the profile is written, since that is when the fonts are read.
    CPageCanvas canvas;
    const LOGFONT& lf = canvas.GetUserFont(0);
    std::string face = "a";
    for (int i = 0; i < 15; ++i)
        face += "\x82\xa0";
    EXPECT_EQ(lf.FaceName(), face);
    // 31 characters of two bytes make 62; the 63rd byte stays unused, as it could hold only half a
    // character.
    EXPECT_EQ(std::string(canvas.GetUserFontStyle(0)).size(), 62u);
    EXPECT_EQ(Cp932ToUnicode(canvas.GetUserFontStyle(0)), QString(31, QChar(0x3042)));
    EXPECT_EQ(lf.lfItalic, 44);
    // Clears the overlong names so that they do not stay in the profile after this test.
    ResetProfile();
}
