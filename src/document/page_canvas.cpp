#include "document/page_canvas.h"

#include <algorithm>

#include "document/canvas_tool.h"
#include "document/canvas_view.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_geometry.h"
#include "platform/profile.h"

namespace {
constexpr const char* kBmpDspOption = "BmpDspOption";
}  // namespace

CPageCanvas::CPageCanvas() : m_pDibHelper(std::make_unique<CDibHelper>())
{
    for (int n = 0; n < USER_FONT_COUNT; ++n)
        m_fonts.Load(n);
    m_nBmpDspOption = GetProfileInt(profile::kSettings, kBmpDspOption, 0);
}

CPageCanvas::~CPageCanvas() = default;

void CPageCanvas::SetBmpDspOption(int option)
{
    m_nBmpDspOption = option;
    WriteProfileInt(profile::kSettings, kBmpDspOption, option);
}

void CPageCanvas::SetView(ICanvasView* view)
{
    if (view != m_pView && m_pInPlaceEdit)
        CloseTextEntry();
    m_pView = view;
}

POINT CPageCanvas::GetScrollOffset() const { return m_pView ? m_pView->GetScrollOffset() : POINT{}; }

void CPageCanvas::SetModified()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

void CPageCanvas::PagesChanged()
{
    if (m_pDocument)
        m_pDocument->OnCanvasPagesChanged();
}

void CPageCanvas::SetCurPage(UINT n)
{
    if (n != 0)
        m_pages.SetCurPage(n);
    DiscardSnapshot();
    RebuildPageList();
    PagesChanged();
}

void CPageCanvas::SetPageCount(UINT n)
{
    if (n != 0) {
        m_pages.SetPageCount(n);
        SetModified();
    }
    RebuildPageList();
    PagesChanged();
}

void CPageCanvas::InsertPage()
{
    if (!m_pages.InsertPage())
        return;
    SetModified();
    PagesChanged();
}

void CPageCanvas::DeletePage()
{
    m_pages.DeletePage();
    SetModified();
    PagesChanged();
}

void CPageCanvas::DeselectAll()
{
    m_nSelCount = 0;
    for (int index : PageList()) {
        CPageObject& obj = *GetObject(index);
        if (obj.IsSelected()) {
            obj.SetSelected(FALSE);
            AddDirtyRect(obj.GetRect());
        }
    }
    FlushDirtyRect();
}

CPageObject* CPageCanvas::FindSelected(int type) const
{
    for (int index : PageList()) {
        CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && (type == 0 || obj->GetType() == type))
            return obj;
    }
    return nullptr;
}

void CPageCanvas::AddDirtyRect(const RECT& r)
{
    if (m_rcDirty.left == -1) {
        m_rcDirty = r;
        return;
    }
    m_rcDirty.left = std::min(m_rcDirty.left, r.left);
    m_rcDirty.top = std::min(m_rcDirty.top, r.top);
    m_rcDirty.right = std::max(m_rcDirty.right, r.right);
    m_rcDirty.bottom = std::max(m_rcDirty.bottom, r.bottom);
}

void CPageCanvas::FlushDirtyRect()
{
    if (m_pView && m_rcDirty.left != -1) {
        RECT r = m_rcDirty;
        POINT scroll = m_pView->GetScrollOffset();
        OffsetRect(&r, -scroll.x, -scroll.y);
        m_pView->InvalidateClientRect(r, true);
    }
    m_rcDirty = RECT{-1, -1, -1, -1};
}

void CPageCanvas::RestoreSnapshot()
{
    // The snapshot holds every object, also those on pages outside 1..count, so all
    // current objects go; removing page by page would duplicate the strays.
    if (!m_undo.IsHeld())
        return;
    m_pages.ReplaceObjects(m_undo.Release());
    if (m_pView)
        m_pView->InvalidateAll(true);
    RebuildPageList();
}

void CPageCanvas::GetDefaultTextStyle(LOGFONT* lf) const
{
    if (lf)
        *lf = m_fonts.Font(0);
}

void CPageCanvas::ToggleGridView()
{
    m_display.m_bGridView = !m_display.m_bGridView;
    m_display.SaveGridView();
    if (m_pView)
        m_pView->InvalidateAll(true);
}

void CPageCanvas::ToggleFrameView()
{
    m_display.m_bFrameView = !m_display.m_bFrameView;
    m_display.SaveFrameView();
    if (m_pView)
        m_pView->InvalidateAll(true);
}

void CPageCanvas::ToggleGridPut()
{
    m_display.m_bGridPut = !m_display.m_bGridPut;
    m_display.SaveGridPut();
    SnapPageObjects(FALSE);
    if (m_pView)
        m_pView->InvalidateAll(true);
}

RECT CPageCanvas::SnapRectToGrid(RECT r) { return ::SnapRectToGrid(r); }

void CPageCanvas::SnapPageObjects(BOOL selectedOnly)
{
    for (int index : PageList()) {
        CPageObject& obj = *GetObject(index);
        if (selectedOnly && !obj.IsSelected())
            continue;
        obj.SetTypeAndRect(obj.GetType(), SnapRectToGrid(obj.GetRect()));
    }
}
