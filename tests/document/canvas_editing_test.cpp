// Hit testing, selection, drag limits and the commands on whole objects.
#include <gtest/gtest.h>

#include "document/canvas_tool.h"
#include "document/canvas_view.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "support/test_env.h"

namespace {

// Scrolls as it is asked and tells the canvas what it shows then, as the view does.
class ScrollView : public ICanvasView {
public:
    // Moves the shown area by the full step and reports it back at once. The canvas reads its
    // visible area from what it was last told, so leaving out the report would make AutoScroll
    // seem to do nothing.
    void ScrollBy(QPoint step) override
    {
        shown.translate(step);
        canvas->SetVisibleArea(shown);
    }
    CPageCanvas* canvas = nullptr;
    // Smaller than the page of 760 by 1060, so there is room to scroll in both directions.
    QRect shown{0, 0, 400, 300};
};

// A new document of one page, with canvas and view knowing each other. The view needs its canvas
// pointer before the first ScrollBy, which uses it unchecked.
struct Page {
    Page()
    {
        ResetProfile();
        doc.OnNewDocument();
        c().SetView(&view);
        view.canvas = &c();
        c().SetVisibleArea(view.shown);
    }
    CPageCanvas& c() { return *doc.GetCanvas(); }
    // Adds an object in front of those already on the current page: its drawing position is the
    // present length of the page list, so the first gets 0 and the next 1. The list must be
    // rebuilt each time, or the next object would get the same position. The canvas owns the
    // object; the pointer returned is only for looking at it.
    CPageObject* Add(const RECT& r, int type = OBJTYPE_LINE)
    {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(type, r);
        obj->SetPage(c().GetCurPage());
        obj->SetZOrder(c().GetPageListCount());
        CPageObject* p = c().AddObject(std::move(obj));
        c().RebuildPageList();
        return p;
    }
    void Select(const CPageObject* obj) { c().SelectObject(obj, true); }
    // Rectangles of the current page from back to front. The page list holds indexes into the
    // canvas's objects, not the objects themselves.
    std::vector<RECT> Rects()
    {
        std::vector<RECT> v;
        for (int index : c().PageList())
            v.push_back(c().GetObject(index)->GetRect());
        return v;
    }
    CKivelonDoc doc;
    ScrollView view;
};

}  // namespace

TEST(HitTest, HandleSquaresInOrderFrontToBack)
{
    Page f;
    CPageObject* back = f.Add(RECT{100, 100, 200, 160});
    CPageObject* front = f.Add(RECT{150, 100, 250, 160});
    // Only the back object is selected, so the rows with TRUE must pass over the front one even
    // where it covers the point.
    f.Select(back);
    struct Case {
        POINT p;
        BOOL selectedOnly;
        int handle;
        CPageObject* grab;
    };
    // Handles 1 to 4 are the corners top left, bottom left, top right and bottom right; 5 to 8 are
    // the middles of the top, bottom, left and right edges. The squares lie within the rectangle
    // and are 6 units wide: handle 1 covers 100 to 105, so 106 misses. The middle of the top edge
    // is 150, and its square starts at 147.
    const Case cases[] = {
        {{100, 100}, TRUE, 1, back},  {{105, 105}, TRUE, 1, back},  {{106, 105}, TRUE, 0, nullptr},
        {{100, 159}, TRUE, 2, back},  {{199, 100}, TRUE, 3, back},  {{199, 159}, TRUE, 4, back},
        {{147, 100}, TRUE, 5, back},  {{152, 155}, TRUE, 6, back},  {{101, 127}, TRUE, 7, back},
        {{196, 132}, TRUE, 8, back},  {{200, 100}, TRUE, 0, nullptr},  // the right edge is outside
        {{130, 130}, TRUE, 0, nullptr},  // well inside: no handle
        // Every object, the front one first: its handle 1 lies over the back one's.
        {{150, 100}, FALSE, 1, front},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.c().HitTestHandle(c.p, c.selectedOnly), c.handle) << c.p.x << "," << c.p.y;
        // The hit test also leaves the object it caught in the cursor tool, and null after a miss,
        // so an earlier catch does not linger.
        EXPECT_EQ(f.c().Tools().m_cursor.m_pGrabObject, c.grab) << c.p.x << "," << c.p.y;
    }
}

