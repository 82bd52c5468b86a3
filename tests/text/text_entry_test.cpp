// Text entry on the canvas: estimated frames, committing new and edited texts,
// the edited object while the page and its list change, splitting, joining and
// pasting plain text. The dialog is a fake here; the real one has its own tests.
#include <gtest/gtest.h>

#include "support/test_fonts.h"
#include "text_fakes.h"

namespace {
const std::string kAiu = "\x82\xa0\x82\xa2\x82\xa4";  // あいう
}

TEST(TextEntry, EstimatedFramesCountCharacters)
{
    TextPage f;
    struct Case {
        LONG height;
        std::string text;
        BOOL wrap;
        SIZE size;
    };
    const Case cases[] = {
        {-16, kAiu + "\r\nabcdefgh", TRUE, {64, 34}},
        {-16, "", TRUE, {16, 17}},                     // no width: one character
        {-16, std::string(200, 'x'), TRUE, {760, 51}},  // 95 columns: three rows
        {-16, std::string(200, 'x'), FALSE, {1600, 17}},
        {-16, "ab\r\n", TRUE, {16, 34}},  // the empty last line counts a row
        // Heights without a half width count 760 columns instead of dividing by zero.
        {-1, "abc", TRUE, {1, 2}},
        {-1, std::string(800, 'x'), TRUE, {380, 4}},
        {1, "abc", TRUE, {1, 2}},
        {0, "abc", TRUE, {1, 1}},  // never a frame of no width
        {-2, "abc", TRUE, {3, 3}},
        {-3, std::string(761, 'x'), TRUE, {1140, 8}},
    };
    for (const Case& c : cases) {
        LOGFONT lf = TestLogFont("ＭＳ 明朝", c.height);
        f.c().SetUserFont(0, lf, "Regular", 0);
        EXPECT_EQ(f.c().EstimateTextFrame(c.text, c.wrap), c.size) << c.height << " " << c.text.size();
    }
}

TEST(TextEntry, ANewTextGetsTheDraggedFrameOrAnEstimateAndTheDefaultFont)
{
    TextPage f;
    f.c().Tools().m_drag.m_rcDrag = RECT{40, 50, 45, 200};  // narrower than 10
    f.c().BeginNewText();
    ASSERT_TRUE(f.dialog());
    EXPECT_TRUE(f.dialog()->shown);
    EXPECT_TRUE(f.c().IsInPlaceEditing());
    EXPECT_FALSE(f.doc.IsModified());
    f.dialog()->typed = kAiu + "\r\nabcdefgh";
    EXPECT_TRUE(f.c().EndTextEdit());
    ASSERT_EQ(f.c().GetPageListCount(), 1);
    const CPageObject& obj = *f.c().PageListObject(0);
    EXPECT_EQ(obj.GetType(), OBJTYPE_TEXT);
    EXPECT_EQ(obj.GetRect(), (RECT{40, 50, 104, 84}));
    EXPECT_EQ(obj.Record().m_logFont, f.c().GetUserFont(0));
    EXPECT_EQ(obj.StyleName(), "Regular");
    EXPECT_TRUE(obj.IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 1);
    EXPECT_FALSE(f.c().IsInPlaceEditing());
    EXPECT_FALSE(f.c().GetInPlaceEdit());
    EXPECT_EQ(f.c().GetTool(), ID_TOOL_CURSOR);
    EXPECT_TRUE(f.doc.IsModified());

    // A frame drawn large enough is kept.
    f.c().Tools().m_drag.m_rcDrag = RECT{100, 100, 300, 150};
    f.c().BeginNewText();
    f.dialog()->typed = std::string("x");
    f.c().EndTextEdit();
    EXPECT_EQ(f.c().PageListObject(1)->GetRect(), (RECT{100, 100, 300, 150}));

    // An empty entry makes nothing and closes.
    f.c().BeginNewText();
    f.c().EndTextEdit();
    EXPECT_EQ(f.c().GetObjectCount(), 2);
    EXPECT_FALSE(f.c().IsInPlaceEditing());
}

