// The commands on pictures and line drawings: turning and mirroring, the
// original size, proportional resizing with Shift, and line colours.
#include <gtest/gtest.h>

#include "document/canvas_prompts.h"
#include "document/canvas_tool.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/dib_decoder.h"
#include "platform/profile.h"
#include "support/test_env.h"

namespace {

// Answers the colour chooser with a colour of its own, or cancels.
class ColorPrompts : public ICanvasPrompts {
public:
    // The colour passed in is recorded before it is overwritten, so a test can check what the
    // chooser was opened with. On a cancel the result is false and *color keeps its value.
    bool ChooseColor(COLORREF* color, const QString& title) override
    {
        offered.push_back(*color);
        titles << title;
        if (!answer)
            return false;
        *color = *answer;
        return true;
    }
    // Empty means cancel. A value stays in force for later calls too, until a test changes or
    // resets it.
    std::optional<COLORREF> answer;
    std::vector<COLORREF> offered;
    QStringList titles;
};

// A new document whose canvas puts its questions to the prompts held here. Objects are added
// directly rather than by mouse, so the undo history holds only the commands under test.
struct Page {
    Page()
    {
        // Line colours are stored in the profile and a new canvas starts with them. Without the
        // reset, colours chosen in one test could show up in another that expects 0.
        ResetProfile();
        doc.OnNewDocument();
        c().SetPrompts(&prompts);
    }
    CPageCanvas& c() { return *doc.GetCanvas(); }
    // Ownership goes to the canvas; the returned pointer is only for looking at the object and
    // must not be deleted.
    CPageObject* Add(int type, const RECT& r)
    {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(type, r);
        obj->SetPage(c().GetCurPage());
        // The z-order is the number of objects already listed, so objects stack in the order of
        // the calls, the first at the back. The count comes from the page list, hence the rebuild
        // after each addition.
        obj->SetZOrder(c().GetPageListCount());
        CPageObject* p = c().AddObject(std::move(obj));
        c().RebuildPageList();
        // Drops whatever the setup recorded, so that a test can expect a count of 1 after its
        // first command.
        c().History().Clear();
        return p;
    }
    // A 200 x 100 picture: its left half red, its right half blue.
    CPageObject* AddHalves(const RECT& r)
    {
        QImage image(200, 100, QImage::Format_RGB32);
        // Blue goes everywhere first; the loop then paints columns 0 to 99 red and leaves 100 to
        // 199 blue.
        image.fill(qRgb(0, 0, 255));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        DWORD size = 0;
        HDIB dib = CDibHelper::MakeDibFromImage(image, &size);
        CPageObject* obj = Add(OBJTYPE_BITMAP, r);
        // The byte count is passed beside the block, so a command that replaces the picture has to
        // renew both.
        obj->SetDib(dib, size);
        return obj;
    }
    CPageObject* AddLine(int shape, const RECT& r, BOOL rising = FALSE)
    {
        CPageObject* obj = Add(OBJTYPE_LINE, r);
        obj->SetLine(shape, ID_LINE_WIDTH1, ID_LINE_SOLID);
        // A frame alone cannot tell which of its two diagonals a straight line follows; this flag
        // does.
        obj->SetLineRising(rising);
        return obj;
    }
    // Adds to the selection, so several calls select several objects.
    void Select(const CPageObject* obj) { c().SelectObject(obj, true); }
    CKivelonDoc doc;
    ColorPrompts prompts;
};

// Decodes the block the object holds at the moment of the call. Fetch the image again after a
// command that may have replaced the block.
QImage Picture(const CPageObject* obj) { return DecodeDib(obj->GetDibBlock()->bytes()); }

}  // namespace

