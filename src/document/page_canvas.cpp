/*
 * Carries out the canvas operations that change pages, selection, display options and tool
 * settings, and tells the document about them. Changes to the book run inside a CDocumentEdit,
 * which is opened first and committed last. Display options and tool settings go straight to their
 * own state, some also to the profile. Notices leave through m_pDocument and are dropped while it
 * is null. Page turns, undo and stream reading also pass through here, and they keep the current
 * page's drawing list in step with the book.
 */
#include "document/page_canvas.h"

#include <algorithm>

#include "document/book_change.h"
#include "document/canvas_prompts.h"
#include "document/canvas_tool.h"
#include "document/canvas_view.h"
#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/document_edit.h"
#include "document/edit_record.h"
#include "document/kivelon_doc.h"
#include "document/page_geometry.h"
#include "platform/archive.h"
#include "platform/profile.h"

namespace {
constexpr const char* kBmpDspOption = "BmpDspOption";
// Colours of new line drawings, as COLORREF numbers.
constexpr const char* kLineColor = "Line Color";
constexpr const char* kFillColor = "Fill Color";
}  // namespace

// The editor is handed the address of m_book, so m_book has to stay declared before m_editor:
// members are built in declaration order.
CPageCanvas::CPageCanvas() : m_editor(&m_book), m_pDibHelper(std::make_unique<CDibHelper>())
{
    for (int n = 0; n < USER_FONT_COUNT; ++n)
        m_fonts.Load(n);
    m_nBmpDspOption = GetProfileInt(profile::kSettings, kBmpDspOption, 0);
    // The mask keeps the low 24 bits, the blue, green and red bytes of a COLORREF. A stored -1
    // becomes 0x00FFFFFF, white, instead of a number with its top byte set.
    Tools().m_crDrawLine = COLORREF(GetProfileInt(profile::kSettings, kLineColor, 0)) & 0x00FFFFFF;
    Tools().m_crDrawFill = COLORREF(GetProfileInt(profile::kSettings, kFillColor, 0)) & 0x00FFFFFF;
    // A change that no edit recorded cannot be taken back: the steps before it
    // no longer fit the book.
    m_book.SetUnrecordedHandler([this] { History().Clear(); });
    // The history is also the context object, so these connections end with it. The lambdas read
    // m_pDocument at the time of the signal, so a document set later is still told.
    QObject::connect(&History(), &CEditHistory::changed, &History(), [this] {
        if (m_pDocument)
            m_pDocument->OnHistoryChanged();
    });
    QObject::connect(&History(), &CEditHistory::cleanChanged, &History(), [this](bool clean) {
        if (m_pDocument)
            m_pDocument->OnHistoryCleanChanged(clean);
    });
}

CPageCanvas::~CPageCanvas()
{
    // Nothing is told while the canvas goes.
    m_pDocument = nullptr;
    // The pointer is cleared first because dropping a half-done gesture could otherwise still
    // reach the document.
    m_editor.ForgetGestureEdit();
}

void CPageCanvas::SetBmpDspOption(int option)
{
    m_nBmpDspOption = option;
    WriteProfileInt(profile::kSettings, kBmpDspOption, option);
}

void CPageCanvas::SetView(ICanvasView* view)
{
    // Setting the same view again keeps the dialog open. For another view, entry closes while
    // m_pView still names the old one.
    if (view != m_pView && m_editor.TextDialog())
        CloseTextEntry();
    m_pView = view;
}

void CPageCanvas::SetPrompts(ICanvasPrompts* prompts)
{
    if (prompts != m_pPrompts && m_editor.TextDialog())
        CloseTextEntry();
    m_pPrompts = prompts;
}

void CPageCanvas::Announce(const CBookChange& change)
{
    if (!m_pDocument)
        return;
    m_pDocument->OnBookChanged(change);
    m_pDocument->OnCanvasPagesChanged();
}

// Goes to Announce directly, so unlike PagesChanged it is sent even while an edit is open.
void CPageCanvas::RequestRepaint()
{
    CBookChange change;
    change.page = GetCurPage();
    change.wholePage = true;
    Announce(change);
}

void CPageCanvas::EditorChanged()
{
    if (m_pDocument)
        m_pDocument->OnEditorChanged();
}

void CPageCanvas::PagesChanged()
{
    // An open edit tells of it when it ends.
    if (IsEditOpen())
        return;
    CBookChange change;
    change.page = GetCurPage();
    change.pagesChanged = true;
    change.wholePage = true;
    Announce(change);
}

void CPageCanvas::SetTool(int tool)
{
    Tools().m_nTool = tool;
    EditorChanged();
}

void CPageCanvas::SetDrawShape(int n)
{
    Tools().m_nDrawShape = n;
    EditorChanged();
}