TEST(TextEntry, EditingReplacesOnlyTheTextAndUndoBringsItBack)
{
    TextPage f;
    CPageObject* obj = f.Text(RECT{10, 10, 200, 100}, "old", 1, true);
    obj->SetAlign(2);
    f.doc.SetModifiedFlag(FALSE);
    f.c().EditSelectedText();
    EXPECT_EQ(f.c().Tools().m_text.m_nEditListPos, 1);
    ASSERT_TRUE(f.dialog());
    EXPECT_EQ(*f.dialog()->typed, "old");
    // Opening the dialog changes nothing; the commit is the step.
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_FALSE(f.c().IsUndoAvailable());
    f.dialog()->typed = std::string("new");
    f.c().EndTextEdit();
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.c().History().UndoText(), QString::fromUtf8("テキスト編集"));
    EXPECT_EQ(obj->Text(), "new");
    EXPECT_EQ(obj->GetRect(), (RECT{10, 10, 200, 100}));
    EXPECT_EQ(obj->GetAlign(), 2);
    // Emptying the text in the dialog leaves the object's text as it was.
    f.c().EditSelectedText();
    f.dialog()->typed = std::string();
    f.c().EndTextEdit();
    EXPECT_EQ(obj->Text(), "new");
    EXPECT_EQ(f.c().History().Count(), 1);
    f.c().Undo();
    EXPECT_EQ(f.Texts(), std::vector<std::string>{"old"});
    EXPECT_FALSE(f.doc.IsModified());
    f.c().Redo();
    EXPECT_EQ(f.Texts(), std::vector<std::string>{"new"});
}

TEST(TextEntry, TheCommitFindsTheEditedObjectWhereverItIsOrMakesANewOne)
{
    TextPage f;
    f.c().SetPageCount(3);
    CPageObject* edited = f.Text(RECT{10, 10, 200, 100}, "first", 1, true);
    f.c().EditSelectedText();
    // While the dialog is open the page turns and the page list changes.
    f.c().SetCurPage(2);
    f.Text(RECT{0, 0, 50, 50}, "other", 2);
    f.c().SetCurPage(1);
    CPageObject* behind = f.Text(RECT{0, 0, 50, 50}, "behind", 1);
    behind->SetZOrder(0);
    edited->SetZOrder(1);
    f.c().RebuildPageList();  // the edited text is no longer first in the list
    f.c().SetCurPage(2);
    f.dialog()->typed = std::string("edited");
    f.c().EndTextEdit();
    EXPECT_EQ(edited->Text(), "edited");
    EXPECT_EQ(edited->GetPage(), 1u);
    EXPECT_EQ(f.Texts(), std::vector<std::string>{"other"});

    // Deleted while open: the text is not lost but lands on the current page.
    f.c().SetCurPage(1);
    f.c().DeselectAll();
    f.Select(edited);
    f.c().EditSelectedText();
    f.c().DeletePage();  // page 1 with the edited text goes
    f.dialog()->typed = std::string("kept");
    f.c().EndTextEdit();
    EXPECT_EQ(f.c().GetCurPage(), 1u);  // the old page 2
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"other", "kept"}));
    EXPECT_EQ(f.c().PageListObject(1)->GetRect(), (RECT{10, 10, 200, 100}));
}

TEST(TextEntry, ARefusedTextKeepsTheEntryOpenAndAClickDoesNothingElse)
{
    TextPage f;
    f.c().Tools().m_drag.m_rcDrag = RECT{40, 50, 200, 200};
    f.c().BeginNewText();
    f.dialog()->typed = std::nullopt;
    EXPECT_FALSE(f.c().EndTextEdit());
    EXPECT_TRUE(f.c().IsInPlaceEditing());
    f.c().SetTool(ID_TOOL_LINE);
    f.c().OnLButtonDown(0, POINT{300, 300});
    EXPECT_TRUE(f.c().IsInPlaceEditing());
    EXPECT_EQ(f.c().GetObjectCount(), 0);
    // Once the text is put right, the next click commits it.
    f.dialog()->typed = std::string("ok");
    f.c().OnLButtonDown(0, POINT{300, 300});
    EXPECT_FALSE(f.c().IsInPlaceEditing());
    EXPECT_EQ(f.Texts(), std::vector<std::string>{"ok"});
    EXPECT_EQ(f.c().GetTool(), ID_TOOL_CURSOR);
}

