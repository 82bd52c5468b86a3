#pragma once
// The in-memory model of a whole document with its editing state. The canvas is
// a façade: its state lives in small parts (the book with its pages and
// selection, the edit history, display options and frame pens, user fonts, tool
// state) that it forwards to. Every operation that changes the book is one
// edit (document_edit.h), so one step of the history. Drawing it is the
// renderer's (render/page_renderer.h), which only reads it.

#include <QRect>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/canvas_editor.h"
#include "document/display_options.h"
#include "document/edit_history.h"
#include "document/page_book.h"
#include "document/page_object.h"
#include "document/text_edit_dialog.h"
#include "document/tool_state.h"
#include "document/user_fonts.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/status.h"
#include "res/resource.h"
#include "text/text_rules.h"

class CArchive;
class CDibHelper;
class CDocumentEdit;
class CEditRecord;
struct CBookChange;
struct CStorageNode;
class CKivelonCntrItem;
class CKivelonDoc;
class ICanvasPrompts;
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
constexpr int TEXTSTYLE_VERTICAL = 32;  // written in columns (value 1) or in rows
constexpr int TEXTSTYLE_FRAMEFIT = ID_TEXT_FRAME_FIT;
// Character heights the just fit chooses from: below the smallest, text is
// too small to read on screen or paper; the largest is where the size
// command stops.
constexpr LONG JUSTFIT_SMALLEST_HEIGHT = 10;
constexpr LONG JUSTFIT_LARGEST_HEIGHT = 1000;
// ApplyFont: the font chosen in the font dialog, after the three user fonts.
constexpr int FONT_FROM_DIALOG = 3;

class CPageCanvas {
public:
    CPageCanvas();
    ~CPageCanvas();
    CPageCanvas(const CPageCanvas&) = delete;
    CPageCanvas& operator=(const CPageCanvas&) = delete;

    // The window that shows the canvas and the one that asks the user. A text
    // editing dialog open over another view closes, its text lost: the window
    // goes with its view.
    void SetView(ICanvasView* view);
    ICanvasView* GetView() const { return m_pView; }
    // The text dialog goes with the prompts that made it, as with the view.
    void SetPrompts(ICanvasPrompts* prompts);
    ICanvasPrompts* GetPrompts() const { return m_pPrompts; }
    void SetDocument(CKivelonDoc* doc) { m_pDocument = doc; }
    CKivelonDoc* GetDocument() const { return m_pDocument; }
    // The part of the page the window shows, in page units, and its zoom in
    // percent, as the window says whenever it scrolls, zooms or changes size.
    // Pasted and dropped objects go to its top-left corner; a drag beyond it
    // scrolls; handles keep their size on the screen.
    void SetVisibleArea(const QRect& area, int zoom = 100)
    {
        m_rcVisible = area;
        m_nZoom = zoom;
    }
    const QRect& VisibleArea() const { return m_rcVisible; }
    POINT VisibleCorner() const { return POINT{m_rcVisible.x(), m_rcVisible.y()}; }
    int VisibleZoom() const { return m_nZoom; }

    // Tools and line settings
    // Each setter tells the document, so the commands' check marks follow.
    void SetTool(int tool);
    int GetTool() const { return Tools().m_nTool; }
    void SetDrawShape(int n);
    int GetDrawShape() const { return Tools().m_nDrawShape; }
    void SetDrawWidth(int n);
    int GetDrawWidth() const { return Tools().m_nDrawWidth; }
    void SetDrawStyle(int n);
    int GetDrawStyle() const { return Tools().m_nDrawStyle; }
    // The colours of new line drawings, kept in the profile as they change.
    void SetDrawLineColor(COLORREF color);
    COLORREF GetDrawLineColor() const { return Tools().m_crDrawLine; }
    void SetDrawFillColor(COLORREF color);
    COLORREF GetDrawFillColor() const { return Tools().m_crDrawFill; }
    BOOL IsMouseDown() const { return Tools().m_drag.m_bMouseDown; }
    void SetMouseDown(BOOL b) { Tools().m_drag.m_bMouseDown = b; }
    void SetItemActive(BOOL b);
    BOOL IsItemActive() const { return Tools().m_bItemActive; }
    BOOL IsInPlaceEditing() const { return Tools().m_text.m_bInPlaceEditing; }
    CToolState& Tools() { return m_editor.Tools(); }
    const CToolState& Tools() const { return m_editor.Tools(); }
    // The editing state: tools, gesture, text entry, history.
    CCanvasEditor& Editor() { return m_editor; }
    const CCanvasEditor& Editor() const { return m_editor; }

