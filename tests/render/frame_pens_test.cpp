// The frame pen table, the grid, snapping and the display options.
#include <gtest/gtest.h>

#include <climits>

#include "document/book_change.h"
#include "document/kivelon_doc.h"
#include "fakes.h"
#include "fixture.h"
#include "platform/profile.h"
#include "render/page_renderer.h"

namespace {
// The colour in which the grid's default pen appears in the image; the line counts below look for
// exactly this value.
constexpr QRgb kGrey = qRgb(0xC0, 0xC0, 0xC0);
}

TEST(FramePens, DefaultsAndProfileValues)
{
    ResetProfile();
    CPageCanvas canvas;
    canvas.LoadFramePens();
    for (int n = 0; n < FRAME_PEN_COUNT; ++n) {
        const FramePenSetting& p = canvas.FramePens().Pen(n);
        EXPECT_EQ(p.style, kFramePenDefaults[n].style) << n;
        EXPECT_EQ(p.width, 1) << n;
        EXPECT_EQ(p.color, kFramePenDefaults[n].color) << n;
    }
    // A COLORREF keeps red in its lowest byte, so 0xFF0000 is blue here and the 0x0000FF stored
    // for Pen0 below is red.
    EXPECT_EQ(canvas.FramePens().Pen(PEN_SELECTION).color, 0xFF0000u);  // blue
    EXPECT_EQ(canvas.FramePens().Pen(PEN_GRID).style, PS_DOT);
    EXPECT_EQ(canvas.FramePens().BackgroundColor(), 0xFFFFFFu);

    // The handles follow Pen0's colour, the background Pen5's.
    WriteProfileInt("Settings", "Pen0 Color", 0x0000FF);
    WriteProfileInt("Settings", "Pen5 Color", 0x336699);
    WriteProfileInt("Settings", "Pen1 Style", PS_DASHDOT);
    WriteProfileInt("Settings", "Pen1 Width", 3);
    // Pen4 is the pen that DrawGrid selects, so its missing handle shows in the grid drawn further
    // down.
    WriteProfileInt("Settings", "Pen4 Style", 12);  // refused: the pen gets no handle
    canvas.LoadFramePens();
    EXPECT_EQ(canvas.FramePens().Pen(PEN_SELECTION).color, 0x0000FFu);
    EXPECT_EQ(canvas.FramePens().BackgroundColor(), 0x336699u);
    EXPECT_EQ(canvas.FramePens().Pen(PEN_FRAME).style, PS_DASHDOT);
    EXPECT_EQ(canvas.FramePens().Pen(PEN_FRAME).width, 3);
    CPageRenderer renderer(canvas, CRenderOptions::ForScreen(canvas));

    // Drawing with a pen without a handle keeps the pen that was selected.
    ImageDC img(800, 1100);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    img->SelectObject(&red);
    renderer.DrawGrid(img.dc.get(), 0);
    // The solid red line at x = 0 runs from y = 0 to 1059, which gives 1060 pixels; a dotted pen
    // would leave gaps. The last 40 rows of the image lie below the grid.
    EXPECT_EQ(CountPixels(img.Done(), QRect(0, 0, 1, 1100), qRgb(255, 0, 0)), 1060);

    // The background fill takes Pen5's colour, the handles Pen0's.
    ImageDC bg(50, 50);
    renderer.FillBackground(bg.dc.get(), RECT{10, 10, 30, 40});
    // The right and bottom edges are exclusive: (30 - 10) * (40 - 10) = 600 pixels.
    EXPECT_EQ(CountPixels(bg.Done(), bg.image.rect(), Rgb(0x336699)), 600);
    CPageObject* selected = AddLine(canvas, RECT{100, 100, 200, 150}, ID_LINE_FREEHAND);
    selected->SetSelected(TRUE);
    ImageDC marks(300, 300);
    CPageRenderer(canvas, CRenderOptions::ForScreen(canvas)).DrawSelectionMarks(marks.dc.get(), 0);
    // The handle at the object's top left corner fills 6 by 6 pixels, all in Pen0's new colour.
    EXPECT_EQ(CountPixels(marks.Done(), QRect(100, 100, 6, 6), Rgb(0x0000FF)), 36);
    ResetProfile();
}

