#pragma once
// The in-memory model of a whole document with its editing state. The canvas is
// a façade: its state lives in small parts (pages, selection, undo snapshot,
// display options and frame pens, user fonts, tool state) that it forwards to.
// Drawing it is the renderer's (render/page_renderer.h), which only reads it.

#include <memory>
#include <string>
#include <vector>

#include "document/canvas_pages.h"
#include "document/display_options.h"
#include "document/page_object.h"
#include "document/tool_state.h"
#include "document/undo_snapshot.h"
#include "document/user_fonts.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/status.h"

class CArchive;
class CDibHelper;
class CKivelonDoc;
class ICanvasView;

// Serialization modes
constexpr int SERIALIZE_DOCUMENT = 0;
constexpr int SERIALIZE_CLIPBOARD = 1;

// The stream's signatures, newest first.
inline constexpr char SIGNATURE_V3[] = "KVNFILE3";
inline constexpr char SIGNATURE_V2[] = "KVNFILE2";
inline constexpr char SIGNATURE_V1[] = "KVN FILE";
constexpr std::size_t SIGNATURE_SIZE = 9;
// The entry count of a stream is 16 bits wide.
constexpr std::size_t MAX_STREAM_OBJECTS = 0xFFFF;

class CPageCanvas {
public:
    CPageCanvas();
    ~CPageCanvas();
    CPageCanvas(const CPageCanvas&) = delete;
    CPageCanvas& operator=(const CPageCanvas&) = delete;

    void SetView(ICanvasView* view) { m_pView = view; }
    ICanvasView* GetView() const { return m_pView; }
    void SetDocument(CKivelonDoc* doc) { m_pDocument = doc; }
    CKivelonDoc* GetDocument() const { return m_pDocument; }
    // The view's scroll position: page coordinates minus this are client coordinates.
    POINT GetScrollOffset() const;

    // Tools and line settings
    void SetTool(int tool) { m_tools.m_nTool = tool; }
    int GetTool() const { return m_tools.m_nTool; }
    void SetDrawShape(int n) { m_tools.m_nDrawShape = n; }
    int GetDrawShape() const { return m_tools.m_nDrawShape; }
    void SetDrawWidth(int n) { m_tools.m_nDrawWidth = n; }
    int GetDrawWidth() const { return m_tools.m_nDrawWidth; }
    void SetDrawStyle(int n) { m_tools.m_nDrawStyle = n; }
    int GetDrawStyle() const { return m_tools.m_nDrawStyle; }
    BOOL IsMouseDown() const { return m_tools.m_bMouseDown; }
    void SetMouseDown(BOOL b) { m_tools.m_bMouseDown = b; }
    void SetItemActive(BOOL b) { m_tools.m_bItemActive = b; }
    BOOL IsItemActive() const { return m_tools.m_bItemActive; }
    BOOL IsInPlaceEditing() const { return m_tools.m_bInPlaceEditing; }

    // Display options ("View Grid", "View Rect", "Grid Put") and frame pens
    const CDisplayOptions& DisplayOptions() const { return m_display; }
    void SetGridPut(BOOL b) { m_display.m_bGridPut = b; }
    BOOL GetGridPut() const { return m_display.m_bGridPut; }
    void SetGridView(BOOL b) { m_display.m_bGridView = b; }
    BOOL GetGridView() const { return m_display.m_bGridView; }
    void SetFrameView(BOOL b) { m_display.m_bFrameView = b; }
    BOOL GetFrameView() const { return m_display.m_bFrameView; }
    void LoadDisplayOptions() { m_display = CDisplayOptions::FromProfile(); }
    // Each flips its option, writes it to the profile and repaints.
    void ToggleGridView();
    void ToggleFrameView();
    void ToggleGridPut();
    void LoadFramePens() { m_framePens = CFramePens::FromProfile(); }
    const CFramePens& FramePens() const { return m_framePens; }
    static RECT SnapRectToGrid(RECT r);
    // Stores snapped rectangles for the current page's objects (the selected ones only).
    void SnapPageObjects(BOOL selectedOnly);