    // ---- The mouse (canvas_mouse.cpp): page points, as the view maps them ----
    // The behaviour of tool `toolId` (ID_TOOL_CURSOR ...) in place of the editor's own.
    void InstallTool(int toolId, std::unique_ptr<ICanvasTool> tool);
    void OnLButtonDown(UINT flags, POINT p);
    void OnMouseMove(UINT flags, POINT p);
    void OnLButtonUp(UINT flags, POINT p);
    void OnLButtonDblClk(UINT flags, POINT p);
    void StartDrag(POINT p);
    // The edit of a gesture that lasts from one mouse message to another (a drag
    // of the selection, a line dragged out): opened once, ended at the release.
    CDocumentEdit& BeginGestureEdit(const QString& name);
    CDocumentEdit* GestureEdit() const { return m_editor.GestureEdit().get(); }
    void EndGestureEdit();
    // The resize cursor of handle 1 to 8; false for anything else.
    BOOL SetHandleCursor(int handle);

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
    // The deltas of this move of corner handle 1 to 4 with Shift held: the
    // frame caught at the press keeps the proportions it had then, following
    // the larger relative change of width and height since `press`, and the
    // selection stays inside the page.
    POINT ProportionalResize(int handle, const RECT& bounds, POINT press, POINT p) const;
    // Scrolls a step toward p when p lies outside the visible part of the page.
    void AutoScroll(POINT p);
    // Snaps the selected objects to the grid ("Grid Put"), as a button up does.
    void SnapSelection();

    // ---- Object commands (canvas_objects.cpp) ----
    void DeleteSelected();
    void SetTransparency(BOOL on);
    BOOL AnySelectedTransparent() const;
    void MoveForward() { Restack(StackMove::forward); }
    void MoveBackward() { Restack(StackMove::backward); }
    void MoveToFront() { Restack(StackMove::toFront); }
    void MoveToBack() { Restack(StackMove::toBack); }
    void AlignSelected(int command);
    // Adds a new object to the current page, in front of all, selected; within
    // the caller's edit.
    CPageObject* AddSelectedInFront(PageObjectPtr obj);
    // A new embedded item object near the visible corner, selected, in front:
    // 200 x 200, or a picture's frame of the size given; one step.
    const CPageObject* CreateOleObject(CKivelonCntrItem* item, SIZE size = {200, 200});
    // The item of the one selected object, when that is an embedded item.
    CKivelonCntrItem* SelectedItem() const;
    // A new bitmap object of the DIB at `topLeft`, selected, in front, as one
    // step with the objects deselected before it; null when there is no DIB.
    const CPageObject* AddBitmapObject(HDIB dib, DWORD size, POINT topLeft, const QString& stepName);
    // A dropped bitmap file, the index-th of the drop, in a cascade from the
    // visible corner; false (and nothing placed) when it cannot be loaded.
    BOOL PlaceDroppedBitmap(const QString& path, int index, Status* why = nullptr);

    // ---- Turning, mirroring and sizes of pictures (canvas_turning.cpp) ----
    // ID_OBJECT_ROTATE_RIGHT, ID_OBJECT_ROTATE_LEFT, ID_OBJECT_FLIP_HORZ or
    // ID_OBJECT_FLIP_VERT on the selected pictures and line drawings, one step:
    // pictures are rewritten, turned frames turn about their centre, held
    // inside the page; straight lines change direction.
    void TurnSelected(int command);
    // Whether the command would change anything of the selection.
    BOOL CanTurnSelected(int command) const;
    // Each selected picture one unit per pixel, its top-left corner kept; one step.
    void OriginalSizeSelected();
    BOOL CanOriginalSizeSelected() const;

