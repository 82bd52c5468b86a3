// Frame pens, the grid, snapping to it, and the three display options.
#include "document/canvas_view.h"
#include "document/page_canvas.h"
#include "platform/dc.h"
#include "platform/profile.h"
#include "render/drawing_tools.h"
#include "render/page_geometry.h"

using namespace profile_keys;

// Reads style, width and colour of each pen separately, so a profile that holds only some of them
// takes the rest from the defaults. It can run again after the settings change, because each tool
// is deleted before it is made anew.
void CPageCanvas::LoadFramePens()
{
    CDrawingTools& tools = DrawingTools();
    for (int n = 0; n < FRAME_PEN_COUNT; ++n) {
        const FramePenSetting& d = kFramePenDefaults[n];
        int style = GetProfileInt(kSettings, FramePenKey(n, "Style"), d.style);
        int width = GetProfileInt(kSettings, FramePenKey(n, "Width"), d.width);
        COLORREF color = COLORREF(GetProfileInt(kSettings, FramePenKey(n, "Color"), int(d.color)));
        // Two of the pens also lend their colour to a brush, remade in the same pass so that pen
        // and brush agree.
        if (n == PEN_SELECTION) {
            tools.handleBrush.DeleteObject();
            tools.handleBrush.CreateSolidBrush(color);
        }
        if (n == PEN_BACKGROUND) {
            tools.backgroundBrush.DeleteObject();
            tools.backgroundBrush.CreateSolidBrush(color);
            // The stored value is a plain integer; the mask keeps its three colour bytes and
            // clears the top one.
            tools.backgroundColor = color & 0x00FFFFFF;
        }
        tools.framePens[n].DeleteObject();
        tools.framePens[n].CreatePen(style, width, color);
    }
}

void CPageCanvas::DrawGrid(CDC* dc, int offsetMode)
{
    CPen* old = dc->SelectObject(&DrawingTools().framePens[PEN_GRID]);
    // Mode 1 shifts the lines by the scroll offset; with other values they stay at page
    // coordinates.
    POINT s = offsetMode == 1 ? GetScrollOffset() : POINT{};
    for (int x = 0; x < kPageAreaWidth; x += kGridSize) {
        dc->MoveTo(x - s.x, 0);
        dc->LineTo(x - s.x, kPageAreaHeight);
    }
    for (int y = 0; y < kPageAreaHeight; y += kGridSize) {
        dc->MoveTo(0, y - s.y);
        dc->LineTo(kPageAreaWidth, y - s.y);
    }
    // The shared pen must not stay selected in the caller's context, as LoadFramePens deletes it
    // when it runs again.
    if (old)
        dc->SelectObject(old);
}

RECT CPageCanvas::SnapRectToGrid(RECT r)
{
    // With a grid of 20, a remainder up to 10 goes down and a larger one up: 30 becomes 20, 31
    // becomes 40.
    auto snap = [](LONG v) {
        LONG m = v % kGridSize;  // truncates toward zero
        // No overflow: with m > 10, v - m is a multiple of 20 at least 20 below INT32_MAX.
        return m <= kGridSize / 2 ? v - m : v - m + kGridSize;
    };
    // Edges are snapped one by one, so the size can change: edges at 12 and 18 both land on 20 and
    // leave no width.
    return RECT{snap(r.left), snap(r.top), snap(r.right), snap(r.bottom)};
}

void CPageCanvas::SnapPageObjects(BOOL selectedOnly)
{
    for (int index : m_anPageList) {
        CPageObject& obj = *m_objects[std::size_t(index)];
        if (selectedOnly && !obj.IsSelected())
            continue;
        // The type is passed back unchanged; only the rectangle is new.
        obj.SetTypeAndRect(obj.GetType(), SnapRectToGrid(obj.GetRect()));
    }
}

void CPageCanvas::LoadDisplayOptions()
{
    // Without stored values the grid and snapping are off and the frames are on.
    m_bGridView = GetProfileInt(kSettings, kViewGrid, 0);
    m_bFrameView = GetProfileInt(kSettings, kViewRect, 1);
    m_bGridPut = GetProfileInt(kSettings, kGridPut, 0);
}

void CPageCanvas::ToggleGridView()
{
    m_bGridView = !m_bGridView;
    // Stored at once as 0 or 1, so that LoadDisplayOptions finds the new state.
    WriteProfileInt(kSettings, kViewGrid, m_bGridView ? 1 : 0);
    if (m_pView)
        m_pView->InvalidateAll(true);
}

void CPageCanvas::ToggleFrameView()
{
    m_bFrameView = !m_bFrameView;
    WriteProfileInt(kSettings, kViewRect, m_bFrameView ? 1 : 0);
    if (m_pView)
        m_pView->InvalidateAll(true);
}

void CPageCanvas::ToggleGridPut()
{
    m_bGridPut = !m_bGridPut;
    WriteProfileInt(kSettings, kGridPut, m_bGridPut ? 1 : 0);
    // FALSE takes in the objects that are not selected too. Their rectangles must be changed
    // before the view is redrawn.
    SnapPageObjects(FALSE);
    if (m_pView)
        m_pView->InvalidateAll(true);
}
