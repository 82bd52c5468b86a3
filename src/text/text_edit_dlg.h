#pragma once
// The text editing dialog (137): a modeless window over the view in which a
// text is typed, with the buttons that end the entry and split the text. It
// works in characters and hands the canvas CP932 bytes, converted once; a text
// it cannot convert is refused with a message and stays as typed.

#include <functional>

#include "dialogs/dialog_base.h"
#include "document/text_edit_dialog.h"
#include "res/resource.h"

class QPlainTextEdit;

// Controls of dialog 137
constexpr int IDC_TEXT_EDIT = 1001;
constexpr int IDC_TEXT_END = 1027;
constexpr int IDC_TEXT_SPLIT = 1028;
constexpr int IDC_TEXT_ANCHOR = 1036;

class CTextEditDlg : public CDialogBase, public ITextEditDialog {
    Q_OBJECT
public:
    // view: the owner, whose client area `client` the dialog is placed over;
    // post: sends the view a command once the current message is handled.
    CTextEditDlg(QWidget* view, QWidget* client, std::function<void(int id)> post);

    static const DialogTemplate& Template();

    std::optional<std::string> GetEditText() override;
    void SetEditText(const std::string& text) override;
    std::string GetSplitText() const override { return m_strSplit; }
    void PasteClipboard() override;
    void Show() override;
    void MoveOverViewPoint(POINT client) override;

    QPlainTextEdit* Edit() const;
    // Button 1028: the text from the caret on, or the selection, is taken out.
    void OnSplit();

protected:
    BOOL OnInitDialog() override;
    // OK, Escape and the close box end the entry as button 1027 does.
    void OnOK() override { m_post(ID_TEXT_EDIT); }
    void OnCancel() override { m_post(ID_TEXT_EDIT); }
    void resizeEvent(QResizeEvent* event) override;

private:
    // The edit's text with CR LF line breaks.
    QString EditText() const;
    void Put(const QString& text, std::string bytes);
    // The kept bytes cut at a character position of the edit's text, when the
    // text is still the one they make.
    std::optional<std::size_t> KeptOffset(qsizetype position) const;
    // CP932 of a text, or a message naming what it cannot hold.
    std::optional<std::string> Encode(const QString& text);
    void LayOutEdit();

    QWidget* m_pClient;
    std::function<void(int id)> m_post;
    std::string m_strSplit;
    // The bytes that the edit's text came from, while the user has not changed it.
    std::string m_kept;
};