    // ---- Colours of line drawings (canvas_line_colors.cpp) ----
    // ID_LINE_COLOR or ID_LINE_FILL_COLOR: asks for a colour; the selected line
    // drawings (the filled ones for a fill) take it, one step, and with the line
    // tool so do new drawings.
    void ChooseLineColor(int command);
    BOOL CanChooseLineColor(int command) const;

    // ---- Text entry (canvas_text_entry.cpp) ----
    // The frame a text gets when the user drew none, from character counts; for
    // vertical text its columns count down the page.
    SIZE EstimateTextFrame(const std::string& text, BOOL wrap, bool vertical = false) const;
    // New texts are set in columns: the default font is a vertical one.
    bool DefaultFontIsVertical() const;
    // The text tool's frame (m_rcDrag) is dragged: the dialog opens empty for a new text.
    void BeginNewText();
    void BeginTextEdit(const CPageObject* obj, const RECT& frame);
    void EditSelectedText();
    // Commits the dialog's text and closes text entry. False when the dialog
    // refused its text (a character CP932 cannot hold): entry stays open.
    BOOL EndTextEdit();
    // Makes a text object of what the dialog's split took out and commits the
    // rest (EndTextEdit), as one step.
    BOOL SplitText();
    void JoinTexts();
    // Plain clipboard text: the dialog takes it, EndTextPaste makes the object;
    // one step from the deselection to the new object.
    ITextEditDialog* BeginTextPaste();
    void EndTextPaste();
    // A new text object of pasted text at the visible corner, selected.
    void PasteText(const std::string& text);
    // Keeps an open dialog over the point where text entry began.
    void RepositionInPlaceEdit();
    ITextEditDialog* GetInPlaceEdit() const { return m_editor.TextDialog(); }
    // The object text entry edits, if it still exists (null for a new text).
    const CPageObject* EditedObject() const;

    // ---- Text formatting and user fonts (canvas_text_format.cpp) ----
    // n 0 to 2: user font n; FONT_FROM_DIALOG: the font dialog on the backmost text.
    void ApplyFont(int n);
    // kind TEXTSTYLE_*: bold, italic, underline, vertical (value the new state),
    // size (value 1 larger, 0 smaller), just fit, frame fit. Returns how many texts
    // run past their frames after a just fit, even at the smallest height.
    int ApplyTextStyle(int kind, int value);
    void SetTextAlign(int align);
    // TRUE when no selected text lacks bold, italic, underline or vertical
    // writing (kind 1, 2, 4, 32).
    BOOL AllSelectedTextsHave(int kind) const;
    // 4: no text selected; 3: the alignments differ; else the common one.
    int GetSelectedTextAlign() const;
    // The font dialog on user font n; the change goes to the profile at once.
    void ChangeUserFont(int n);

    // One text object of an imported page at the page's top-left corner, selected
    // (text/text_import.h spreads a file over pages with it).
    void CreateImportedText(const std::string& text);

    // Display options ("View Grid", "View Rect", "Grid Put", "Smooth Pictures")
    // and frame pens
    const CDisplayOptions& DisplayOptions() const { return m_display; }
    void SetGridPut(BOOL b) { m_display.m_bGridPut = b; }
    BOOL GetGridPut() const { return m_display.m_bGridPut; }
    void SetGridView(BOOL b) { m_display.m_bGridView = b; }
    BOOL GetGridView() const { return m_display.m_bGridView; }
    void SetFrameView(BOOL b) { m_display.m_bFrameView = b; }
    BOOL GetFrameView() const { return m_display.m_bFrameView; }
    void SetSmoothPictures(BOOL b) { m_display.m_bSmoothPictures = b; }
    BOOL GetSmoothPictures() const { return m_display.m_bSmoothPictures; }
    void LoadDisplayOptions() { m_display = CDisplayOptions::FromProfile(); }
    // Each flips its option and writes it to the profile; "Grid Put" also snaps
    // the page's objects, one step.
    void ToggleGridView();
    void ToggleFrameView();
    void ToggleGridPut();
    // How texts are set ("Kinsoku", "Ruby"): alike on every device, in the fits
    // and in the estimated frames. Each toggle writes the profile and shows
    // every page again; the book does not change.
    TextRules GetTextRules() const { return TextRules{m_display.m_bKinsoku != 0, m_display.m_bRuby != 0}; }
    void SetTextRules(const TextRules& rules);
    void ToggleKinsoku();
    void ToggleRuby();
    void ToggleSmoothPictures();
    void LoadFramePens() { m_framePens = CFramePens::FromProfile(); }
    void SetFramePens(const CFramePens& pens) { m_framePens = pens; }
    const CFramePens& FramePens() const { return m_framePens; }
    static RECT SnapRectToGrid(RECT r);
    // Stores snapped rectangles for the current page's objects (the selected
    // ones only), within the caller's edit.
    void SnapPageObjects(BOOL selectedOnly);