TEST(TextEntry, SplitMakesAnOffsetTextAndGivesTheRestAnEstimatedFrame)
{
    TextPage f;
    CPageObject* obj = f.Text(RECT{100, 100, 400, 300}, "abcdef", 1, true);
    LOGFONT big = TestLogFont("ＭＳ ゴシック", -40);
    obj->SetFont(&big, "Regular", 0);
    struct Case {
        const char* name;
        std::string rest, split;
        std::vector<std::string> texts;  // back to front after the split
        RECT objFrame;
    };
    const Case cases[] = {
        // The split-off part in front at (+20, +20); the rest in the default font's estimate.
        {"caret inside", "abc", "def", {"abc", "def"}, {100, 100, 124, 117}},
        // Nothing to split off: the entry is only committed.
        {"caret at the end", "abcdef", "", {"abcdef"}, {100, 100, 400, 300}},
        // Everything split off: the empty rest leaves the edited text as it was.
        {"caret at the start", "", "abcdef", {"abcdef", "abcdef"}, {100, 100, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.c().EditSelectedText();
        f.dialog()->typed = c.rest;
        f.dialog()->split = c.split;
        f.c().SplitText();
        EXPECT_FALSE(f.c().IsInPlaceEditing());
        EXPECT_EQ(f.Texts(), c.texts);
        EXPECT_EQ(obj->GetRect(), c.objFrame);
        EXPECT_EQ(obj->Record().m_logFont, big);
        if (c.texts.size() == 2) {
            const CPageObject& made = *f.c().PageListObject(1);
            EXPECT_EQ(made.GetRect().left, 120);
            EXPECT_EQ(made.GetRect().top, 120);
            EXPECT_EQ(made.GetRect().right - made.GetRect().left, LONG(c.split.size()) * 8);
            EXPECT_EQ(made.Record().m_logFont, f.c().GetUserFont(0));
            EXPECT_FALSE(made.IsSelected());
            EXPECT_EQ(f.c().GetSelCount(), 0);
        }
        // Back to one text for the next case.
        obj->SetText("abcdef");
        obj->SetRect(RECT{100, 100, 400, 300});
        while (f.c().GetPageListCount() > 1) {
            f.c().DeselectAll();
            f.Select(f.c().PageListObject(1));
            f.c().DeleteSelected();
        }
        f.c().DeselectAll();
        f.Select(obj);
    }
}

// A vertical text stays vertical through entry: its estimated frames count down
// the page, and what is split off it is vertical too.
TEST(TextEntry, VerticalTextsKeepTheirColumnsThroughEditingSplittingAndJoining)
{
    TextPage f;
    CPageObject* obj = f.Text(RECT{100, 100, 105, 105}, "abc", 1, true);
    const LOGFONT vertical = WithWritingDirection(f.c().GetUserFont(0), true);
    obj->SetFont(&vertical, "Regular", 0);
    f.c().EditSelectedText();
    f.dialog()->typed = kAiu + "\r\nab";
    EXPECT_TRUE(f.c().EndTextEdit());
    // Two columns 17 wide, the longer six half widths long.
    EXPECT_EQ(obj->GetRect(), (RECT{100, 100, 134, 148}));
    EXPECT_EQ(obj->Record().m_logFont, vertical);

    f.c().EditSelectedText();
    f.dialog()->typed = "abc";
    f.dialog()->split = "defgh";
    f.c().SplitText();
    ASSERT_EQ(f.c().GetPageListCount(), 2);
    const CPageObject& made = *f.c().PageListObject(1);
    EXPECT_EQ(made.Record().m_logFont, vertical);
    EXPECT_EQ(made.GetRect(), (RECT{120, 120, 137, 160}));
    EXPECT_EQ(obj->GetRect(), (RECT{100, 100, 117, 124}));

    f.Select(obj);
    f.Select(&made);
    f.c().JoinTexts();
    ASSERT_EQ(f.c().GetPageListCount(), 1);
    EXPECT_EQ(obj->Text(), "abcdefgh");
    EXPECT_EQ(obj->GetRect(), (RECT{100, 100, 117, 164}));
}

TEST(TextEntry, JoinPutsTheTextsTogetherInTheBackmostAndUndoSeparatesThem)
{
    TextPage f;
    CPageObject* back = f.Text(RECT{50, 60, 500, 500}, "abc", 1, true);
    LOGFONT big = TestLogFont("ＭＳ ゴシック", -40);
    back->SetFont(&big, "Bold", 0x0000FF);
    back->SetAlign(1);
    f.Text(RECT{0, 0, 10, 10}, "unselected");
    f.Text(RECT{300, 300, 400, 400}, "def\r\n", 1, true);
    f.doc.SetModifiedFlag(FALSE);
    f.c().JoinTexts();
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"abcdef\r\n", "unselected"}));
    // Nothing added between them; the frame is the estimate in the default font's size.
    EXPECT_EQ(back->GetRect(), (RECT{50, 60, 98, 94}));
    EXPECT_EQ(back->Record().m_logFont, big);
    EXPECT_EQ(back->GetAlign(), 1);
    EXPECT_FALSE(back->IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 0);
    EXPECT_EQ(f.c().PageListObject(1)->GetZOrder(), 1);
    EXPECT_TRUE(f.doc.IsModified());
    f.c().Undo();
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"abc", "unselected", "def\r\n"}));
    EXPECT_EQ(f.c().PageListObject(0)->GetRect(), (RECT{50, 60, 500, 500}));

    // One text alone only gets an estimated frame.
    f.c().DeselectAll();
    f.Select(f.c().PageListObject(1));
    f.c().JoinTexts();
    EXPECT_EQ(f.Texts(), (std::vector<std::string>{"abc", "unselected", "def\r\n"}));
    EXPECT_EQ(f.c().PageListObject(1)->GetRect(), (RECT{0, 0, 80, 17}));
}

