// The text commands of the view: entering, splitting and joining texts, pasting
// plain text, the formatting commands with their questions and check marks, and
// the user fonts. The canvas does the work; the view asks and shows.
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>

#include "dialogs/dialog_template.h"
#include "document/page_canvas.h"
#include "platform/message_box.h"
#include "res/resource.h"
#include "text/font_dlg.h"
#include "text/text_edit_dlg.h"
#include "view/kivelon_view.h"

namespace {

// Longer texts are not pasted (the text window's own bound).
constexpr qsizetype kMaxPastedTextLength = kMaxEditTextLength;

// Keeps the text dialog over its text while the window moves or changes size.
class AnchorWatcher : public QObject {
public:
    // The parent owns the watcher, so the watcher and its callback go when the parent does, and Qt
    // then drops it from the objects it filters.
    AnchorWatcher(QObject* parent, std::function<void()> moved) : QObject(parent), m_moved(std::move(moved)) {}

protected:
    // Only looks on: the base filter returns false, so the watched widget still handles its own
    // move or resize.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            m_moved();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_moved;
};

}  // namespace

// Builds the dialog and ties everything that keeps it in place to its lifetime. The watcher is its
// child and the scroll bar connections have it as their context, so nothing calls
// RepositionInPlaceEdit() on its behalf once it is destroyed.
std::unique_ptr<ITextEditDialog> CKivelonView::CreateTextEditDialog()
{
    auto dlg = std::make_unique<CTextEditDlg>(this, viewport(), [this](int id) { ExecuteCommand(id); });
    auto* watcher = new AnchorWatcher(dlg.get(), [this] { m_pCanvas->RepositionInPlaceEdit(); });
    // Both are watched because the view gets no move event when the whole frame moves, and the
    // frame gets none when only the view changes its place or size inside it.
    window()->installEventFilter(watcher);
    installEventFilter(watcher);
    // Scrolling moves the page under the dialog without moving or resizing a widget that is
    // watched, so the bars need connections of their own.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, dlg.get(), [this] { m_pCanvas->RepositionInPlaceEdit(); });
    // While a text is entered the page does not scroll up and down.
    verticalScrollBar()->setEnabled(false);
    // Hung on the destruction of the dialog, so the bar comes back whichever way the entry ends.
    // The view is the context, so the lambda does not run on a view that is gone.
    connect(dlg.get(), &QObject::destroyed, this, [this] { verticalScrollBar()->setEnabled(true); });
    return dlg;
}

// The three arguments go in as the dialog's starting values and come out as the choice. After
// Cancel they are untouched and the result is false.
bool CKivelonView::ChooseFont(LOGFONT* lf, COLORREF* color, std::string* styleName)
{
    CFontDlg dlg(this);
    dlg.SetFont(*lf, *color, *styleName);
    if (dlg.DoModal() != IDOK)
        return false;
    *lf = dlg.GetLogFont();
    *color = dlg.GetColor();
    *styleName = dlg.GetStyleName();
    return true;
}

// True when no entry is open, so callers need not ask first; otherwise the answer is that of
// EndTextEdit().
bool CKivelonView::FinishTextEntry()
{
    if (!m_pCanvas->IsInPlaceEditing())
        return true;
    return m_pCanvas->EndTextEdit();
}

// The length is tested before BeginTextPaste(), so a refused text leaves the canvas as it was.
void CKivelonView::PasteText()
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (QGuiApplication::clipboard()->text().size() > kMaxPastedTextLength) {
        // The message counts in units of ten thousand characters by integer division, so the bound
        // should stay a multiple of 10000 for the text to be exact.
        RefusePaste(QStringLiteral("文字列が長すぎます。貼り付けられるのは %1 万文字までです。")
                        .arg(kMaxPastedTextLength / 10000));
        return;
    }
    // EndTextPaste() is called even when no dialog came back, so each BeginTextPaste() here has
    // its counterpart.
    if (ITextEditDialog* dlg = m_pCanvas->BeginTextPaste())
        dlg->PasteClipboard();
    m_pCanvas->EndTextPaste();
}

