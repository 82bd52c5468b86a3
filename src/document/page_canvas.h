#pragma once
// The in-memory model of a whole document with its editing state: every object
// of every page, the current page, the drawing list of that page, the selection,
// tools, display options, user fonts, paste counter and undo snapshot.

#include <memory>
#include <string>
#include <vector>

#include "document/page_object.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "res/resource.h"

class CArchive;
class CBrush;
class CDC;
class CDibHelper;
class CKivelonDoc;
class ICanvasView;

constexpr int USER_FONT_COUNT = 3;
constexpr int FONT_STYLE_SIZE = 64;

// Serialization modes
constexpr int SERIALIZE_DOCUMENT = 0;
constexpr int SERIALIZE_CLIPBOARD = 1;

// The stream's signatures, newest first.
inline constexpr char SIGNATURE_V3[] = "KVNFILE3";
inline constexpr char SIGNATURE_V2[] = "KVNFILE2";
inline constexpr char SIGNATURE_V1[] = "KVN FILE";
constexpr std::size_t SIGNATURE_SIZE = 9;
constexpr std::size_t MAX_STREAM_OBJECTS = 0xFFFF;

// The entry count of a stream is 16 bits wide.
constexpr const char* kTooManyObjects = "too many objects";

enum class LoadStatus { ok, unknownSignature };

using PageObjectPtr = std::unique_ptr<CPageObject>;
using PageObjectList = std::vector<PageObjectPtr>;

class CPageCanvas {
public:
    CPageCanvas();
    virtual ~CPageCanvas();
    CPageCanvas(const CPageCanvas&) = delete;
    CPageCanvas& operator=(const CPageCanvas&) = delete;

    // Accessors
    void SetView(ICanvasView* view) { m_pView = view; }
    ICanvasView* GetView() const { return m_pView; }
    void SetDocument(CKivelonDoc* doc) { m_pDocument = doc; }
    CKivelonDoc* GetDocument() const { return m_pDocument; }
    void SetTool(int tool) { m_nTool = tool; }
    int GetTool() const { return m_nTool; }
    void SetDrawShape(int n) { m_nDrawShape = n; }
    int GetDrawShape() const { return m_nDrawShape; }
    void SetDrawWidth(int n) { m_nDrawWidth = n; }
    int GetDrawWidth() const { return m_nDrawWidth; }
    void SetDrawStyle(int n) { m_nDrawStyle = n; }
    int GetDrawStyle() const { return m_nDrawStyle; }
    void SetGridPut(BOOL b) { m_bGridPut = b; }
    BOOL GetGridPut() const { return m_bGridPut; }
    void SetGridView(BOOL b) { m_bGridView = b; }
    BOOL GetGridView() const { return m_bGridView; }
    void SetFrameView(BOOL b) { m_bFrameView = b; }
    BOOL GetFrameView() const { return m_bFrameView; }
    void SetItemActive(BOOL b) { m_bItemActive = b; }
    BOOL IsItemActive() const { return m_bItemActive; }
    BOOL IsInPlaceEditing() const { return m_bInPlaceEditing; }
    int GetSelCount() const { return m_nSelCount; }
    int GetPageListCount() const { return int(m_anPageList.size()); }
    UINT GetCurPage() const { return m_nCurPage; }
    UINT GetPageCount() const { return m_nPageCount; }
    int GetPasteCount() const { return m_nPasteCount; }
    void SetPasteCount(int n) { m_nPasteCount = n; }
    int GetBmpDspOption() const { return m_nBmpDspOption; }
    int GetOutputMode() const { return m_nOutputMode; }
    POINT GetPrintOffset() const { return m_ptPrintOffset; }

    // Every object of every page, in array order (which carries no meaning).
    const PageObjectList& Objects() const { return m_objects; }
    int GetObjectCount() const { return int(m_objects.size()); }
    CPageObject* GetObject(int index) const { return m_objects[std::size_t(index)].get(); }
    // Appends a new object, taking ownership. The caller rebuilds the page list.
    CPageObject* AddObject(PageObjectPtr obj);
    // Indices into Objects() of the current page's objects, back to front.
    const std::vector<int>& PageList() const { return m_anPageList; }
    CPageObject* PageListObject(int pos) const { return GetObject(m_anPageList[std::size_t(pos)]); }

    // Pages
    void SetCurPage(UINT n);
    void SetPageCount(UINT n);
    void InsertPage();
    void DeletePage();

    // Page list and selection
    void RebuildPageList();
    void DeselectAll();
    CPageObject* FindSelected(int type) const;
    PageObjectList RemovePageObjects(UINT page);

    // Repaint area, in page coordinates
    void AddDirtyRect(const RECT& r);
    void FlushDirtyRect();
    const RECT& GetDirtyRect() const { return m_rcDirty; }

    // Streams: mode 0 document, mode 1 clipboard. Damaged streams raise
    // CArchiveException and leave the canvas as it was.
    LoadStatus Serialize(CArchive& ar, int mode);
    int GetLoadedVersion() const { return m_nLoadedVersion; }

    // Undo
    void TakeSnapshot();
    void DiscardSnapshot();
    void RestoreSnapshot();
    BOOL IsUndoAvailable() const { return m_bUndoAvailable; }