TEST(HitTest, ClicksSelectAsShiftAndCtrlSay)
{
    Page f;
    CPageObject* a = f.Add(RECT{10, 10, 100, 100});
    CPageObject* b = f.Add(RECT{50, 50, 150, 150});
    CPageObject* level = f.Add(RECT{300, 300, 400, 300});  // zero height
    // The topmost of two overlapping objects alone.
    EXPECT_TRUE(f.c().SelectAt(0, POINT{60, 60}));
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    // A plain click on a selected object keeps the selection.
    EXPECT_TRUE(f.c().SelectAt(0, POINT{140, 140}));
    EXPECT_EQ(f.c().GetSelCount(), 1);
    // Ctrl adds; Shift on a selected object removes it.
    EXPECT_TRUE(f.c().SelectAt(MK_CONTROL, POINT{20, 20}));
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 2);
    EXPECT_TRUE(f.c().SelectAt(MK_SHIFT, POINT{140, 140}));
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 1);
    // A level line is caught 2 units above or below, not 3.
    EXPECT_TRUE(f.c().SelectAt(0, POINT{350, 298}));
    EXPECT_TRUE(level->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(f.c().SelectAt(0, POINT{350, 303}));
    // A plain click on empty page area deselects everything.
    EXPECT_EQ(f.c().GetSelCount(), 0);
    EXPECT_FALSE(level->IsSelected());
}

TEST(HitTest, BandsCatchObjectsLyingWhollyInside)
{
    Page f;
    CPageObject* inside = f.Add(RECT{20, 20, 60, 60});
    CPageObject* edge = f.Add(RECT{70, 20, 100, 60});  // right edge on the band's edge
    CPageObject* across = f.Add(RECT{90, 90, 200, 200});
    // The right edge of a band is outside it, as with handles: an object ending at 100 is not
    // wholly inside a band ending at 100. One that merely starts in the band is left out too.
    EXPECT_TRUE(f.c().SelectInRect(RECT{10, 10, 100, 100}));
    EXPECT_TRUE(inside->IsSelected());
    EXPECT_FALSE(edge->IsSelected());
    EXPECT_FALSE(across->IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 1);
    EXPECT_EQ(f.c().SelectionBounds(), (RECT{20, 20, 60, 60}));
    // A band that catches nothing also clears the former selection, and the bounds then turn to -1
    // on each side.
    EXPECT_FALSE(f.c().SelectInRect(RECT{500, 500, 600, 600}));
    EXPECT_EQ(f.c().SelectionBounds(), (RECT{-1, -1, -1, -1}));
}

TEST(HitTest, SnappedHitRectanglesWithGridPut)
{
    Page f;
    CPageObject* obj = f.Add(RECT{13, 27, 95, 111});
    f.c().SetGridPut(TRUE);
    // Each side goes to the nearest multiple of 20: 13 and 27 both become 20, 95 becomes 100 and
    // 111 becomes 120.
    EXPECT_EQ(f.c().HitRect(*obj, FALSE), (RECT{20, 20, 100, 120}));
    // 98 is beyond the object's own right edge at 95 but within the snapped one at 100, so the hit
    // test must use the snapped rectangle. The miss below lies left of the snapped edge at 20.
    EXPECT_TRUE(f.c().SelectAt(0, POINT{98, 50}));
    f.c().DeselectAll();
    EXPECT_FALSE(f.c().SelectAt(0, POINT{15, 25}));
}

TEST(HitTest, MovesStopBeforeTheEdgesAndFollowOnlyOverTheSelection)
{
    struct Case {
        RECT bounds;
        POINT last;
        LONG dx, dy;
        POINT result;
    };
    // The page is 760 by 1060. A step that would leave it is dropped for that axis and not
    // shortened: 755 + 6 is past 760, so dx becomes 0 while dy stays 3. A mouse outside the bounds
    // stops both axes, as in the last row, where only x is outside.
    const Case cases[] = {
        {{10, 10, 100, 100}, {50, 50}, 5, 7, {5, 7}},
        {{10, 10, 100, 100}, {50, 50}, -11, 0, {0, 0}},     // would cross the left edge: dropped whole
        {{10, 10, 100, 100}, {50, 50}, -10, -10, {-10, -10}},
        {{700, 10, 755, 100}, {720, 50}, 6, 3, {0, 3}},      // the right edge
        {{10, 1000, 100, 1060}, {50, 1050}, 0, 1, {0, 0}},  // the bottom edge
        {{10, 10, 100, 100}, {150, 50}, 5, 5, {0, 0}},       // the mouse ran ahead
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPageCanvas::ClampMove(c.bounds, c.last, c.dx, c.dy), c.result)
            << c.bounds.left << " " << c.last.x << " " << c.dx;
}