void CPageCanvas::SetDrawWidth(int n)
{
    Tools().m_nDrawWidth = n;
    EditorChanged();
}

void CPageCanvas::SetDrawStyle(int n)
{
    Tools().m_nDrawStyle = n;
    EditorChanged();
}

void CPageCanvas::SetDrawLineColor(COLORREF color)
{
    Tools().m_crDrawLine = color;
    WriteProfileInt(profile::kSettings, kLineColor, int(color));
    EditorChanged();
}

void CPageCanvas::SetDrawFillColor(COLORREF color)
{
    Tools().m_crDrawFill = color;
    WriteProfileInt(profile::kSettings, kFillColor, int(color));
    EditorChanged();
}

void CPageCanvas::SetItemActive(BOOL b)
{
    Tools().m_bItemActive = b;
    EditorChanged();
}

// The name counts only on the call that opens the edit; later calls of the same gesture return the
// open edit and ignore theirs.
CDocumentEdit& CPageCanvas::BeginGestureEdit(const QString& name)
{
    std::unique_ptr<CDocumentEdit>& edit = m_editor.GestureEdit();
    if (!edit)
        edit = std::make_unique<CDocumentEdit>(*this, name);
    return *edit;
}

void CPageCanvas::EndGestureEdit()
{
    // Moving the edit out first leaves the editor's slot empty while Commit runs, and the edit is
    // destroyed on return. Without an open gesture nothing happens.
    std::unique_ptr<CDocumentEdit> edit = std::move(m_editor.GestureEdit());
    if (edit)
        edit->Commit();
}

void CPageCanvas::DropSingleStep()
{
    if (History().Limit() == 1 && !IsEditOpen())
        History().Clear();
}

void CPageCanvas::AnnounceUndone(const CEditRecord* record, UINT shownPage, bool undone)
{
    CBookChange change;
    change.page = GetCurPage();
    change.area = record->Area();
    // A step that moves to another page counts as a page change even if the record changes no
    // pages: shown 2, now 3 gives pagesChanged, and with it wholePage.
    change.pagesChanged = record->ChangesPages() || shownPage != GetCurPage();
    change.selectionChanged = true;
    change.wholePage = change.pagesChanged;
    change.touchedPages = undone ? record->TouchedBefore() : record->TouchedAfter();
    change.pageOrigin = undone ? record->OriginBefore() : record->OriginAfter();
    change.everyPage = record->LosesPages();
    Announce(change);
}

void CPageCanvas::Undo()
{
    if (IsEditOpen())
        return;
    // Read before the step is taken back, since that can change the current page and
    // AnnounceUndone compares the two.
    const UINT shown = GetCurPage();
    if (const CEditRecord* record = History().Undo())
        AnnounceUndone(record, shown, true);
}

void CPageCanvas::Redo()
{
    if (IsEditOpen())
        return;
    const UINT shown = GetCurPage();
    if (const CEditRecord* record = History().Redo())
        AnnounceUndone(record, shown, false);
}

// Page 0 leaves the current page as it is, but the list is still rebuilt and the document told. No
// edit is opened, so a page turn is no step.
void CPageCanvas::SetCurPage(UINT n)
{
    if (n != 0)
        m_book.SetCurPage(n);
    DropSingleStep();
    RebuildPageList();
    PagesChanged();
}

void CPageCanvas::SetPageCount(UINT n)
{
    CDocumentEdit edit(*this, QStringLiteral("ページ追加"));
    if (n != 0)
        m_book.SetPageCount(n);
    RebuildPageList();
    edit.RepaintAll();
    edit.Commit();
}

void CPageCanvas::InsertPage()
{
    CDocumentEdit edit(*this, QStringLiteral("ページ追加"));
    m_book.InsertPage();
    edit.Commit();
}

void CPageCanvas::DeletePage()
{
    CDocumentEdit edit(*this, QStringLiteral("ページ削除"));
    m_book.DeletePage();
    edit.Commit();
}

void CPageCanvas::SelectObject(const CPageObject* obj, bool selected)
{
    CDocumentEdit edit(*this, QString());
    m_book.Select(obj, selected);
    edit.Commit();
}

void CPageCanvas::DeselectAll()
{
    CDocumentEdit edit(*this, QString());
    // Visits the current page's objects only.
    for (int index : PageList())
        m_book.Select(GetObject(index), false);
    edit.Commit();
}

// Type 0 matches any type. The list runs back to front, so the backmost match is returned, or null
// if there is none.
const CPageObject* CPageCanvas::FindSelected(int type) const
{
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (obj->IsSelected() && (type == 0 || obj->GetType() == type))
            return obj;
    }
    return nullptr;
}