TEST(FramePens, GridHas38VerticalAnd53HorizontalDottedLines)
{
    ResetProfile();
    CPageCanvas canvas;
    canvas.LoadFramePens();
    ImageDC img(800, 1100);
    CPageRenderer(canvas, CRenderOptions::ForScreen(canvas)).DrawGrid(img.dc.get(), 0);
    QImage& out = img.Done();
    std::vector<int> columns, rows;
    // A dotted line colours about 530 of its 1060 pixels, while a column between two lines meets
    // at most the 53 horizontal ones, so a threshold of 200 tells them apart.
    for (int x = 0; x < out.width(); ++x)
        if (CountPixels(out, QRect(x, 0, 1, out.height()), kGrey) > 200)
            columns.push_back(x);
    // The same for rows: about 380 of 760 pixels on a line, at most 38 crossings between lines.
    for (int y = 0; y < out.height(); ++y)
        if (CountPixels(out, QRect(0, y, out.width(), 1), kGrey) > 200)
            rows.push_back(y);
    ASSERT_EQ(columns.size(), 38u);
    // Has to stop the test on failure, because back() on an empty vector is undefined.
    ASSERT_EQ(rows.size(), 53u);
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(columns[i], int(i) * 20);
    EXPECT_EQ(rows.back(), 1040);
    // Nothing at or beyond x = 760 and y = 1060.
    EXPECT_EQ(CountPixels(out, QRect(760, 0, 40, 1100), kGrey), 0);
    EXPECT_EQ(CountPixels(out, QRect(0, 1060, 800, 40), kGrey), 0);
    // The pattern is three pixels on, three off, counted from y = 0. Starting at y = 1 drops the
    // first dot, which leaves two pixels before the first gap.
    EXPECT_EQ(Column(out, 20, 1, 13), "##...###...#");
    EXPECT_EQ(Row(out, 40, 0, 12), "###...###...");

    // Offset mode 1 moves the lines by the view's scroll position.
    CRenderOptions options = CRenderOptions::ForScreen(canvas);
    // Scrolling is subtracted: the vertical line at 20 moves to 20 - 5 = 15, the horizontal one at
    // 40 to 40 - 7 = 33.
    options.m_ptScroll = POINT{5, 7};
    ImageDC scrolled(800, 1100);
    CPageRenderer(canvas, options).DrawGrid(scrolled.dc.get(), 1);
    QImage& moved = scrolled.Done();
    EXPECT_GT(CountPixels(moved, QRect(15, 300, 1, 200), kGrey), 80);
    // Only crossings with the horizontal lines are left here, ten in 200 rows.
    EXPECT_LT(CountPixels(moved, QRect(20, 300, 1, 200), kGrey), 20);
    EXPECT_GT(CountPixels(moved, QRect(300, 33, 100, 1), kGrey), 40);
    EXPECT_LT(CountPixels(moved, QRect(300, 40, 100, 1), kGrey), 10);
}