TEST(HitTest, ResizingKeepsEdgesOnTheirSides)
{
    struct Case {
        int handle;
        RECT in;
        LONG dx, dy;
        RECT out;
    };
    // A side that would meet the opposite one stays where it was: with handle 4, 20 - 9 gives 11,
    // but 20 - 10 would leave no width and is dropped. Handles 2 and 3 may go below 0 here;
    // keeping to the page is the work of ClampResize.
    const Case cases[] = {
        {4, {10, 10, 20, 20}, -9, -9, {10, 10, 11, 11}},   // at least 1 wide and high
        {4, {10, 10, 20, 20}, -10, -10, {10, 10, 20, 20}},
        {1, {10, 10, 20, 20}, -10, -5, {10, 5, 20, 20}},   // handle 1 keeps above 0
        {1, {10, 10, 20, 20}, -9, 9, {1, 19, 20, 20}},
        {2, {10, 10, 20, 20}, -15, 5, {-5, 10, 20, 25}},
        {3, {10, 10, 20, 20}, 5, -15, {10, -5, 25, 20}},
        {5, {10, 10, 20, 20}, 7, -3, {10, 7, 20, 20}},
        {6, {10, 10, 20, 20}, 7, 3, {10, 10, 20, 23}},
        {7, {10, 10, 20, 20}, 3, 7, {13, 10, 20, 20}},
        {8, {10, 10, 20, 20}, 3, 7, {10, 10, 23, 20}},
    };
    for (const Case& c : cases) {
        RECT r = c.in;
        CPageCanvas::ResizeByHandle(c.handle, r, c.dx, c.dy);
        EXPECT_EQ(r, c.out) << "handle " << c.handle << " by " << c.dx << "," << c.dy;
    }
}

TEST(HitTest, ResizeLimitsReadTheCaughtObject)
{
    Page f;
    CPageObject* obj = f.Add(RECT{100, 100, 700, 1000});
    f.Select(obj);
    // This call has to come first. It records the caught object, which ClampResize reads.
    ASSERT_EQ(f.c().HitTestHandle(POINT{699, 999}, TRUE), 4);
    const RECT bounds = f.c().SelectionBounds();
    EXPECT_EQ(f.c().ClampResize(4, bounds, POINT{690, 990}, 50, 50), (POINT{50, 50}));
    EXPECT_EQ(f.c().ClampResize(4, bounds, POINT{690, 990}, 70, 70), (POINT{0, 0}));   // past 760 and 1060
    EXPECT_EQ(f.c().ClampResize(4, bounds, POINT{710, 1010}, -5, -5), (POINT{0, 0}));  // the mouse is outside
    // An edge handle passes on only its own axis: handle 5 drops the 9 sideways and keeps the 20
    // upwards. Handle 7 would reach 100 - 101 = -1, so nothing is left of that step.
    EXPECT_EQ(f.c().ClampResize(5, bounds, POINT{400, 105}, 9, -20), (POINT{0, -20}));
    EXPECT_EQ(f.c().ClampResize(7, bounds, POINT{105, 500}, -101, 9), (POINT{0, 0}));
}

TEST(HitTest, AutoScrollStepsTowardTheMouse)
{
    Page f;
    f.view.shown.moveTopLeft(QPoint(100, 100));
    // The area was moved without ScrollBy, so the canvas must be told here.
    f.c().SetVisibleArea(f.view.shown);
    f.c().AutoScroll(POINT{150, 150});  // inside: nothing
    EXPECT_EQ(f.c().VisibleArea().topLeft(), QPoint(100, 100));
    // The window spans 100 to 500 across and 100 to 400 down. The point is beyond its left and
    // bottom edges, so each axis moves one step of 10, however far out the mouse is.
    f.c().AutoScroll(POINT{90, 450});   // left of and below the window
    EXPECT_EQ(f.c().VisibleArea().topLeft(), QPoint(90, 110));
    f.view.shown.setSize(QSize(760, 1060));  // the whole page shows: no step right or down
    f.c().SetVisibleArea(f.view.shown);
    f.c().AutoScroll(POINT{90 + 800, 110 + 1100});
    EXPECT_EQ(f.c().VisibleArea().topLeft(), QPoint(90, 110));
}