TEST(TurnCommands, APictureTurnedRightStandsAboutTheSameCentreWithItsLeftHalfOnTop)
{
    Page f;
    CPageObject* pic = f.AddHalves(RECT{100, 100, 300, 200});
    CPageObject* text = f.Add(OBJTYPE_TEXT, RECT{400, 400, 500, 450});
    f.Select(pic);
    // The text is selected along with the picture to show that a mixed selection neither disables
    // the command nor moves the text.
    f.Select(text);
    const HDIB before = pic->GetDibBlock();
    ASSERT_TRUE(f.c().CanTurnSelected(ID_OBJECT_ROTATE_RIGHT));
    f.c().TurnSelected(ID_OBJECT_ROTATE_RIGHT);
    // The centre (200, 150) stays. A frame of 200 x 100 becomes 100 x 200, so it reaches 50 units
    // to either side and 100 up and down.
    EXPECT_EQ(pic->GetRect(), (RECT{150, 50, 250, 250}));
    const QImage turned = Picture(pic);
    ASSERT_EQ(turned.size(), QSize(100, 200));
    EXPECT_EQ(turned.pixel(50, 20), qRgb(255, 0, 0));   // the left half is on top
    EXPECT_EQ(turned.pixel(50, 180), qRgb(0, 0, 255));
    DWORD size = 0;
    pic->GetDib(nullptr, &size);
    EXPECT_EQ(size, pic->GetDibBlock()->size());
    EXPECT_EQ(text->GetRect(), (RECT{400, 400, 500, 450}));  // texts do not turn
    // One step; undo brings the picture back as it was.
    EXPECT_EQ(f.c().History().Count(), 1);
    EXPECT_EQ(f.c().History().UndoText(), QString::fromUtf8("右へ90°回転"));
    f.c().Undo();
    EXPECT_EQ(pic->GetRect(), (RECT{100, 100, 300, 200}));
    // Handles are compared here: undo has to put the former block back, not an equal copy of it.
    EXPECT_EQ(pic->GetDibBlock(), before);
}

TEST(TurnCommands, FramesTurnAboutTheirCentreInsideThePage)
{
    struct Case {
        const char* name;
        int command;
        RECT in, out;
    } const cases[] = {
        // An odd difference rounds down turning right and up turning left, so
        // that the two take each other back.
        {"right, odd", ID_OBJECT_ROTATE_RIGHT, {10, 10, 13, 12}, {10, 9, 12, 12}},
        {"left, odd", ID_OBJECT_ROTATE_LEFT, {10, 9, 12, 12}, {10, 10, 13, 12}},
        {"held in on the left", ID_OBJECT_ROTATE_RIGHT, {0, 0, 20, 100}, {0, 40, 100, 60}},
        {"a square in the corner", ID_OBJECT_ROTATE_LEFT, {700, 1000, 760, 1060}, {700, 1000, 760, 1060}},
        {"pushed back from the bottom", ID_OBJECT_ROTATE_RIGHT, {300, 1000, 500, 1040}, {380, 860, 420, 1060}},
        // Wider than the page: from its left edge on.
        {"longer than the page is wide", ID_OBJECT_ROTATE_RIGHT, {100, 0, 140, 900}, {0, 430, 900, 470}},
    };
    // For {10, 10, 13, 12} the sides differ by 1: turning right, left moves by 1/2 rounded down to
    // 0 and top by -1/2 rounded down to -1, giving {10, 9, 12, 12}. The page ends at 760 x 1060:
    // the frame that would reach from 920 to 1120 is pushed up to 860 to 1060, and one 900 wide
    // starts at 0.
    for (const Case& c : cases) {
        Page f;
        CPageObject* rect = f.AddLine(ID_LINE_RECT, c.in);
        f.Select(rect);
        f.c().TurnSelected(c.command);
        EXPECT_EQ(rect->GetRect(), c.out) << c.name;
    }
}

