// The zoom through the real view: every mouse operation in page units at 50,
// 100 and 200 %, Grid Put snapping in page units while the view is scrolled,
// frames and handles in screen pixels, the steps, the fitting zooms, the wheel
// and the profile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/kivelon_app.h"
#include "app/main_frame.h"
#include "document/canvas_view.h"
#include "document/dib_block.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "editor_window.h"
#include "platform/dib_decoder.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

namespace {

struct Editor : EditorWindow {
    // The view point where a page point's unit begins, a little inside it.
    QPoint At(POINT p) { return view()->Mapping().ToView(p); }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), view()->viewport()->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &e);
    }
    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void Move(QPoint at) { Send(QEvent::MouseMove, at, Qt::LeftButton); }
    void Hover(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
    void Click(QPoint at)
    {
        Press(at);
        Release(at);
    }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        for (int i = 1; i <= 4; ++i)
            Move(from + (to - from) * i / 4);
        Release(to);
        QApplication::processEvents();
    }
    CPageObject* Add(int type, const RECT& r)
    {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(type, r);
        obj->SetLine(ID_LINE_RECT, ID_LINE_WIDTH1, ID_LINE_SOLID);
        obj->SetPage(1);
        obj->SetZOrder(canvas().GetPageListCount());
        CPageObject* p = canvas().AddObject(std::move(obj));
        canvas().RebuildPageList();
        return p;
    }
    // The page distance a drag of `pixels` from view point `from` covers.
    POINT Units(QPoint from, QPoint pixels)
    {
        const POINT a = view()->Mapping().ToPage(QPointF(from)), b = view()->Mapping().ToPage(QPointF(from + pixels));
        return POINT{b.x - a.x, b.y - a.y};
    }
};

// A picture of one colour, so that its pixels can be found on the screen.
HDIB Solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return std::make_shared<CDibBlock>(EncodeDib(image));
}