TEST(ObjectCommands, DeleteKeepsTheRestInOrderAndUndoBringsAllBack)
{
    Page f;
    std::vector<CPageObject*> objs;
    for (int i = 0; i < 5; ++i)
        objs.push_back(f.Add(RECT{10 * i, 0, 10 * i + 5, 5}));
    f.Select(objs[1]);
    f.Select(objs[3]);
    f.doc.SetModifiedFlag(FALSE);
    f.c().DeleteSelected();
    EXPECT_EQ(f.Rects(), (std::vector<RECT>{{0, 0, 5, 5}, {20, 0, 25, 5}, {40, 0, 45, 5}}));
    // The drawing positions close up to 0, 1, 2 after the deletion; gaps would make the page list
    // leave objects out.
    for (int pos = 0; pos < 3; ++pos)
        EXPECT_EQ(f.c().PageListObject(pos)->GetZOrder(), pos);
    EXPECT_EQ(f.c().GetSelCount(), 0);
    EXPECT_TRUE(f.doc.IsModified());
    ASSERT_TRUE(f.c().IsUndoAvailable());
    f.c().Undo();
    EXPECT_EQ(f.c().GetPageListCount(), 5);
    // Undo restores the selection with the objects, at their old positions 1 and 3.
    EXPECT_TRUE(f.c().PageListObject(1)->IsSelected());
    EXPECT_TRUE(f.c().PageListObject(3)->IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 2);
    EXPECT_FALSE(f.c().IsUndoAvailable());
    // The flag was cleared just before the deletion, so undoing that single step returns to the
    // unmodified state.
    EXPECT_FALSE(f.doc.IsModified());
}

TEST(ObjectCommands, StackingMovesTheSelectedObjectAndDeselects)
{
    struct Case {
        void (CPageCanvas::*command)();
        int selected;
        std::vector<LONG> order;  // left edges, back to front
    };
    // Forward and backward trade places with one neighbour, while front and back pass over the
    // others and keep their order: moving 0 to the front gives 10, 20, 30, 0.
    const Case cases[] = {
        {&CPageCanvas::MoveForward, 1, {0, 20, 10, 30}},
        {&CPageCanvas::MoveForward, 3, {0, 10, 20, 30}},  // already frontmost: unchanged
        {&CPageCanvas::MoveBackward, 2, {0, 20, 10, 30}},
        {&CPageCanvas::MoveToFront, 0, {10, 20, 30, 0}},
        {&CPageCanvas::MoveToBack, 3, {30, 0, 10, 20}},
        {&CPageCanvas::MoveToBack, 0, {0, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        // A new page for each row, so that order, selection and undo steps start afresh.
        Page f;
        std::vector<CPageObject*> objs;
        for (int i = 0; i < 4; ++i)
            objs.push_back(f.Add(RECT{10 * i, 0, 10 * i + 5, 5}));
        f.Select(objs[std::size_t(c.selected)]);
        (f.c().*c.command)();
        std::vector<LONG> order;
        for (const RECT& r : f.Rects())
            order.push_back(r.left);
        EXPECT_EQ(order, c.order) << c.selected;
        EXPECT_EQ(f.c().GetSelCount(), 0);
        // An object already at that end moves nothing: no step.
        EXPECT_EQ(f.c().IsUndoAvailable(), order != (std::vector<LONG>{0, 10, 20, 30}));
    }
}

TEST(ObjectCommands, AlignmentAndTransparency)
{
    Page f;
    CPageObject* text = f.Add(RECT{5, 0, 106, 10}, OBJTYPE_TEXT);  // 101 wide
    CPageObject* bitmap = f.Add(RECT{0, 20, 50, 40}, OBJTYPE_BITMAP);
    CPageObject* line = f.Add(RECT{0, 50, 50, 60}, OBJTYPE_LINE);
    for (CPageObject* o : {text, bitmap, line})
        f.Select(o);
    f.c().AlignSelected(ID_OBJECT_ALIGN_CENTER);
    // The middle of the page is at 380. An object 101 wide centred there would start at 329.5, and
    // the expected whole unit is 330.
    EXPECT_EQ(text->GetRect(), (RECT{330, 0, 431, 10}));
    f.c().AlignSelected(ID_OBJECT_ALIGN_RIGHT);
    EXPECT_EQ(bitmap->GetRect(), (RECT{710, 20, 760, 40}));
    f.c().AlignSelected(ID_OBJECT_ALIGN_LEFT);
    EXPECT_EQ(line->GetRect(), (RECT{0, 50, 50, 60}));
    EXPECT_FALSE(f.c().AnySelectedTransparent());
    // The line is selected too, but only the text and the bitmap take the setting.
    f.c().SetTransparency(TRUE);
    EXPECT_TRUE(text->GetTransparent());
    EXPECT_TRUE(bitmap->GetTransparent());
    EXPECT_FALSE(line->GetTransparent());
    EXPECT_TRUE(f.c().AnySelectedTransparent());
    // Each is a step of its own.
    EXPECT_EQ(f.c().History().Count(), 4);
    EXPECT_EQ(f.c().History().UndoText(), QString::fromUtf8("透かし"));
}