    // Every object of every page, in array order (which carries no meaning).
    const PageObjectList& Objects() const { return m_book.Objects(); }
    int GetObjectCount() const { return int(m_book.Objects().size()); }
    const CPageObject* GetObject(int index) const { return m_book.Object(std::size_t(index)); }
    // Appends a new object, taking ownership; outside an edit the history is
    // given up (so a book is built). The caller rebuilds the page list.
    CPageObject* AddObject(PageObjectPtr obj) { return m_book.Append(std::move(obj)); }
    // Indices into Objects() of the current page's objects, back to front.
    const std::vector<int>& PageList() const { return m_book.PageList(); }
    int GetPageListCount() const { return int(m_book.PageList().size()); }
    const CPageObject* PageListObject(int pos) const { return GetObject(PageList()[std::size_t(pos)]); }
    // The drawing list of any page, built afresh.
    std::vector<int> BuildPageList(UINT page) const { return m_book.BuildPageList(page); }
    std::vector<std::vector<int>> BuildPageLists(UINT pages) const { return m_book.BuildPageLists(pages); }
    // The book itself, for edits and for reading.
    CPageBook& Book() { return m_book; }
    const CPageBook& Book() const { return m_book; }

    // Pages. Turning the page is no change of the document.
    UINT GetCurPage() const { return m_book.CurPage(); }
    UINT GetPageCount() const { return m_book.PageCount(); }
    void SetCurPage(UINT n);
    void SetPageCount(UINT n);
    void InsertPage();
    void DeletePage();
    // Pages as a whole (canvas_pages.cpp), each one step. Page numbers outside
    // the book and repeated ones are left out; the current page follows its page.
    // The pages, in their order, put together so that the first becomes page
    // `to` (held to the book); the others keep their order around them.
    void MovePages(std::vector<UINT> pages, UINT to, const QString& stepName);
    // Each of the pages passes the page before it (step -1) or after it (+1)
    // that is not one of them; false when none can.
    BOOL MovePagesBy(std::vector<UINT> pages, int step);
    BOOL CanMovePagesBy(std::vector<UINT> pages, int step) const;
    // A copy of each page right after it, with a copy of each of its objects:
    // bitmap blocks shared, embedded items with numbers and storages of their
    // own. The copy of the first page becomes the current page.
    void DuplicatePages(std::vector<UINT> pages);
    // The pages and their objects go; one empty page stays when all go. The
    // current page, if it went, becomes the page that took its place.
    void DeletePages(std::vector<UINT> pages);

    // Page list and selection. The count is of the selected objects of the
    // current page, always as the flags say.
    void RebuildPageList() { m_book.RebuildPageList(); }
    int GetSelCount() const { return m_book.SelCount(); }
    // Selects or deselects one object, no step of its own.
    void SelectObject(const CPageObject* obj, bool selected);
    void DeselectAll();
    const CPageObject* FindSelected(int type) const;
    int GetPasteCount() const { return m_nPasteCount; }
    void SetPasteCount(int n) { m_nPasteCount = n; }

    // Streams: mode 0 document, mode 1 clipboard. A damaged or foreign stream
    // leaves the canvas as it was; a clipboard stream read is one step.
    Status Serialize(CArchive& ar, int mode);
    // Writing alone, which changes nothing.
    Status Store(CArchive& ar, int mode) const { return m_book.Store(ar, mode); }
    int GetLoadedVersion() const { return m_nLoadedVersion; }