// The toggles: the view's flag, the style kind, and the questions asked before
// the attribute is taken from or given to several texts.
struct CKivelonView::Toggle {
    int id;
    int kind;
    // A pointer to member, so one static table serves every view: the flag is reached through the
    // view that runs the command.
    BOOL CKivelonView::*flag;
    const char* askClear;
    const char* askSet;
};
// OnTextToggle() finds its row by the command id, so an id may stand here only once. The questions
// are UTF-8 and are converted when shown.
const CKivelonView::Toggle CKivelonView::kToggles[4] = {
    {ID_TEXT_BOLD, TEXTSTYLE_BOLD, &CKivelonView::m_bBold, "選択されている全てのテキストのボルドを解除しますか？",
     "選択されている全てのテキストをボルドに設定しますか？"},
    {ID_TEXT_ITALIC, TEXTSTYLE_ITALIC, &CKivelonView::m_bItalic,
     "選択されている全てのテキストのイタリックを解除しますか？",
     "選択されている全てのテキストをイタリックに設定しますか？"},
    {ID_TEXT_UNDERLINE, TEXTSTYLE_UNDERLINE, &CKivelonView::m_bUnderline,
     "選択されている全てのテキストのアンダーバーを解除しますか？",
     "選択されている全てのテキストをアンダーバーに設定しますか？"},
    {ID_TEXT_VERTICAL, TEXTSTYLE_VERTICAL, &CKivelonView::m_bVertical,
     "選択されている全てのテキストの縦書きを解除しますか？",
     "選択されている全てのテキストを縦書きに設定しますか？"},
};

// Registers a handler for each text command and, for those that depend on the selection, an update
// handler that sets the enabled state and check mark. The lambdas capture the view, and table
// values by copy, because they run long after the loops here have ended.
void CKivelonView::BuildTextCommands()
{
    OnCommand(ID_TEXT_EDIT, [this](int) {
        if (m_pCanvas->IsInPlaceEditing())
            m_pCanvas->EndTextEdit();
        else
            m_pCanvas->EditSelectedText();
    });
    // Unless exactly one object is selected, the command is offered only to end an entry that is
    // open. With one object selected it must be a text, and the check mark shows whether it is
    // being edited.
    OnUpdate(ID_TEXT_EDIT, [this](CCmdUI* ui) {
        const BOOL editing = m_pCanvas->IsInPlaceEditing();
        if (m_pCanvas->GetSelCount() != 1) {
            ui->Enable(editing);
            ui->SetCheck(editing ? 1 : 0);
            return;
        }
        const bool text = m_pCanvas->GetSelectedTypes() == SELTYPE_TEXT;
        ui->Enable(text);
        ui->SetCheck(text && editing ? 1 : 0);
    });
    // No update handler is registered for splitting here, so the command itself checks that an
    // entry is open and has its edit.
    OnCommand(ID_TEXT_SPLIT, [this](int) {
        if (!m_pCanvas->IsInPlaceEditing() || !m_pCanvas->GetInPlaceEdit())
            return;
        m_pCanvas->SplitText();
    });

    // Shared by the commands that make sense only while the selection consists of texts; each
    // OnUpdate() is given this same test.
    auto textOnly = [this](CCmdUI* ui) { ui->Enable(m_pCanvas->GetSelectedTypes() == SELTYPE_TEXT); };
    OnCommand(ID_TEXT_JOIN, [this](int) { m_pCanvas->JoinTexts(); });
    OnUpdate(ID_TEXT_JOIN, textOnly);

    constexpr std::pair<int, int> kFonts[] = {{ID_TEXT_DEFAULT_FONT, 0},
                                              {ID_TEXT_FONT1, 1},
                                              {ID_TEXT_FONT2, 2},
                                              {ID_TEXT_FONT, FONT_FROM_DIALOG}};
    for (auto [id, n] : kFonts) {
        OnCommand(id, [this, n](int) { m_pCanvas->ApplyFont(n); });
        OnUpdate(id, textOnly);
    }
    constexpr std::pair<int, int> kUserFonts[] = {
        {ID_OPTION_DEFAULT_FONT, 0}, {ID_OPTION_FONT1, 1}, {ID_OPTION_FONT2, 2}};
    for (auto [id, n] : kUserFonts)
        OnCommand(id, [this, n](int) { m_pCanvas->ChangeUserFont(n); });

    // The flag and the kind are copied out of the row for the update handler, while the command
    // handler needs just the id and looks the row up again.
    for (const Toggle& t : kToggles) {
        OnCommand(t.id, [this](int id) { OnTextToggle(id); });
        OnUpdate(t.id, [this, flag = t.flag, kind = t.kind](CCmdUI* ui) {
            const bool enable = m_pCanvas->GetSelectedTypes() == SELTYPE_TEXT;
            ui->Enable(enable);
            if (!enable)
                return;
            // Updating also stores the state: the view's flag takes the value found for the
            // selection. When the selection is not all text, the return above leaves the flag at
            // its last value.
            this->*flag = m_pCanvas->AllSelectedTextsHave(kind);
            ui->SetCheck(this->*flag ? 1 : 0);
        });
    }

    constexpr std::pair<int, int> kSizes[] = {{ID_TEXT_LARGER, 1}, {ID_TEXT_SMALLER, 0}};
    for (auto [id, larger] : kSizes) {
        OnCommand(id, [this, larger](int) { m_pCanvas->ApplyTextStyle(TEXTSTYLE_SIZE, larger); });
        OnUpdate(id, textOnly);
    }
    // A positive result is taken to mean that some text overflows its frame even at the smallest
    // height, which the user is told since the overflow is not shown.
    OnCommand(ID_TEXT_JUSTFIT, [this](int) {
        if (m_pCanvas->ApplyTextStyle(TEXTSTYLE_JUSTFIT, 0) > 0)
            AfxMessageBox(QStringLiteral("文字の大きさを最小の %1 にしても、テキストが枠に収まりません。"
                                         "収まらない部分は表示されません。\n"
                                         "枠を大きくするか、ﾃｷｽﾄ分割でテキストを分けて下さい。")
                              .arg(JUSTFIT_SMALLEST_HEIGHT),
                          MB_OK | MB_ICONEXCLAMATION);
    });
    OnUpdate(ID_TEXT_JUSTFIT, textOnly);
    OnCommand(ID_TEXT_FRAME_FIT, [this](int) { m_pCanvas->ApplyTextStyle(TEXTSTYLE_FRAMEFIT, 0); });
    OnUpdate(ID_TEXT_FRAME_FIT, textOnly);

    constexpr std::pair<int, int> kAligns[] = {
        {ID_TEXT_ALIGN_LEFT, 0}, {ID_TEXT_ALIGN_CENTER, 1}, {ID_TEXT_ALIGN_RIGHT, 2}};
    for (auto [id, align] : kAligns) {
        OnCommand(id, [this, align](int) { OnTextAlign(align); });
        // The alignment is asked for only when the selection is text; otherwise the item is both
        // disabled and unchecked.
        OnUpdate(id, [this, align](CCmdUI* ui) {
            const bool enable = m_pCanvas->GetSelectedTypes() == SELTYPE_TEXT;
            ui->Enable(enable);
            ui->SetCheck(enable && m_pCanvas->GetSelectedTextAlign() == align ? 1 : 0);
        });
    }
}