TEST(TurnCommands, StraightLinesChangeDirectionAndOnlyWhatChangesIsTurned)
{
    Page f;
    CPageObject* slanted = f.AddLine(ID_LINE_STRAIGHT, RECT{10, 10, 110, 60});
    CPageObject* level = f.AddLine(ID_LINE_STRAIGHT, RECT{10, 100, 110, 100});
    CPageObject* ellipse = f.AddLine(ID_LINE_ELLIPSE, RECT{200, 200, 300, 250});
    for (const CPageObject* o : {slanted, level, ellipse})
        f.Select(o);
    // Either mirroring swaps the two diagonals, so both commands must make the falling line rise.
    for (int mirror : {ID_OBJECT_FLIP_HORZ, ID_OBJECT_FLIP_VERT}) {
        f.c().TurnSelected(mirror);
        EXPECT_TRUE(slanted->GetLineRising());
        EXPECT_FALSE(level->GetLineRising());  // a level line stays level
        EXPECT_EQ(ellipse->GetRect(), (RECT{200, 200, 300, 250}));
        // Needed before the next pass: a second mirroring on top of the first would make the line
        // fall again.
        f.c().Undo();
        EXPECT_FALSE(slanted->GetLineRising());
    }
    // A quarter turn turns the line's frame and its direction with it.
    f.c().TurnSelected(ID_OBJECT_ROTATE_LEFT);
    // About the centre (60, 35) the turned frame would run from -15 to 85 vertically; the page's
    // top edge shifts it to 0 to 100.
    EXPECT_EQ(slanted->GetRect(), (RECT{35, 0, 85, 100}));
    EXPECT_TRUE(slanted->GetLineRising());
    EXPECT_EQ(ellipse->GetRect(), (RECT{225, 175, 275, 275}));

    // Mirroring a selection of texts and rectangles alone changes nothing.
    Page g;
    g.Select(g.AddLine(ID_LINE_RECT, RECT{10, 10, 50, 50}));
    g.Select(g.Add(OBJTYPE_TEXT, RECT{100, 10, 150, 50}));
    // A rectangle looks the same when mirrored and a text is not mirrored, so the command would
    // have no effect. Turning stays enabled for the rectangle, even though this one is square.
    EXPECT_FALSE(g.c().CanTurnSelected(ID_OBJECT_FLIP_HORZ));
    EXPECT_TRUE(g.c().CanTurnSelected(ID_OBJECT_ROTATE_RIGHT));
}

