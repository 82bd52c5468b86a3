// The thumbnail list: its geometry, scrolling rule, highlight and picking.

#include <gtest/gtest.h>

#include <QPainter>

#include "bmp_files.h"
#include "media/bmp_list_layout.h"
#include "media/bmp_list_pane.h"

namespace {

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBackground = 0xFF008080;

// count entries in /pics named 0.bmp, 1.bmp...; each picture a colour of its
// own; the names in noPicture have none.
CBmpListPane MakePane(int count, std::initializer_list<int> noPicture = {})
{
    CBmpListPane pane;
    QList<CBmpEntry> entries;
    for (int i = 0; i < count; ++i) {
        CBmpEntry e;
        e.m_strDir = QStringLiteral("/pics");
        e.m_strName = QStringLiteral("%1.bmp").arg(i);
        if (std::find(noPicture.begin(), noPicture.end(), i) == noPicture.end()) {
            e.m_thumb = QImage(bmplist::kPictureWidth, bmplist::kPictureHeight, QImage::Format_RGB32);
            e.m_thumb.fill(QColor::fromRgb(10 + i, 100, 50));
        }
        entries << e;
    }
    pane.Append(entries);
    return pane;
}

QRgb PictureColour(int i) { return qRgb(10 + i, 100, 50); }

struct Painted {
    QImage image;
    CBmpListPane::PaintResult result;
};

Painted Paint(CBmpListPane& pane, int p)
{
    Painted out{QImage(488, 378, QImage::Format_RGB32), {}};
    out.image.fill(kBackground);
    QPainter painter(&out.image);
    out.result = pane.Paint(painter, 0, p);
    return out;
}

// The centre of entry i's cell at scroll position 0.
POINT CellCentre(int i) { return {2 + (i % 4) * 120 + 58, 2 + (i / 4) * 125 + 60}; }

}  // namespace

// The last row can come to the top, never an empty view below it.
TEST(BmpListScroll, MaximumBringsTheLastRowToTheTop)
{
    const std::pair<int, int> cases[] = {{0, 0},    {3, 0},    {4, 0},    {5, 125},    {7, 125},
                                         {8, 125}, {12, 250}, {13, 375}, {2000, 62375}};
    for (auto [count, maximum] : cases)
        EXPECT_EQ(BmpListScrollMaximum(count), maximum) << count << " entries";
}

TEST(BmpListScroll, RequestsSnapToRowsAndStayInRange)
{
    struct Case {
        int code, pos, thumb, maximum, expected;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 130, 0, 375, 250},  // snapped 125, one row on
        {SB_LINEUP, 130, 0, 375, 0},      // snapped 125 is not above one row
        {SB_LINEUP, 260, 0, 375, 125},
        {SB_LINEDOWN, 250, 0, 375, 375},  // the last row: the maximum itself
        {SB_LINEDOWN, 0, 0, 125, 125},
        {SB_PAGEDOWN, 0, 0, 375, 375},
        {SB_PAGEDOWN, 0, 0, 1000, 375},
        {SB_PAGEDOWN, 700, 0, 1000, 1000},
        {SB_PAGEUP, 800, 0, 1000, 375},
        {SB_PAGEUP, 375, 0, 1000, 0},
        {SB_THUMBTRACK, 0, 333, 1000, 333},  // the thumb is not snapped
        {SB_THUMBPOSITION, 500, 42, 1000, 42},
        {SB_TOP, 700, 0, 1000, 0},
        {SB_BOTTOM, 0, 0, 1000, 1000},
        {SB_ENDSCROLL, 130, 0, 375, 130},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BmpListScrollTarget(c.code, c.pos, c.thumb, c.maximum), c.expected)
            << "code " << c.code << " from " << c.pos;
}

TEST(BmpListPane, PaintsTwelveCellsFourToARowWithPicturesInsideAWhiteMat)
{
    CBmpListPane pane = MakePane(14);
    Painted out = Paint(pane, 0);
    EXPECT_EQ(out.result.contentWidth, 480);
    EXPECT_EQ(out.result.scrollMaximum, 375);
    for (int i = 0; i < 12; ++i) {
        const RECT expected{2 + (i % 4) * 120, 2 + (i / 4) * 125, 118 + (i % 4) * 120, 122 + (i / 4) * 125};
        EXPECT_EQ(pane.Entry(i).m_rcCell, expected) << i;
        EXPECT_EQ(out.image.pixel(expected.left, expected.top), kWhite) << i;
        EXPECT_EQ(out.image.pixel(expected.left + 4, expected.top + 4), kWhite) << i;
        EXPECT_EQ(out.image.pixel(expected.left + 5, expected.top + 5), PictureColour(i)) << i;
        EXPECT_EQ(out.image.pixel(expected.right - 6, expected.bottom - 6), PictureColour(i)) << i;
        EXPECT_EQ(out.image.pixel(expected.right - 5, expected.bottom - 5), kWhite) << i;
    }
    // Only three rows are drawn; the rest keeps no cell.
    EXPECT_EQ(pane.Entry(12).m_rcCell, RECT{});
    EXPECT_EQ(out.image.pixel(60, 2 + 3 * 125 - 1), kBackground);
}