void CPageCanvas::ReplaceItemStorage(CKivelonCntrItem* item, const std::shared_ptr<const CStorageNode>& storage,
                                     const QString& stepName)
{
    if (!item)
        return;
    CDocumentEdit edit(*this, stepName);
    // Recorded while the item still holds its old storage; after SetSharedStorage that would be
    // gone from the item.
    m_book.Record()->StorageReplaced(item);
    // Searches the whole book, not just the page list, as objects on other pages may show the same
    // item.
    for (const PageObjectPtr& obj : Objects())
        if (obj->GetItem() == item)
            m_book.Record()->TouchPage(obj->GetPage());
    item->SetSharedStorage(storage);
    edit.RepaintAll();
    edit.Commit();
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
    RequestRepaint();
}

void CPageCanvas::ToggleFrameView()
{
    m_display.m_bFrameView = !m_display.m_bFrameView;
    m_display.SaveFrameView();
    RequestRepaint();
}

// Sets the rules for this canvas only: unlike the toggles, it neither writes the profile nor asks
// for a repaint.
void CPageCanvas::SetTextRules(const TextRules& rules)
{
    m_display.m_bKinsoku = rules.kinsoku;
    m_display.m_bRuby = rules.ruby;
}

void CPageCanvas::ToggleKinsoku()
{
    m_display.m_bKinsoku = !m_display.m_bKinsoku;
    m_display.SaveKinsoku();
    RequestRepaint();
}

void CPageCanvas::ToggleRuby()
{
    m_display.m_bRuby = !m_display.m_bRuby;
    m_display.SaveRuby();
    RequestRepaint();
}

void CPageCanvas::ToggleSmoothPictures()
{
    m_display.m_bSmoothPictures = !m_display.m_bSmoothPictures;
    m_display.SaveSmoothPictures();
    RequestRepaint();
}

void CPageCanvas::ToggleGridPut()
{
    m_display.m_bGridPut = !m_display.m_bGridPut;
    m_display.SaveGridPut();
    CDocumentEdit edit(*this, QStringLiteral("ｸﾞﾘｯﾄﾞへ配置"));
    // The new state of the option is not tested, so objects are snapped when it is switched off as
    // well as on.
    SnapPageObjects(FALSE);
    edit.RepaintAll();
    edit.Commit();
}

// The leading :: picks the free function; without it the member would call itself without end.
RECT CPageCanvas::SnapRectToGrid(RECT r) { return ::SnapRectToGrid(r); }

void CPageCanvas::SnapPageObjects(BOOL selectedOnly)
{
    for (int index : PageList()) {
        const CPageObject* obj = GetObject(index);
        if (selectedOnly && !obj->IsSelected())
            continue;
        const RECT snapped = SnapRectToGrid(obj->GetRect());
        // Only objects that really move go through m_book.Change, which gives write access to an
        // otherwise const object. One already on the grid is left alone.
        if (snapped != obj->GetRect())
            m_book.Change(obj)->SetRect(snapped);
    }
}

void CPageCanvas::SnapSelection()
{
    CDocumentEdit edit(*this, QStringLiteral("ｸﾞﾘｯﾄﾞへ配置"));
    SnapPageObjects(TRUE);
    edit.Commit();
}

Status CPageCanvas::Serialize(CArchive& ar, int mode)
{
    if (ar.IsStoring())
        return Store(ar, mode);
    CBookStream read;
    // Everything is read into a local first, so a failed read returns before the canvas is
    // touched.
    if (Status s = CPageBook::Read(ar, mode, m_pDocument, m_nPasteCount, &read); !s.Ok())
        return s;
    m_nLoadedVersion = read.version;
    if (mode == SERIALIZE_CLIPBOARD) {
        // The pasted objects become the selection, in front: one step.
        CDocumentEdit edit(*this, QStringLiteral("貼り付け"));
        DeselectAll();
        // Counted before anything is appended. With 5 objects on the page, three pasted ones get
        // positions 5, 6 and 7, keeping their order among themselves.
        const int base = GetPageListCount();
        int i = 0;
        for (auto& obj : read.objects) {
            obj->SetZOrder(base + i++);
            // Pasted objects land on the page now shown, whatever page they carried in the stream.
            obj->SetPage(GetCurPage());
            obj->SetSelected(TRUE);
            m_book.Append(std::move(obj));
        }
        // Appending does not update the page list, so it is rebuilt once after the loop, before
        // the edit is committed.
        RebuildPageList();
        edit.Commit();
        return {};
    }
    // A document is read into a new canvas, before there is anything to undo.
    m_book.Load(std::move(read.objects), read.pageCount);
    // Rebuilt before the notice goes out, so that a document that reads the page list in response
    // finds the new objects.
    RebuildPageList();
    PagesChanged();
    return {};
}