TEST(TurnCommands, MirroringRewritesThePictureAndKeepsItsFrame)
{
    Page f;
    CPageObject* pic = f.AddHalves(RECT{0, 0, 400, 50});  // stretched: the frame is the user's
    f.Select(pic);
    f.c().TurnSelected(ID_OBJECT_FLIP_HORZ);
    EXPECT_EQ(pic->GetRect(), (RECT{0, 0, 400, 50}));
    // Positions are in the picture's own 200 x 100 pixels, not in the 400 x 50 frame.
    EXPECT_EQ(Picture(pic).pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(Picture(pic).pixel(190, 10), qRgb(255, 0, 0));
}

TEST(SizeCommands, OriginalSizeGivesEachPictureOneUnitAPixelFromItsCorner)
{
    Page f;
    CPageObject* a = f.AddHalves(RECT{10, 20, 30, 40});
    CPageObject* b = f.AddHalves(RECT{300, 300, 700, 900});
    CPageObject* line = f.AddLine(ID_LINE_RECT, RECT{5, 5, 15, 15});
    EXPECT_FALSE(f.c().CanOriginalSizeSelected());
    for (const CPageObject* o : {a, b, line})
        f.Select(o);
    ASSERT_TRUE(f.c().CanOriginalSizeSelected());
    f.c().OriginalSizeSelected();
    // The top-left corner (10, 20) stays and the 200 x 100 pixels give the far corner (210, 120).
    // The second picture shrinks by the same rule, and the rectangle selected with them is left
    // alone.
    EXPECT_EQ(a->GetRect(), (RECT{10, 20, 210, 120}));
    EXPECT_EQ(b->GetRect(), (RECT{300, 300, 500, 400}));
    EXPECT_EQ(line->GetRect(), (RECT{5, 5, 15, 15}));
    EXPECT_EQ(f.c().History().Count(), 1);
    EXPECT_EQ(f.c().History().UndoText(), QString::fromUtf8("元の大きさ"));
}

TEST(ShiftResize, ACornerKeepsTheProportionsOfThePressFollowingTheLargerChange)
{
    struct Case {
        const char* name;
        int handle;
        RECT frame;
        POINT press, to;
        RECT out;
    } const cases[] = {
        {"wider by 100 %, higher by 5 %", 4, {150, 50, 250, 250}, {247, 247}, {347, 257}, {150, 50, 350, 450}},
        {"higher wins", 4, {100, 100, 300, 200}, {297, 197}, {307, 247}, {100, 100, 400, 250}},
        {"smaller from the top-left", 1, {100, 100, 300, 200}, {102, 102}, {202, 112}, {200, 150, 300, 200}},
        {"top-right", 3, {100, 100, 300, 200}, {297, 102}, {317, 52}, {100, 50, 400, 200}},
        {"bottom-left", 2, {100, 100, 300, 200}, {102, 197}, {2, 207}, {0, 100, 300, 250}},
        // The page stops the growth for both sides at once.
        {"stopped by the right edge", 4, {560, 100, 660, 150}, {657, 147}, {957, 147}, {560, 100, 760, 200}},
        {"never below one unit", 4, {100, 100, 300, 200}, {297, 197}, {0, 0}, {100, 100, 102, 101}},
    };
    // In the first case the mouse moves by (100, 10) on a frame of 100 x 200. That is 100 %
    // against 5 %, so both sides double to 200 x 400. The corner opposite the handle stays put.
    // The smallest size follows the shorter side: 200 x 100 ends at 2 x 1.
    for (const Case& c : cases) {
        Page f;
        CPageObject* obj = f.AddLine(ID_LINE_RECT, c.frame);
        f.Select(obj);
        f.c().OnLButtonDown(MK_SHIFT, c.press);
        // Makes sure the press, a few units inside the frame, caught the intended corner;
        // otherwise the drag would test something else.
        ASSERT_EQ(f.c().Tools().m_cursor.m_nGrabHandle, c.handle) << c.name;
        // The ratio is the press's, wherever the mouse went in between.
        f.c().OnMouseMove(MK_SHIFT, POINT{(c.press.x + c.to.x) / 2, c.press.y});
        f.c().OnMouseMove(MK_SHIFT, c.to);
        f.c().OnLButtonUp(MK_SHIFT, c.to);
        EXPECT_EQ(obj->GetRect(), c.out) << c.name;
        // Two moves and a release still make a single undo step.
        EXPECT_EQ(f.c().History().Count(), 1) << c.name;
    }
    // Without Shift the handle follows the mouse as it always did.
    Page f;
    CPageObject* obj = f.AddLine(ID_LINE_RECT, RECT{150, 50, 250, 250});
    f.Select(obj);
    f.c().OnLButtonDown(0, POINT{247, 247});
    f.c().OnMouseMove(0, POINT{347, 257});
    f.c().OnLButtonUp(0, POINT{347, 257});
    // The corner moves by the mouse's distance (100, 10) from the press, so the 3 units between
    // press point and corner are kept.
    EXPECT_EQ(obj->GetRect(), (RECT{150, 50, 350, 260}));
}

TEST(LineColors, TheLineToolsColoursGoToNewDrawingsAndTheProfile)
{
    Page f;
    f.c().SetTool(ID_TOOL_LINE);
    f.c().SetDrawShape(ID_LINE_RECT_FILLED);
    ASSERT_TRUE(f.c().CanChooseLineColor(ID_LINE_COLOR));
    ASSERT_TRUE(f.c().CanChooseLineColor(ID_LINE_FILL_COLOR));
    f.prompts.answer = RGB(255, 0, 0);
    f.c().ChooseLineColor(ID_LINE_COLOR);
    f.prompts.answer = RGB(0, 255, 0);
    f.c().ChooseLineColor(ID_LINE_FILL_COLOR);
    EXPECT_EQ(f.prompts.titles, (QStringList{QString::fromUtf8("線の色"), QString::fromUtf8("塗りの色")}));
    EXPECT_FALSE(f.c().IsUndoAvailable());  // no drawing changed
    f.c().OnLButtonDown(0, POINT{100, 100});
    f.c().OnMouseMove(0, POINT{200, 150});
    f.c().OnLButtonUp(0, POINT{200, 150});
    // A finished drawing is left selected, which is how the test gets hold of it.
    const CPageObject* drawn = f.c().FindSelected(OBJTYPE_LINE);
    ASSERT_TRUE(drawn);
    // Drawings keep their line colour in the record's text colour field.
    EXPECT_EQ(drawn->Record().m_crTextColor, RGB(255, 0, 0));
    EXPECT_EQ(drawn->Record().m_crFillColor, RGB(0, 255, 0));
    // An outline shape keeps no fill colour.
    f.c().SetTool(ID_TOOL_LINE);
    f.c().SetDrawShape(ID_LINE_ELLIPSE);
    f.c().OnLButtonDown(0, POINT{300, 300});
    f.c().OnLButtonUp(0, POINT{400, 350});
    const CPageObject* outline = f.c().FindSelected(OBJTYPE_LINE);
    // Guards against finding the first drawing again, which would make the colour checks below
    // meaningless.
    ASSERT_TRUE(outline && outline != drawn);
    EXPECT_EQ(outline->GetLineColor(), RGB(255, 0, 0));
    EXPECT_EQ(outline->GetFillColor(), 0u);
    // The next canvas starts with them.
    CPageCanvas next;
    EXPECT_EQ(next.GetDrawLineColor(), RGB(255, 0, 0));
    EXPECT_EQ(next.GetDrawFillColor(), RGB(0, 255, 0));
}

TEST(LineColors, SelectedDrawingsTakeTheColourInOneStep)
{
    Page f;
    CPageObject* filled = f.AddLine(ID_LINE_RECT_FILLED, RECT{10, 10, 100, 100});
    CPageObject* line = f.AddLine(ID_LINE_STRAIGHT, RECT{200, 10, 300, 100});
    CPageObject* text = f.Add(OBJTYPE_TEXT, RECT{10, 200, 100, 250});
    filled->SetLineColors(RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_FALSE(f.c().CanChooseLineColor(ID_LINE_COLOR));  // nothing selected, not the line tool
    f.Select(line);
    f.Select(text);
    EXPECT_TRUE(f.c().CanChooseLineColor(ID_LINE_COLOR));
    EXPECT_FALSE(f.c().CanChooseLineColor(ID_LINE_FILL_COLOR));  // no filled shape selected
    f.Select(filled);
    f.prompts.answer = RGB(0, 0, 255);
    f.c().ChooseLineColor(ID_LINE_COLOR);
    // The filled rectangle was selected last but added first; stacking order, not selection order,
    // decides which colour is offered.
    EXPECT_EQ(f.prompts.offered.back(), RGB(1, 2, 3));  // the backmost drawing's colour
    EXPECT_EQ(filled->GetLineColor(), RGB(0, 0, 255));
    EXPECT_EQ(filled->GetFillColor(), RGB(4, 5, 6));
    EXPECT_EQ(line->GetLineColor(), RGB(0, 0, 255));
    // Line colour and text colour share one record field, so the command has to pass over texts
    // explicitly.
    EXPECT_EQ(text->Record().m_crTextColor, 0u);
    // The answer is still blue from before. Only the filled rectangle takes it; the straight line
    // keeps a fill colour of 0.
    f.c().ChooseLineColor(ID_LINE_FILL_COLOR);
    EXPECT_EQ(filled->GetFillColor(), RGB(0, 0, 255));
    EXPECT_EQ(line->GetFillColor(), 0u);
    EXPECT_EQ(f.c().History().Count(), 2);
    EXPECT_EQ(f.c().History().UndoText(), QString::fromUtf8("塗りの色"));
    // Cancelled, nothing changes; the new drawings' colours neither, without the line tool.
    f.prompts.answer.reset();
    f.c().ChooseLineColor(ID_LINE_COLOR);
    EXPECT_EQ(f.c().History().Count(), 2);
    // Colours given to selected drawings do not become the defaults for new ones.
    EXPECT_EQ(f.c().GetDrawLineColor(), 0u);
    // Takes back the fill colour first, then the line colour, for all drawings of each step at
    // once.
    f.c().Undo();
    f.c().Undo();
    EXPECT_EQ(filled->GetLineColor(), RGB(1, 2, 3));
    EXPECT_EQ(line->GetLineColor(), 0u);
}