TEST(BmpListPane, ScrollPositionPicksTheFirstRowAndShiftsByTheRest)
{
    CBmpListPane pane = MakePane(20);
    Paint(pane, 130);
    EXPECT_EQ(pane.Entry(4).m_rcCell, (RECT{2, -3, 118, 117}));
    EXPECT_EQ(pane.Entry(15).m_rcCell, (RECT{362, 247, 478, 367}));
    EXPECT_EQ(pane.Entry(16).m_rcCell, RECT{});
}

// Eight entries scroll as far as their second row, which then shows at the top.
TEST(BmpListPane, LastPositionShowsTheLastRow)
{
    CBmpListPane pane = MakePane(8);
    Painted out = Paint(pane, 125);
    EXPECT_EQ(out.result.scrollMaximum, 125);
    EXPECT_EQ(pane.Entry(4).m_rcCell, (RECT{2, 2, 118, 122}));
    EXPECT_EQ(out.image.pixel(60, 60), PictureColour(4));
    EXPECT_EQ(out.image.pixel(60, 60 + 125), kBackground);
}

TEST(BmpListPane, HighlightedCellIsABlueMatWithABevel)
{
    CBmpListPane pane = MakePane(2);
    Paint(pane, 0);
    ASSERT_TRUE(pane.Select(CellCentre(1), 0));
    Painted out = Paint(pane, 0);
    const RECT c = pane.Entry(1).m_rcCell;
    EXPECT_EQ(out.image.pixel(c.left, c.top), qRgb(128, 128, 128));
    EXPECT_EQ(out.image.pixel(c.left + 1, c.top + 1), kWhite);
    EXPECT_EQ(out.image.pixel(c.right, c.bottom), qRgb(0, 0, 0));
    EXPECT_EQ(out.image.pixel(c.right - 1, c.bottom - 1), qRgb(192, 192, 192));
    EXPECT_EQ(out.image.pixel(c.left + 3, c.top + 3), kBlue);
    EXPECT_EQ(out.image.pixel(c.left + 5, c.top + 5), PictureColour(1));
    EXPECT_EQ(out.image.pixel(pane.Entry(0).m_rcCell.left + 3, 5), kWhite);
}

TEST(BmpListPane, ClickHighlightsOneVisibleCellAndOffViewHighlightsStay)
{
    CBmpListPane pane = MakePane(20);
    Paint(pane, 0);
    pane.Select(CellCentre(0), 0);
    pane.Select(CellCentre(2), 0);
    EXPECT_EQ(pane.Entry(0).m_nSelected, 0);
    EXPECT_EQ(pane.Entry(2).m_nSelected, 1);

    // Entry 2 scrolls out of view and keeps its highlight.
    Paint(pane, 125);
    const POINT entry5{CellCentre(5).x, CellCentre(5).y - 125};
    EXPECT_TRUE(pane.Select(entry5, 125));
    EXPECT_EQ(pane.Entry(2).m_nSelected, 1);
    EXPECT_EQ(pane.Entry(5).m_nSelected, 1);
    Painted back = Paint(pane, 0);
    EXPECT_EQ(back.image.pixel(pane.Entry(2).m_rcCell.left + 3, pane.Entry(2).m_rcCell.top + 3), kBlue);
    EXPECT_EQ(back.image.pixel(pane.Entry(5).m_rcCell.left + 3, pane.Entry(5).m_rcCell.top + 3), kBlue);

    // A click between cells clears the visible highlights.
    EXPECT_TRUE(pane.Select({120, 60}, 0));
    EXPECT_EQ(pane.Entry(2).m_nSelected, 0);
    EXPECT_EQ(pane.Entry(5).m_nSelected, 0);
}

TEST(BmpListPane, DoubleClickPicksTheCellUnderThePointOnly)
{
    CBmpListPane pane = MakePane(5, {3});
    Paint(pane, 0);
    pane.Select(CellCentre(0), 0);
    struct Case {
        POINT point;
        bool picked;
        QString path;
    };
    const Case cases[] = {
        {{119, 60}, false, {}},                      // between two cells
        {{60, 1}, false, {}},                        // above the first row
        {CellCentre(5), false, {}},                  // where a sixth cell would be
        {{60, 2 + 125 + 125}, false, {}},            // below the last row
        {CellCentre(3), false, {}},                  // a file without a picture
        {CellCentre(2), true, "/pics/2.bmp"},        // not the highlighted one
        {{117, 121}, true, "/pics/0.bmp"},           // the cell's last pixel
        {{362 + 116, 60}, false, "/pics/0.bmp"},     // the right edge is outside
        {CellCentre(4), true, "/pics/4.bmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pane.Pick(c.point, 0), c.picked) << c.point.x << "," << c.point.y;
        if (c.picked || !c.path.isEmpty()) {
            EXPECT_EQ(pane.ChosenPath(), c.path) << c.point.x << "," << c.point.y;
        }
    }
}

TEST(BmpListPane, PlaceholderCellIsDrawnGreyWithoutAPicture)
{
    CBmpListPane pane = MakePane(2, {1});
    Painted out = Paint(pane, 0);
    const RECT c = pane.Entry(1).m_rcCell;
    EXPECT_EQ(out.image.pixel(c.left + 2, c.top + 2), kWhite);
    EXPECT_EQ(out.image.pixel(c.left + 6, c.top + 6), qRgb(224, 224, 224));
    EXPECT_EQ(pane.HitTest(CellCentre(1), 0), 1);
}
