#include "text/text_edit_dlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "platform/cp932.h"
#include "platform/font_face.h"
#include "platform/message_box.h"
#include "res/command_table.h"

namespace {

using K = DlgItemKind;
constexpr DialogItem kItems[] = {
    {K::Edit, IDC_TEXT_EDIT, nullptr, 0, 20, 350, 177, ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL},
    {K::PushButton, IDC_TEXT_END, "編集終了", 4, 2, 43, 13},
    {K::PushButton, IDC_TEXT_SPLIT, "ﾃｷｽﾄ分割", 68, 2, 43, 13},
    {K::PushButton, IDOK, "OK", 212, 0, 23, 9, WS_HIDDEN},
    {K::PushButton, IDCANCEL, "CANCEL", 212, 9, 23, 9, WS_HIDDEN},
    {K::Static, IDC_TEXT_ANCHOR, nullptr, 0, 17, 110, 1, SS_GRAYFRAME | WS_HIDDEN},
};
constexpr DialogTemplate kTemplate{IDD_TEXT_EDIT, "テキスト編集", "ＭＳ 明朝", 12, 350, 197, kItems};

QString WithCrLf(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

}  // namespace

const DialogTemplate& CTextEditDlg::Template() { return kTemplate; }

CTextEditDlg::CTextEditDlg(QWidget* view, QWidget* client, std::function<void(int)> post)
    : CDialogBase(kTemplate, view), m_pClient(client ? client : view), m_post(std::move(post))
{
    // The template gives the size it opens with; its border resizes it.
    const QWidget* split = GetDlgItem(IDC_TEXT_SPLIT);
    setMinimumSize(split->geometry().right() + 8, GetDlgItem(IDC_TEXT_ANCHOR)->y() + 3 * fontMetrics().height());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Commands reach the view once the click is handled, and not at all once
    // the dialog is gone: a second click on a closing dialog ends nothing else.
    std::function<void(int)> send = std::move(m_post);
    m_post = [this, send = std::move(send)](int id) {
        if (send)
            QTimer::singleShot(0, this, [send, id] { send(id); });
    };
    OnBnClicked(IDC_TEXT_END, [this] { m_post(ID_TEXT_EDIT); });
    OnBnClicked(IDC_TEXT_SPLIT, [this] { OnSplit(); });
    Edit()->setTabChangesFocus(false);
}

QPlainTextEdit* CTextEditDlg::Edit() const { return static_cast<QPlainTextEdit*>(GetDlgItem(IDC_TEXT_EDIT)); }

BOOL CTextEditDlg::OnInitDialog()
{
    if (QWidget* owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - QPoint(width() / 2, height() / 2));
    GetDlgItem(IDC_TEXT_END)->setToolTip(ResourceString(IDS_TIP_TEXT_EDIT_END));
    GetDlgItem(IDC_TEXT_SPLIT)->setToolTip(ResourceString(IDS_TIP_TEXT_SPLIT));
    LayOutEdit();
    Edit()->setFocus(Qt::OtherFocusReason);
    return FALSE;
}

void CTextEditDlg::Show() { ShowModeless(); }

void CTextEditDlg::resizeEvent(QResizeEvent* event)
{
    CDialogBase::resizeEvent(event);
    LayOutEdit();
}

void CTextEditDlg::LayOutEdit()
{
    // The edit fills the dialog below the hidden anchor line.
    const int top = GetDlgItem(IDC_TEXT_ANCHOR)->y();
    Edit()->setGeometry(0, top, width(), std::max(0, height() - top));
}

void CTextEditDlg::MoveOverViewPoint(POINT client) { move(m_pClient->mapToGlobal(QPoint(client.x, client.y))); }

QString CTextEditDlg::EditText() const
{
    // Raw text: the positions of the cursor index it, and nothing is changed
    // (plain text would turn no-break spaces into spaces).
    QString text = Edit()->document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}

void CTextEditDlg::Put(const QString& text, std::string bytes)
{
    Edit()->setPlainText(text);
    m_kept = std::move(bytes);
    Edit()->document()->setModified(false);
}

void CTextEditDlg::SetEditText(const std::string& text)
{
    Put(Cp932ToUnicode(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), text);
}

std::optional<std::string> CTextEditDlg::GetEditText()
{
    // A text the user has not changed keeps its bytes: CP932 has characters that
    // do not come back the same way through Unicode.
    if (!Edit()->document()->isModified())
        return m_kept;
    return Encode(EditText());
}

std::optional<std::string> CTextEditDlg::Encode(const QString& text)
{
    if (std::optional<std::string> bytes = UnicodeToCp932(WithCrLf(text)))
        return bytes;
    const std::vector<UnencodableChar> bad = FindUnencodableCp932(text);
    if (!bad.empty()) {
        QTextCursor at(Edit()->document());
        at.setPosition(int(bad.front().index));
        at.setPosition(int(bad.front().index + (bad.front().ch > 0xFFFF ? 2 : 1)), QTextCursor::KeepAnchor);
        Edit()->setTextCursor(at);
    }
    AfxMessageBox(QStringLiteral("%1 はシフトJISで表せない文字です。\nこの文字を直してから、もう一度確定して下さい。")
                      .arg(DescribeCharacters(bad)),
                  MB_OK | MB_ICONEXCLAMATION);
    // The message went back to the window it was asked from (the page, when a
    // click committed); the keyboard belongs to the character to put right.
    raise();
    activateWindow();
    Edit()->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

std::optional<std::size_t> CTextEditDlg::KeptOffset(qsizetype position) const
{
    // One character of the edit per CP932 character of the kept bytes, a CR LF
    // being one line break.
    QString units;
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < m_kept.size();) {
        offsets.push_back(i);
        if (m_kept[i] == '\r' && i + 1 < m_kept.size() && m_kept[i + 1] == '\n') {
            units += QLatin1Char('\n');
            i += 2;
            continue;
        }
        const std::size_t n = Cp932CharLength(m_kept, i);
        const unsigned code = n == 2 ? (unsigned(std::uint8_t(m_kept[i])) << 8) | std::uint8_t(m_kept[i + 1])
                                     : std::uint8_t(m_kept[i]);
        units += QChar(Cp932CodeToUnicode(code));
        i += n;
    }
    offsets.push_back(m_kept.size());
    if (units != EditText() || position < 0 || std::size_t(position) >= offsets.size())
        return std::nullopt;
    return offsets[std::size_t(position)];
}

void CTextEditDlg::OnSplit()
{
    const QTextCursor cursor = Edit()->textCursor();
    const QString all = EditText();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.hasSelection() ? cursor.selectionEnd() : all.size();
    const QString split = all.mid(start, end - start);
    const QString rest = all.left(start) + all.mid(end);
    std::string splitBytes, restBytes;
    const std::optional<std::size_t> a = Edit()->document()->isModified() ? std::nullopt : KeptOffset(start);
    const std::optional<std::size_t> b = a ? KeptOffset(end) : std::nullopt;
    if (a && b) {
        splitBytes = m_kept.substr(*a, *b - *a);
        restBytes = m_kept.substr(0, *a) + m_kept.substr(*b);
    } else {
        // The whole text is checked, so nothing is split off a text that cannot be committed.
        if (!Encode(all))
            return;
        splitBytes = *UnicodeToCp932(WithCrLf(split));
        restBytes = *UnicodeToCp932(WithCrLf(rest));
    }
    m_strSplit = std::move(splitBytes);
    Put(rest, std::move(restBytes));
    m_post(ID_TEXT_SPLIT);
}

void CTextEditDlg::PasteClipboard() { Edit()->paste(); }
