#pragma once
// The in-memory model of a whole document with its editing state. The canvas is
// a façade: its state lives in small parts (pages, selection, undo snapshot,
// display options and frame pens, user fonts, tool state) that it forwards to.
// Drawing it is the renderer's (render/page_renderer.h), which only reads it.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "document/canvas_pages.h"
#include "document/display_options.h"
#include "document/page_object.h"
#include "document/text_edit_dialog.h"
#include "document/tool_state.h"
#include "document/undo_snapshot.h"
#include "document/user_fonts.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/status.h"
#include "res/resource.h"

class CArchive;
class CDibHelper;
class CKivelonCntrItem;
class CKivelonDoc;
class ICanvasTool;
class ICanvasView;

// GetSelectedTypes: the kinds of the selected objects of the current page.
constexpr int SELTYPE_TEXT = 1;
constexpr int SELTYPE_BITMAP = 2;
constexpr int SELTYPE_OLE = 4;
constexpr int SELTYPE_LINE = 8;

// ApplyTextStyle kinds
constexpr int TEXTSTYLE_BOLD = 1;
constexpr int TEXTSTYLE_ITALIC = 2;
constexpr int TEXTSTYLE_UNDERLINE = 4;
constexpr int TEXTSTYLE_SIZE = 8;
constexpr int TEXTSTYLE_JUSTFIT = 16;
constexpr int TEXTSTYLE_FRAMEFIT = ID_TEXT_FRAME_FIT;
// Character heights the just fit chooses from: below the smallest, text is
// too small to read on screen or paper; the largest is where the size
// command stops.
constexpr LONG JUSTFIT_SMALLEST_HEIGHT = 10;
constexpr LONG JUSTFIT_LARGEST_HEIGHT = 1000;
// ApplyFont: the font chosen in the font dialog, after the three user fonts.
constexpr int FONT_FROM_DIALOG = 3;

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

    // A text editing dialog open over another view closes, its text lost: the
    // window goes with its view.
    void SetView(ICanvasView* view);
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
    BOOL IsMouseDown() const { return m_tools.m_drag.m_bMouseDown; }
    void SetMouseDown(BOOL b) { m_tools.m_drag.m_bMouseDown = b; }
    void SetItemActive(BOOL b) { m_tools.m_bItemActive = b; }
    BOOL IsItemActive() const { return m_tools.m_bItemActive; }
    BOOL IsInPlaceEditing() const { return m_tools.m_text.m_bInPlaceEditing; }
    CToolState& Tools() { return m_tools; }
    const CToolState& Tools() const { return m_tools; }

    // ---- The mouse (canvas_mouse.cpp): client coordinates of the view ----
    // The behaviour of tool `toolId` (ID_TOOL_CURSOR ...); the view installs them.
    void InstallTool(int toolId, std::unique_ptr<ICanvasTool> tool);
    void OnLButtonDown(UINT flags, int x, int y);
    void OnMouseMove(UINT flags, int x, int y);
    void OnLButtonUp(UINT flags, int x, int y);
    void OnLButtonDblClk(UINT flags, int x, int y);
    void StartDrag(POINT p);
    // The resize cursor of handle 1 to 8; false for anything else.
    BOOL SetHandleCursor(int handle);
    // Client coordinates to page coordinates.
    POINT PagePoint(int x, int y) const;

    // ---- Hit testing and drag geometry (canvas_hit_test.cpp) ----
    // An object's rectangle for hit tests: snapped with "Grid Put"; widened by 2
    // across a zero width or height when asked.
    RECT HitRect(const CPageObject& obj, BOOL widened) const;
    // The handle square under p (1 to 8), front to back; sets the grab object.
    int HitTestHandle(POINT p, BOOL selectedOnly);
    BOOL SelectAt(UINT flags, POINT p);
    BOOL SelectInRect(const RECT& r);
    int GetSelectedTypes() const;
    RECT SelectionBounds() const;
    static POINT ClampMove(const RECT& bounds, POINT last, LONG dx, LONG dy);
    POINT ClampResize(int handle, const RECT& bounds, POINT last, LONG dx, LONG dy) const;
    static void ResizeByHandle(int handle, RECT& r, LONG dx, LONG dy);
    // Scrolls a step toward p when p lies outside the visible part of the page.
    void AutoScroll(POINT p);

    // ---- Object commands (canvas_objects.cpp) ----
    void DeleteSelected();
    void SetTransparency(BOOL on);
    BOOL AnySelectedTransparent() const;
    void MoveForward() { Restack(StackMove::forward); }
    void MoveBackward() { Restack(StackMove::backward); }
    void MoveToFront() { Restack(StackMove::toFront); }
    void MoveToBack() { Restack(StackMove::toBack); }
    void AlignSelected(int command);
    // Adds a new object to the current page, in front of all, selected.
    CPageObject* AddSelectedInFront(PageObjectPtr obj);
    // A new embedded item object near the visible corner, selected, in front:
    // 200 x 200, or a picture's frame of the size given.
    CPageObject* CreateOleObject(CKivelonCntrItem* item, SIZE size = {200, 200});
    // The item of the one selected object, when that is an embedded item.
    CKivelonCntrItem* SelectedItem() const;
    // A new bitmap object of the DIB at `topLeft`, selected, in front; null when
    // the DIB cannot be measured.
    CPageObject* AddBitmapObject(HDIB dib, DWORD size, POINT topLeft);
    // A dropped bitmap file, the index-th of the drop, in a cascade from the
    // visible corner; false (and nothing placed) when it cannot be loaded.
    BOOL PlaceDroppedBitmap(const QString& path, int index, Status* why = nullptr);

    // ---- Text entry (canvas_text_entry.cpp) ----
    // The frame a text gets when the user drew none, from character counts.
    SIZE EstimateTextFrame(const std::string& text, BOOL wrap) const;
    // The text tool's frame (m_rcDrag) is dragged: the dialog opens empty for a new text.
    void BeginNewText();
    void BeginTextEdit(CPageObject* obj, const RECT& frame);
    void EditSelectedText();
    // Commits the dialog's text and closes text entry. False when the dialog
    // refused its text (a character CP932 cannot hold): entry stays open.
    BOOL EndTextEdit();
    // Makes a text object of what the dialog's split took out; EndTextEdit follows.
    void SplitText();
    void JoinTexts();
    // Plain clipboard text: the dialog takes it, EndTextPaste makes the object.
    ITextEditDialog* BeginTextPaste();
    void EndTextPaste();
    // A new text object of pasted text at the visible corner, selected.
    void PasteText(const std::string& text);
    // Keeps an open dialog over the point where text entry began.
    void RepositionInPlaceEdit();
    ITextEditDialog* GetInPlaceEdit() const { return m_pInPlaceEdit.get(); }
    // The object text entry edits, if it still exists (null for a new text).
    CPageObject* EditedObject() const;

    // ---- Text formatting and user fonts (text/canvas_text_format.cpp) ----
    // n 0 to 2: user font n; FONT_FROM_DIALOG: the font dialog on the backmost text.
    void ApplyFont(int n);
    // kind TEXTSTYLE_*: bold, italic, underline (value the new state), size
    // (value 1 larger, 0 smaller), just fit, frame fit. Returns how many texts
    // run past their frames after a just fit, even at the smallest height.
    int ApplyTextStyle(int kind, int value);
    void SetTextAlign(int align);
    // TRUE when no selected text lacks bold, italic or underline (kind 1, 2, 4).
    BOOL AllSelectedTextsHave(int kind) const;
    // 4: no text selected; 3: the alignments differ; else the common one.
    int GetSelectedTextAlign() const;
    // The font dialog on user font n; the change goes to the profile at once.
    void ChangeUserFont(int n);

    // ---- Text import (text/text_import.cpp) ----
    // One text object of an imported page at the page's top-left corner, selected.
    void CreateImportedText(const std::string& text);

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
    void SetFramePens(const CFramePens& pens) { m_framePens = pens; }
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
    void AddToSelCount(int delta) { m_nSelCount += delta; }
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
    // The largest character height (as a negative lfHeight) at which the text,
    // broken at the frame's width, shows whole in the frame; never less than
    // JUSTFIT_SMALLEST_HEIGHT, where *fits tells that even that runs past it.
    LONG ComputeJustFitHeight(int left, int top, int right, int bottom, const std::string& text, const LOGFONT& lf,
                              bool* fits = nullptr) const;
    void FitFrameToText(CPageObject* obj);

    CDibHelper* GetDibHelper() const { return m_pDibHelper.get(); }
    // Marks the document modified.
    void SetModified();
    // Invalidates the whole view, erasing.
    void Repaint();
    int GetBmpDspOption() const { return m_nBmpDspOption; }
    // Keeps the option and writes it to the profile at once.
    void SetBmpDspOption(int option);

private:
    void PagesChanged();
    ICanvasTool* ActiveTool() const;
    enum class StackMove { forward, backward, toFront, toBack };
    void Restack(StackMove how);
    // Deletes the selected objects of the current page; the callers take the snapshot.
    void RemoveSelected();
    // Closes the dialog and leaves text entry, committing nothing.
    void CloseTextEntry();
    // A new text object in the default style, in front, selected.
    CPageObject* AddTextObject(const RECT& frame, std::string text);
    // Renumbers the current page's drawing positions in `order` (back to front).
    void Renumber(const std::vector<int>& order);
    void StoreStream(CArchive& ar, int mode) const;
    Status LoadStream(CArchive& ar, int mode);

    CCanvasPages m_pages;
    int m_nSelCount = 0;
    CUndoSnapshot m_undo;
    CToolState m_tools;
    std::array<std::unique_ptr<ICanvasTool>, 4> m_apTools;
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
    // The open text editing dialog, a window of m_pView.
    std::unique_ptr<ITextEditDialog> m_pInPlaceEdit;
};