// The box of the pixels of a colour in an image, or an empty one.
QRect ColourBox(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

TEST(Zoom, EveryMouseOperationWorksInPageUnitsAtEveryZoom)
{
    for (int zoom : {50, 100, 200}) {
        SCOPED_TRACE(zoom);
        Editor e;
        e.view()->SetZoom(zoom, QPointF(0, 0));
        ASSERT_EQ(e.view()->GetZoom(), zoom);
        EXPECT_EQ(e.canvas().VisibleZoom(), zoom);
        CPageObject* frame = e.Add(OBJTYPE_LINE, RECT{200, 200, 300, 260});
        CPageObject* level = e.Add(OBJTYPE_LINE, RECT{100, 500, 200, 500});

        // A click inside selects; a level line is caught within two screen pixels.
        e.Click(e.At(POINT{250, 230}));
        ASSERT_TRUE(frame->IsSelected());
        e.Click(e.At(POINT{150, 500}) + QPoint(0, 1));
        EXPECT_TRUE(level->IsSelected());
        EXPECT_FALSE(frame->IsSelected());
        e.Click(e.At(POINT{250, 230}));

        // Handles are six screen pixels at any zoom.
        const QPoint corner = e.At(POINT{300, 260});
        e.Hover(corner - QPoint(3, 3));
        EXPECT_EQ(e.view()->CurrentCursor(), IDC_SIZENWSE);
        e.Hover(corner - QPoint(9, 9));
        EXPECT_EQ(e.view()->CurrentCursor(), IDC_HAND_OPEN);

        // A drag moves by the page units under the pixels dragged; a handle resizes likewise.
        const QPoint inside = e.At(POINT{250, 230});
        const POINT moved = e.Units(inside, QPoint(40, 20));
        e.Drag(inside, inside + QPoint(40, 20));
        EXPECT_EQ(frame->GetRect(), (RECT{200 + moved.x, 200 + moved.y, 300 + moved.x, 260 + moved.y}));
        EXPECT_NEAR(moved.x, 40 * 100 / zoom, 1);
        const RECT r = frame->GetRect();
        const QPoint grip = e.At(POINT{r.right, r.bottom}) - QPoint(2, 2);
        const POINT grown = e.Units(grip, QPoint(20, 10));
        e.Drag(grip, grip + QPoint(20, 10));
        EXPECT_EQ(frame->GetRect(), (RECT{r.left, r.top, r.right + grown.x, r.bottom + grown.y}));

        // A band from empty page area catches what lies wholly inside it.
        e.Click(e.At(POINT{600, 900}));
        EXPECT_EQ(e.canvas().GetSelCount(), 0);
        e.Drag(e.At(POINT{150, 150}), e.At(POINT{450, 450}));
        EXPECT_TRUE(frame->IsSelected());
        EXPECT_FALSE(level->IsSelected());

        // The visible corner, where pastes and drops go, follows the scroll in page units.
        e.view()->verticalScrollBar()->setValue(e.view()->verticalScrollBar()->maximum());
        EXPECT_EQ(e.canvas().VisibleCorner().y, e.view()->Mapping().ToPage(QPointF(0, 0)).y);
        EXPECT_EQ(e.canvas().VisibleArea(), e.view()->Mapping().ToPage(e.view()->viewport()->rect()));

        // A drag past the window's edge scrolls ten page units a message.
        e.view()->verticalScrollBar()->setValue(0);
        const int before = e.view()->verticalScrollBar()->value();
        const QPoint grab = e.At(POINT{r.left + 10, r.top + 10});
        e.Press(grab);
        e.Move(QPoint(grab.x(), -5));
        e.Move(QPoint(grab.x(), e.view()->viewport()->height() + 5));
        e.Release(QPoint(grab.x(), e.view()->viewport()->height() + 5));
        if (e.view()->verticalScrollBar()->maximum() > 0) {
            EXPECT_EQ(e.view()->verticalScrollBar()->value(), before + 10 * zoom / 100);
        }
    }
}

TEST(Zoom, GridPutSnapsInPageUnitsWhileTheViewIsScrolled)
{
    // Scrolled by 7 units, which is no multiple of the grid: the object drawn
    // during the drag is where it lands at the release.
    for (int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        Editor e;
        e.app.GetMainWnd()->resize(600, 700);
        QApplication::processEvents();
        e.view()->SetZoom(zoom, QPointF(0, 0));
        e.canvas().SetGridPut(TRUE);
        const QRgb red = qRgb(0xE0, 0x10, 0x20);
        CPageObject* picture = e.Add(OBJTYPE_BITMAP, RECT{147, 153, 187, 193});
        HDIB dib = Solid(40, 40, red);
        picture->SetDib(dib, DWORD(dib->size()));
        const int scroll = 7 * zoom / 100;
        e.view()->horizontalScrollBar()->setValue(scroll);
        e.view()->verticalScrollBar()->setValue(scroll);
        QApplication::processEvents();
        ASSERT_EQ(e.view()->GetScrollOffset().x, scroll);

        const QPoint at = e.At(POINT{160, 170});
        e.Click(at);
        e.Press(at);
        e.Move(at + QPoint(15, 8));
        const QPoint to = at + QPoint(30, 15);
        e.Move(to);
        // The feedback of the drag, before the window has drawn anything again.
        const RECT stored = picture->GetRect();
        const QRect drawn = ColourBox(e.view()->BackBuffer(), red);
        const RECT snapped = SnapRectToGrid(stored);
        EXPECT_EQ(drawn, e.view()->Mapping().ToView(ToPageRect(snapped)).adjusted(1, 1, -1, -1)) << stored.left;
        e.Release(to);
        QApplication::processEvents();
        EXPECT_EQ(picture->GetRect(), snapped);
        e.view()->viewport()->repaint();
        EXPECT_EQ(ColourBox(e.view()->BackBuffer(), red), drawn);
    }
}

TEST(Zoom, FramesAndHandlesKeepOneAndSixScreenPixels)
{
    for (int zoom : {50, 200}) {
        SCOPED_TRACE(zoom);
        Editor e;
        e.view()->SetZoom(zoom, QPointF(0, 0));
        CPageObject* frame = e.Add(OBJTYPE_TEXT, RECT{100, 100, 200, 180});
        e.canvas().SelectObject(frame, true);
        e.view()->viewport()->repaint();
        const QImage& shown = e.view()->BackBuffer();
        const QRect box = e.view()->Mapping().ToView(QRect(100, 100, 100, 80));
        const QRgb blue = e.canvas().FramePens().Pen(PEN_SELECTION).color;
        auto isBlue = [&](int x, int y) {
            const QRgb c = shown.pixel(x, y);
            return qRed(c) == GetRValue(blue) && qGreen(c) == GetGValue(blue) && qBlue(c) == GetBValue(blue);
        };
        // The frame one pixel wide, between the handles; the handle at the
        // top-left corner six pixels square.
        const int between = box.top() + 10;
        EXPECT_TRUE(isBlue(box.left(), between));
        EXPECT_FALSE(isBlue(box.left() + 1, between));
        EXPECT_TRUE(isBlue(box.left() + 5, box.top() + 5));
        EXPECT_FALSE(isBlue(box.left() + 6, box.top() + 6));
    }
}

TEST(Zoom, StepsFitsTheWheelThePaneAndTheProfile)
{
    Editor e;
    CKivelonView* v = e.view();
    auto* frame = static_cast<CMainFrame*>(e.app.GetMainWnd());
    EXPECT_EQ(v->GetZoom(), 100);
    e.router()->Execute(ID_VIEW_ZOOM_IN);
    EXPECT_EQ(v->GetZoom(), 125);
    EXPECT_EQ(frame->ZoomPane()->text().trimmed(), QStringLiteral("125 %"));
    e.router()->Execute(ID_VIEW_ZOOM_OUT);
    e.router()->Execute(ID_VIEW_ZOOM_OUT);
    EXPECT_EQ(v->GetZoom(), 75);
    for (int i = 0; i < 10; ++i)
        e.router()->Execute(ID_VIEW_ZOOM_OUT);
    EXPECT_EQ(v->GetZoom(), 25);
    EXPECT_FALSE(e.router()->IsEnabled(ID_VIEW_ZOOM_OUT));
    for (int i = 0; i < 20; ++i)
        e.router()->Execute(ID_VIEW_ZOOM_IN);
    EXPECT_EQ(v->GetZoom(), 400);
    EXPECT_FALSE(e.router()->IsEnabled(ID_VIEW_ZOOM_IN));
    e.router()->Execute(ID_VIEW_ZOOM_ACTUAL);
    EXPECT_EQ(v->GetZoom(), 100);

    // The whole page fits without scroll bars; the width fits beside the vertical one.
    e.router()->Execute(ID_VIEW_ZOOM_PAGE);
    QApplication::processEvents();
    EXPECT_LT(v->GetZoom(), 100);
    EXPECT_LE(v->Mapping().PageSize().height(), v->viewport()->height());
    EXPECT_LE(v->Mapping().PageSize().width(), v->viewport()->width());
    EXPECT_EQ(v->verticalScrollBar()->maximum(), 0);
    e.router()->Execute(ID_VIEW_ZOOM_WIDTH);
    QApplication::processEvents();
    EXPECT_LE(v->Mapping().PageSize().width(), v->viewport()->width());
    EXPECT_GT(v->Mapping().PageSize().width(), v->viewport()->width() - 10);

    // Ctrl and the wheel zoom about the mouse: the page point under it stays.
    e.router()->Execute(ID_VIEW_ZOOM_ACTUAL);
    const QPointF mouse(300, 200);
    const POINT under = v->Mapping().ToPage(mouse);
    QWheelEvent up(mouse, v->viewport()->mapToGlobal(mouse), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &up);
    EXPECT_EQ(v->GetZoom(), 125);
    const POINT still = v->Mapping().ToPage(mouse);
    EXPECT_NEAR(still.x, under.x, 1);
    EXPECT_NEAR(still.y, under.y, 1);

    // The zoom is kept for the next start.
    EXPECT_EQ(GetProfileInt("Settings", "Zoom", 0), 125);
    CKivelonView next(e.app.GetDocument());
    EXPECT_EQ(next.GetZoom(), 125);
}

// Run again with QT_SCALE_FACTOR=2 (tests/app/CMakeLists.txt): whatever the
// screen's device pixel ratio, the page is drawn at its device pixels and the
// tool bars have pictures for them.
TEST(HighResolution, ThePageIsDrawnAtTheScreensDevicePixels)
{
    Editor e;
    const double ratio = e.view()->viewport()->devicePixelRatioF();
    CPageObject* text = e.Add(OBJTYPE_TEXT, RECT{100, 100, 500, 200});
    text->SetText("\x82\xa0\x82\xa2\x82\xa4 ABC");  // あいう ABC
    LOGFONT lf = e.canvas().GetUserFont(0);
    lf.lfHeight = -40;
    text->SetFont(&lf, "Regular", 0);
    e.canvas().RequestRepaint();
    e.view()->viewport()->repaint();
    const QImage& shown = e.view()->BackBuffer();
    EXPECT_EQ(shown.size(), e.view()->Mapping().ToDevice(e.view()->viewport()->size()));
    // Drawn at device pixels, not enlarged: blocks of `ratio` pixels are not all alike.
    const QRect area = e.view()->Mapping().ToDevice(e.view()->Mapping().ToView(QRect(100, 100, 400, 100)));
    const int step = int(ratio);
    int mixed = 0;
    for (int y = area.top(); y + step <= area.bottom(); y += step)
        for (int x = area.left(); x + step <= area.right(); x += step) {
            const QRgb first = shown.pixel(x, y);
            for (int dy = 0; dy < step; ++dy)
                for (int dx = 0; dx < step; ++dx)
                    mixed += shown.pixel(x + dx, y + dy) != first ? 1 : 0;
        }
    if (ratio >= 2) {
        EXPECT_GT(mixed, 20);
    }
    // A click lands on the page unit under it, in the view's pixels.
    e.Click(e.At(POINT{300, 150}));
    EXPECT_TRUE(text->IsSelected());
    // The tool bars' pictures come at the screen's pixels, pixel art doubled.
    auto* frame = static_cast<CMainFrame*>(e.app.GetMainWnd());
    const QIcon icon = frame->CommandAction(ID_FILE_NEW)->icon();
    EXPECT_EQ(icon.pixmap(QSize(16, 15), 2.0).size(), QSize(32, 30));
    const QImage one = icon.pixmap(QSize(16, 15), 1.0).toImage();
    const QImage two = icon.pixmap(QSize(16, 15), 2.0).toImage();
    EXPECT_EQ(two.pixel(2 * 7 + 1, 2 * 7 + 1), one.pixel(7, 7));
}