// Flips one attribute for the whole selection. If two selected texts are both bold, the flag is
// set, the question is askClear, and Yes applies 0 to both. If only one is bold, the flag is
// clear, askSet is shown, and both become bold.
void CKivelonView::OnTextToggle(int id)
{
    for (const Toggle& t : kToggles) {
        if (t.id != id)
            continue;
        BOOL& flag = this->*t.flag;
        // The flag follows the selection, as the update handler keeps it.
        if (m_pCanvas->GetSelectedTypes() == SELTYPE_TEXT)
            flag = m_pCanvas->AllSelectedTextsHave(t.kind);
        // A single text is changed without a question. Any answer but Yes returns before the flag
        // is flipped, so flag and texts stay in step.
        if (m_pCanvas->GetSelCount() > 1 &&
            AfxMessageBox(QString::fromUtf8(flag ? t.askClear : t.askSet), MB_YESNO) != IDYES)
            return;
        flag = !flag;
        m_pCanvas->ApplyTextStyle(t.kind, flag);
        return;
    }
}

// The value is also the index into kQuestions, so it must be 0, 1 or 2 for left, centre and right,
// as in kAligns.
void CKivelonView::OnTextAlign(int align)
{
    static const char* const kQuestions[] = {
        "選択されている全てのテキストを左寄せに設定しますか？",
        "選択されている全てのテキストを中央に設定しますか？",
        "選択されている全てのテキストを右寄せに設定しますか？",
    };
    // No question is asked for a single text or when the selection already reports this alignment;
    // SetTextAlign() is called in those cases too.
    if (m_pCanvas->GetSelCount() >= 2 && m_pCanvas->GetSelectedTextAlign() != align &&
        AfxMessageBox(QString::fromUtf8(kQuestions[align]), MB_YESNO) != IDYES)
        return;
    m_pCanvas->SetTextAlign(align);
}