    // User fonts
    void LoadUserFont(int n);
    void SaveUserFont(int n);
    const LOGFONT& GetUserFont(int n) const { return m_fonts[n]; }
    COLORREF GetUserFontColor(int n) const { return m_crFontColors[n]; }
    const char* GetUserFontStyle(int n) const { return m_szFontStyles[n]; }
    void SetUserFont(int n, const LOGFONT& lf, const char* style, COLORREF color);

    CDibHelper* GetDibHelper() const { return m_pDibHelper.get(); }

    // ---- Drawing (render/canvas_draw.cpp, render/canvas_grid.cpp) ----
    // Mode 1 the screen, 2 the printer; scales in percent.
    void SetOutputMode(int mode, int scaleX, int scaleY);
    void DrawPage(CDC* dc, const RECT* clip);
    // offsetMode 1: the context's origin is the view's client corner.
    void DrawObject(CDC* dc, const RECT* clip, CPageObject* obj, int offsetMode);
    void DrawSelectionMarks(CDC* dc, int offsetMode);
    void DrawBitmap(CDC* dc, CDibHelper* measurer, const RECT& dest, const HDIB& dib, const CPalette* palette,
                    int transparent);
    void DrawLineShape(CDC* dc, int shape, int widthId, int styleId, BOOL rising, RECT r);
    int SelectLinePen(int widthId, int styleId);
    void DrawFrameRect(CDC* dc, int left, int top, int right, int bottom);
    void DrawHandles(CDC* dc, int left, int top, int right, int bottom, CBrush* brush);
    void FillBackground(CDC* dc, const RECT& r);
    void ScaleRect(RECT& r) const;
    static BOOL RectsMeet(const RECT& a, const RECT& b);
    POINT GetScrollOffset() const;
    static void NormalizeRect(RECT& r);
    BOOL IsMouseDown() const { return m_bMouseDown; }
    void SetMouseDown(BOOL b) { m_bMouseDown = b; }
    // Frame pens, grid and the three display options ("View Grid", "View Rect", "Grid Put").
    void LoadFramePens();
    void DrawGrid(CDC* dc, int offsetMode);
    static RECT SnapRectToGrid(RECT r);
    void SnapPageObjects(BOOL selectedOnly);
    void LoadDisplayOptions();
    void ToggleGridView();
    void ToggleFrameView();
    void ToggleGridPut();

    // ---- Text layout (text/canvas_text.cpp) ----
    static SIZE MeasureLine(CDC* dc, const std::string& line);
    static BOOL SplitFirstLine(std::string& line, std::string& rest);
    void DrawTextBox(CDC* dc, const std::string& text, int left, int top, int right, int bottom, const LOGFONT& lf,
                     COLORREF color, int align, BOOL transparent);
    LONG ComputeJustFitHeight(int left, int top, int right, int bottom, const std::string& text,
                              const LOGFONT& lf) const;
    void FitFrameToText(CPageObject* obj);
    void GetDefaultTextStyle(LOGFONT* lf) const;

private:
    // ---- Drawing (render/canvas_draw.cpp) ----
    // Draws obj, the entry `index` of the page's drawing sequence; on a context that
    // cannot combine pixels, a transparent bitmap is composed over what the
    // entries before it drew.
    void DrawObjectAt(CDC* dc, const RECT* clip, CPageObject* obj, int offsetMode,
                      const std::vector<CPageObject*>* sequence, std::size_t index);
    void DrawTransparentBitmapOver(CDC* dc, const RECT& dest, CPageObject* obj,
                                   const std::vector<CPageObject*>* sequence, std::size_t index);

    void SetModified();
    void StoreStream(CArchive& ar, int mode);
    LoadStatus LoadStream(CArchive& ar, int mode);

    UINT m_nCurPage = 1;
    UINT m_nPageCount = 1;
    int m_nTool = ID_TOOL_CURSOR;
    int m_nDrawShape = ID_LINE_STRAIGHT;
    int m_nDrawWidth = ID_LINE_WIDTH1;
    int m_nDrawStyle = ID_LINE_SOLID;
    BOOL m_bMouseDown = FALSE;
    RECT m_rcDrag;
    int m_nSelCount = 0;
    int m_nGrabHandle = 0;
    ICanvasView* m_pView = nullptr;
    BOOL m_bGridPut = FALSE;
    int m_nScaleX = 100;
    int m_nScaleY = 100;
    int m_nOutputMode = 1;
    PageObjectList m_objects;
    PageObjectList m_undoObjects;
    BOOL m_bUndoAvailable = FALSE;
    BOOL m_bFitNextText = FALSE;
    BOOL m_bInPlaceEditing = FALSE;
    int m_nEditListPos = 0;
    POINT m_ptPrintOffset{50, 50};
    RECT m_rcDirty{-1, -1, -1, -1};
    CPageObject* m_pGrabObject = nullptr;
    CPageObject* m_pNewLine = nullptr;
    // Grows as needed, so a page may hold any number of objects.
    std::vector<int> m_anPageList;
    BOOL m_bItemActive = FALSE;
    std::unique_ptr<CDibHelper> m_pDibHelper;
    BOOL m_bGridView = FALSE;
    BOOL m_bFrameView = TRUE;
    int m_nPasteCount = 0;
    LOGFONT m_fonts[USER_FONT_COUNT];
    COLORREF m_crFontColors[USER_FONT_COUNT] = {};
    char m_szFontStyles[USER_FONT_COUNT][FONT_STYLE_SIZE] = {};
    int m_nBmpDspOption = 0;

    CKivelonDoc* m_pDocument = nullptr;
    int m_nLoadedVersion = 0;
};
