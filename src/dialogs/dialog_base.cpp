/*
 * Gives Qt dialogs the life cycle and id-based control access of a Windows dialog class. The
 * constructor builds the controls, DoModal or ShowModeless runs OnInitDialog before showing the
 * dialog, and accept and reject lead through OnOK and OnCancel, by default, to EndDialog, whose
 * flag tells the opener that the dialog ended early. The helpers find a control by id and cast it
 * to the Qt type they need, so an unknown id or another kind of control is passed over silently.
 */
#include "dialogs/dialog_base.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <vector>

namespace {
CDialogBase::ShowHook& Hook()
{
    static CDialogBase::ShowHook hook;
    return hook;
}

// Sets a button's check without the exclusive group refusing to uncheck the
// last checked button of it.
void SetChecked(QAbstractButton* button, bool checked)
{
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    if (exclusive && !checked)
        group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked)
        group->setExclusive(true);
}
}  // namespace

CDialogBase::CDialogBase(const DialogTemplate& t, QWidget* parent) : QDialog(parent) { BuildDialog(t, this); }

CDialogBase::ShowHook CDialogBase::SetShowHook(ShowHook hook)
{
    ShowHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int CDialogBase::DoModal()
{
    // Cleared before OnInitDialog, which may itself call EndDialog; a flag left from an earlier
    // run would stop the dialog from showing again.
    m_bEnded = false;
    setResult(IDCANCEL);
    const BOOL defaultFocus = OnInitDialog();
    // A dialog may end while it opens; then it never shows.
    if (m_bEnded)
        return result();
    if (defaultFocus)
        FocusFirstControl();
    // The zero timer waits for an event loop, so the hook meets the dialog already running in
    // exec().
    if (Hook())
        QTimer::singleShot(0, this, [this] {
            // The hook may have been cleared or the dialog closed since the timer was set.
            if (Hook() && isVisible())
                Hook()(*this);
        });
    return exec();
}

void CDialogBase::ShowModeless()
{
    m_bEnded = false;
    setModal(false);
    const BOOL defaultFocus = OnInitDialog();
    if (m_bEnded)
        return;
    if (defaultFocus)
        FocusFirstControl();
    show();
    raise();
    activateWindow();
}

void CDialogBase::FocusFirstControl()
{
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Tests isHidden() and not isVisible(): the dialog itself is not shown yet, so no child
        // would count as visible.
        if (w && w->isEnabled() && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

void CDialogBase::EndDialog(int result)
{
    m_bEnded = true;
    done(result);
}

void CDialogBase::CheckRadioButton(int first, int last, int check)
{
    // Unchecking first, so an exclusive group never holds two checks.
    for (int id = first; id <= last; ++id)
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)); b && id != check)
            SetChecked(b, false);
    if (check >= first && check <= last)
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(check)))
            SetChecked(b, true);
}

// A missing id counts as unchecked, so gaps in first..last are allowed.
int CDialogBase::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

void CDialogBase::CheckDlgButton(int id, UINT check)
{
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        SetChecked(b, check != 0);
}

UINT CDialogBase::IsDlgButtonChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return b && b->isChecked() ? 1 : 0;
}

// A label without a buddy has no control to jump to, so its mnemonic marks are removed: "&Name" is
// stored as "Name" and "A&&B" as "A&B". GetDlgItemText later returns that stripped text.
void CDialogBase::SetDlgItemText(int id, const QString& text)
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(label->buddy() ? text : StripMnemonic(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(text);
}

QString CDialogBase::GetDlgItemText(int id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    return {};
}

void CDialogBase::OnBnClicked(int id, std::function<void()> handler)
{
    // clicked comes from the user or click(), not from setChecked(), so CheckRadioButton and
    // CheckDlgButton run no handler.
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        connect(b, &QAbstractButton::clicked, this, [handler = std::move(handler)] { handler(); });
}

void CDialogBase::OnBnClickedRange(int first, int last, std::function<void(int id)> handler)
{
    // Each button gets its own copy of handler, as one function serves the whole range.
    for (int id = first; id <= last; ++id)
        OnBnClicked(id, [handler, id] { handler(id); });
}