    // The edit history. Undo and Redo do nothing while an edit is open.
    CEditHistory& History() { return m_editor.History(); }
    const CEditHistory& History() const { return m_editor.History(); }
    BOOL IsUndoAvailable() const { return History().CanUndo() && !IsEditOpen(); }
    BOOL IsRedoAvailable() const { return History().CanRedo() && !IsEditOpen(); }
    void Undo();
    void Redo();
    // With one level of undo, as the program always had, a click on the page and
    // a change of page drop the step; with more levels they keep it.
    void DropSingleStep();
    // An edit is recording.
    bool IsEditOpen() const { return m_editor.OpenEdit() != nullptr; }
    // An embedded item's storage changed, one step.
    void ReplaceItemStorage(CKivelonCntrItem* item, const std::shared_ptr<const CStorageNode>& storage,
                            const QString& stepName);

    // User fonts
    void LoadUserFont(int n) { m_fonts.Load(n); }
    void SaveUserFont(int n) const { m_fonts.Save(n); }
    const LOGFONT& GetUserFont(int n) const { return m_fonts.Font(n); }
    COLORREF GetUserFontColor(int n) const { return m_fonts.Color(n); }
    const char* GetUserFontStyle(int n) const { return m_fonts.Style(n); }
    void SetUserFont(int n, const LOGFONT& lf, const char* style, COLORREF color) { m_fonts.Set(n, lf, style, color); }
    void GetDefaultTextStyle(LOGFONT* lf) const;

    // Fitting text (canvas_text_fit.cpp)
    // The largest character height (as a negative lfHeight) at which the text,
    // broken at the frame's width, shows whole in the frame; never less than
    // JUSTFIT_SMALLEST_HEIGHT, where *fits tells that even that runs past it.
    LONG ComputeJustFitHeight(int left, int top, int right, int bottom, const std::string& text, const LOGFONT& lf,
                              bool* fits = nullptr) const;
    void FitFrameToText(CPageObject* obj);

    CDibHelper* GetDibHelper() const { return m_pDibHelper.get(); }
    // The document shows the whole page again, as after a gesture ends.
    void RequestRepaint();
    int GetBmpDspOption() const { return m_nBmpDspOption; }
    // Keeps the option and writes it to the profile at once.
    void SetBmpDspOption(int option);

private:
    friend class CDocumentEdit;
    // The document tells its windows.
    void Announce(const CBookChange& change);
    // undone: the record was taken back, else done again.
    void AnnounceUndone(const CEditRecord* record, UINT shownPage, bool undone);
    void PagesChanged();
    void EditorChanged();
    enum class StackMove { forward, backward, toFront, toBack };
    void Restack(StackMove how);
    // Deletes the selected objects of the current page within the caller's edit.
    void RemoveSelected();
    // Closes the dialog and leaves text entry, committing nothing.
    void CloseTextEntry();
    // Into the open edit: what the text tool's press deselected.
    void RecordPressSelection();
    // A new text object in the default style, in front, selected; written
    // vertically or not when told, else as the default font is.
    CPageObject* AddTextObject(const RECT& frame, std::string text, std::optional<bool> vertical = {});
    // Renumbers the current page's drawing positions in `order` (back to front).
    void Renumber(const std::vector<int>& order);
    // The pages in `order` (every page once, in its new place), one step;
    // false when that is the order they have.
    BOOL ReorderPages(const std::vector<UINT>& order, const QString& stepName);

    CPageBook m_book;
    CCanvasEditor m_editor;
    CDisplayOptions m_display;
    CFramePens m_framePens;
    CUserFonts m_fonts;
    int m_nPasteCount = 0;
    int m_nBmpDspOption = 0;
    std::unique_ptr<CDibHelper> m_pDibHelper;
    ICanvasView* m_pView = nullptr;
    ICanvasPrompts* m_pPrompts = nullptr;
    QRect m_rcVisible{0, 0, 0, 0};
    int m_nZoom = 100;
    CKivelonDoc* m_pDocument = nullptr;
    int m_nLoadedVersion = 0;
};