TEST(FramePens, SnapRectToGridRoundsEachCoordinate)
{
    struct Case {
        RECT in, out;
    };
    // The step is 20 and only a remainder above 10 rounds up: 30 gives 20, 31 gives 40. Negative
    // remainders are just cut off, so -31 gives -20. INT_MAX leaves a remainder of 7 and INT_MIN
    // one of -8, so neither result overflows.
    const Case cases[] = {
        {{30, 30, 50, 50}, {20, 20, 40, 40}},     // a remainder of 10 rounds down
        {{31, 29, 51, 49}, {40, 20, 60, 40}},
        {{5, 5, 9, 9}, {0, 0, 0, 0}},             // a narrow rectangle may vanish
        {{13, 27, 95, 111}, {20, 20, 100, 120}},
        {{50, 50, 70, 70}, {40, 40, 60, 60}},
        {{-15, -25, -10, -31}, {0, -20, 0, -20}},  // negative values toward zero
        {{INT_MAX, INT_MIN, 0, 20}, {INT_MAX - 7, INT_MIN + 8, 0, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPageCanvas::SnapRectToGrid(c.in), c.out) << c.in.left << "," << c.in.top;
}

TEST(FramePens, DisplayOptionsWriteTheProfileAndSnapTheCurrentPage)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& canvas = *doc.GetCanvas();
    int repaints = 0;
    // A bool adds 0 or 1, so only changes that concern the whole page are counted.
    QObject::connect(&doc, &CKivelonDoc::bookChanged, [&](const CBookChange& c) { repaints += c.wholePage; });
    CPageObject* a = AddLine(canvas, RECT{13, 27, 95, 111}, ID_LINE_RECT);
    CPageObject* b = AddLine(canvas, RECT{41, 41, 59, 59}, ID_LINE_RECT);
    // The last argument puts this object on page 2, out of reach of a snap that covers the current
    // page only.
    CPageObject* other = AddLine(canvas, RECT{13, 27, 95, 111}, ID_LINE_RECT, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, 2);
    canvas.SetPageCount(2);
    doc.SetModifiedFlag(FALSE);

    canvas.SelectObject(b, true);
    canvas.SnapSelection();
    EXPECT_EQ(a->GetRect(), (RECT{13, 27, 95, 111}));
    EXPECT_EQ(b->GetRect(), (RECT{40, 40, 60, 60}));
    canvas.Undo();
    // Makes the present state the unmodified one, to which the Undo after the grid toggles must
    // return.
    doc.SetModifiedFlag(FALSE);

    // Turning the option on snaps every object of the current page at once, including a, which was
    // not selected before.
    canvas.ToggleGridPut();
    EXPECT_TRUE(canvas.GetGridPut());
    EXPECT_EQ(GetProfileInt("Settings", "Grid Put", -1), 1);
    EXPECT_EQ(a->GetRect(), (RECT{20, 20, 100, 120}));
    // Turning it off stores the value but moves nothing back, and it adds no undo step: the single
    // Undo below still reverts the snap.
    canvas.ToggleGridPut();
    EXPECT_FALSE(canvas.GetGridPut());
    EXPECT_EQ(GetProfileInt("Settings", "Grid Put", -1), 0);
    EXPECT_EQ(a->GetRect(), (RECT{20, 20, 100, 120}));
    EXPECT_EQ(other->GetRect(), (RECT{13, 27, 95, 111}));
    EXPECT_EQ(a->GetType(), OBJTYPE_LINE);
    // The snapping is a step: Undo puts the objects back where they were.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(canvas.History().UndoText(), QString::fromUtf8("ｸﾞﾘｯﾄﾞへ配置"));
    canvas.Undo();
    EXPECT_EQ(a->GetRect(), (RECT{13, 27, 95, 111}));
    EXPECT_EQ(b->GetRect(), (RECT{41, 41, 59, 59}));
    EXPECT_FALSE(doc.IsModified());

    // The steps above may have been counted too; from here each of the two toggles must add one
    // repaint.
    repaints = 0;
    canvas.ToggleGridView();
    canvas.ToggleFrameView();
    EXPECT_EQ(GetProfileInt("Settings", "View Grid", -1), 1);
    EXPECT_EQ(GetProfileInt("Settings", "View Rect", -1), 0);
    EXPECT_EQ(repaints, 2);

    // A new canvas starts from built-in values, grid hidden and frames shown, and takes the stored
    // ones only when LoadDisplayOptions runs.
    CPageCanvas fresh;
    EXPECT_FALSE(fresh.GetGridView());
    EXPECT_TRUE(fresh.GetFrameView());
    fresh.LoadDisplayOptions();
    EXPECT_TRUE(fresh.GetGridView());
    EXPECT_FALSE(fresh.GetFrameView());
    EXPECT_FALSE(fresh.GetGridPut());
    ResetProfile();
}
