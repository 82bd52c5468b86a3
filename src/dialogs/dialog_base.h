#pragma once
// A modal dialog made from a template, with the operations the dialog classes
// of the program use: a modal run that returns IDOK or IDCANCEL, the opening
// hook, handlers for button clicks and the helpers that address controls by id.

#include <QDialog>
#include <functional>

#include "dialogs/dialog_template.h"
#include "platform/message_box.h"
#include "platform/win_types.h"

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    // Builds the template's controls at once, so a derived constructor can
    // reach them.
    explicit CDialogBase(const DialogTemplate& t, QWidget* parent = nullptr);

    // Opens the dialog, runs it until it ends and returns what it ended with.
    int DoModal();
    // Opens the dialog modeless: OnInitDialog, then shown in front of its owner.
    // It lives until its owner deletes it; EndDialog only hides it.
    void ShowModeless();
    void EndDialog(int result);

    QWidget* GetDlgItem(int id) const { return ::GetDlgItem(this, id); }
    // Checks check and unchecks the other buttons first..last; a check outside
    // the range leaves all of them unchecked. Sends no click.
    void CheckRadioButton(int first, int last, int check);
    // The first checked button of first..last, 0 when none is.
    int GetCheckedRadioButton(int first, int last) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;

    // Tests answer modal dialogs: the hook runs in the dialog's loop once the
    // dialog is open. Returns the previous hook.
    using ShowHook = std::function<void(CDialogBase& dialog)>;
    static ShowHook SetShowHook(ShowHook hook);

    // IDOK, Escape and the close box come here.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Before the dialog shows. Returns whether the focus should go to the first
    // control that takes it; false when the dialog chose the focus itself.
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // The click of a button, check box or radio button, as BN_CLICKED.
    void OnBnClicked(int id, std::function<void()> handler);
    void OnBnClickedRange(int first, int last, std::function<void(int id)> handler);

private:
    void FocusFirstControl();

    bool m_bEnded = false;
};