TEST(TextEntry, PastedTextLandsAtTheVisibleCornerSelectedAndMarksTheDocument)
{
    TextPage f;
    CPageObject* old = f.Text(RECT{0, 0, 10, 10}, "old", 1, true);
    f.c().SetVisibleArea(QRect(30, 200, 500, 400));
    f.view.clipboard = kAiu + "\r\n" + std::string(200, 'x');
    ITextEditDialog* dialog = f.c().BeginTextPaste();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(f.c().IsInPlaceEditing());
    dialog->PasteClipboard();
    f.c().EndTextPaste();
    EXPECT_FALSE(f.c().GetInPlaceEdit());
    ASSERT_EQ(f.c().GetPageListCount(), 2);
    const CPageObject& pasted = *f.c().PageListObject(1);
    // Without wrapping: 200 columns wide, two rows.
    EXPECT_EQ(pasted.GetRect(), (RECT{30, 200, 30 + 1600, 200 + 34}));
    EXPECT_TRUE(pasted.IsSelected());
    EXPECT_FALSE(old->IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 1);
    EXPECT_TRUE(f.doc.IsModified());
    f.c().Undo();
    EXPECT_EQ(f.Texts(), std::vector<std::string>{"old"});
    EXPECT_TRUE(old->IsSelected());

    // Text that cannot be held pastes nothing.
    f.c().BeginTextPaste();
    f.dialog()->typed = std::nullopt;
    f.c().EndTextPaste();
    EXPECT_EQ(f.c().GetPageListCount(), 1);
}

TEST(TextEntry, TheDialogStaysOverTheEntryPointAndGoesWithItsView)
{
    TextPage f;
    f.c().Tools().m_drag.m_rcDrag = RECT{100, 200, 300, 400};
    f.c().BeginNewText();
    f.c().SetVisibleArea(QRect(10, 30, 500, 400));
    f.c().RepositionInPlaceEdit();
    ASSERT_EQ(f.dialog()->moves.size(), 1u);
    EXPECT_EQ(f.dialog()->moves[0], (POINT{90, 170}));
    f.c().SetPrompts(nullptr);
    EXPECT_FALSE(f.c().GetInPlaceEdit());
    EXPECT_FALSE(f.c().IsInPlaceEditing());
}