    // Every object of every page, in array order (which carries no meaning).
    const PageObjectList& Objects() const { return m_pages.Objects(); }
    int GetObjectCount() const { return int(m_pages.Objects().size()); }
    CPageObject* GetObject(int index) const { return m_pages.Object(std::size_t(index)); }
    // Appends a new object, taking ownership. The caller rebuilds the page list.
    CPageObject* AddObject(PageObjectPtr obj) { return m_pages.AddObject(std::move(obj)); }
    // Indices into Objects() of the current page's objects, back to front.
    const std::vector<int>& PageList() const { return m_pages.PageList(); }
    int GetPageListCount() const { return int(m_pages.PageList().size()); }
    CPageObject* PageListObject(int pos) const { return GetObject(PageList()[std::size_t(pos)]); }
    // The drawing list of any page, built afresh.
    std::vector<int> BuildPageList(UINT page) const { return m_pages.BuildPageList(page); }

    // Pages
    UINT GetCurPage() const { return m_pages.CurPage(); }
    UINT GetPageCount() const { return m_pages.PageCount(); }
    void SetCurPage(UINT n);
    void SetPageCount(UINT n);
    void InsertPage();
    void DeletePage();

    // Page list and selection
    void RebuildPageList() { m_pages.RebuildPageList(); }
    int GetSelCount() const { return m_nSelCount; }
    void DeselectAll();
    CPageObject* FindSelected(int type) const;
    PageObjectList RemovePageObjects(UINT page) { return m_pages.RemovePageObjects(page); }
    int GetPasteCount() const { return m_nPasteCount; }
    void SetPasteCount(int n) { m_nPasteCount = n; }

    // Repaint area, in page coordinates
    void AddDirtyRect(const RECT& r);
    void FlushDirtyRect();
    const RECT& GetDirtyRect() const { return m_rcDirty; }

    // Streams: mode 0 document, mode 1 clipboard. A damaged or foreign stream
    // leaves the canvas as it was.
    Status Serialize(CArchive& ar, int mode);
    // Writing alone, which changes nothing.
    Status Store(CArchive& ar, int mode) const;
    int GetLoadedVersion() const { return m_nLoadedVersion; }

    // Undo
    void TakeSnapshot() { m_undo.Take(Objects()); }
    void DiscardSnapshot() { m_undo.Discard(); }
    void RestoreSnapshot();
    BOOL IsUndoAvailable() const { return m_undo.IsHeld(); }

    // User fonts
    void LoadUserFont(int n) { m_fonts.Load(n); }
    void SaveUserFont(int n) const { m_fonts.Save(n); }
    const LOGFONT& GetUserFont(int n) const { return m_fonts.Font(n); }
    COLORREF GetUserFontColor(int n) const { return m_fonts.Color(n); }
    const char* GetUserFontStyle(int n) const { return m_fonts.Style(n); }
    void SetUserFont(int n, const LOGFONT& lf, const char* style, COLORREF color) { m_fonts.Set(n, lf, style, color); }
    void GetDefaultTextStyle(LOGFONT* lf) const;

    // Fitting text (text/canvas_text.cpp)
    LONG ComputeJustFitHeight(int left, int top, int right, int bottom, const std::string& text,
                              const LOGFONT& lf) const;
    void FitFrameToText(CPageObject* obj);

    CDibHelper* GetDibHelper() const { return m_pDibHelper.get(); }
    int GetBmpDspOption() const { return m_nBmpDspOption; }
    // Keeps the option and writes it to the profile at once.
    void SetBmpDspOption(int option);

private:
    void SetModified();
    void PagesChanged();
    void StoreStream(CArchive& ar, int mode) const;
    Status LoadStream(CArchive& ar, int mode);

    CCanvasPages m_pages;
    int m_nSelCount = 0;
    CUndoSnapshot m_undo;
    CToolState m_tools;
    CDisplayOptions m_display;
    CFramePens m_framePens;
    CUserFonts m_fonts;
    int m_nPasteCount = 0;
    int m_nBmpDspOption = 0;
    RECT m_rcDirty{-1, -1, -1, -1};
    std::unique_ptr<CDibHelper> m_pDibHelper;
    ICanvasView* m_pView = nullptr;
    CKivelonDoc* m_pDocument = nullptr;
    int m_nLoadedVersion = 0;
};
