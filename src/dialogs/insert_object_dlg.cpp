/*
 * Asks whether to embed a new object of a chosen kind or an existing file. The radio buttons
 * decide which input is enabled, and Enable has to run after every change of them. OK copies the
 * controls into the result members and ends the dialog only if a new object is wanted or the path
 * names a real file.
 */
#include "dialogs/insert_object_dlg.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {
using K = DlgItemKind;
// Only the first radio button has WS_GROUP; the second joins the same exclusive group although a
// combo box stands between them.
constexpr DialogItem kItems[] = {
    {K::AutoRadioButton, IDC_INSERT_NEW, "新規作成(&N)", 10, 10, 80, 10, WS_GROUP},
    {K::ComboBox, IDC_INSERT_KIND, nullptr, 24, 24, 130, 60},
    {K::AutoRadioButton, IDC_INSERT_FROM_FILE, "ファイルから作成(&F)", 10, 46, 100, 10},
    {K::Edit, IDC_INSERT_FILE, nullptr, 24, 60, 130, 13},
    {K::PushButton, IDC_INSERT_BROWSE, "参照(&B)...", 158, 59, 50, 14},
    {K::DefPushButton, IDOK, "OK", 214, 8, 50, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 214, 26, 50, 14},
};
constexpr DialogTemplate kTemplate{IDD_INSERT_OBJECT, "ｵﾌﾞｼﾞｪｸﾄの挿入", "ＭＳ Ｐゴシック", 9, 272, 84, kItems};
}  // namespace

CInsertObjectDlg::CInsertObjectDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    // The order matters: OnOK reads index 1 as text and any other index as picture.
    if (auto* kinds = qobject_cast<QComboBox*>(GetDlgItem(IDC_INSERT_KIND))) {
        kinds->addItem(QStringLiteral("絵 (PNG 画像)"));
        kinds->addItem(QStringLiteral("テキスト文書"));
    }
    OnBnClicked(IDC_INSERT_NEW, [this] { Enable(); });
    OnBnClicked(IDC_INSERT_FROM_FILE, [this] { Enable(); });
    OnBnClicked(IDC_INSERT_BROWSE, [this] {
        QString file = m_pfnBrowse ? m_pfnBrowse()
                                   : QFileDialog::getOpenFileName(this, QStringLiteral("埋め込むファイル"));
        if (!file.isEmpty()) {
            SetDlgItemText(IDC_INSERT_FILE, file);
            // Choosing a file also selects the file option. CheckRadioButton sends no click, so
            // Enable is called by hand.
            CheckRadioButton(IDC_INSERT_NEW, IDC_INSERT_FROM_FILE, IDC_INSERT_FROM_FILE);
            Enable();
        }
    });
}

// Every opening starts at the new-object option, while a path typed earlier stays in the edit.
BOOL CInsertObjectDlg::OnInitDialog()
{
    CheckRadioButton(IDC_INSERT_NEW, IDC_INSERT_FROM_FILE, IDC_INSERT_NEW);
    Enable();
    return TRUE;
}

void CInsertObjectDlg::Enable()
{
    const bool fromFile = IsDlgButtonChecked(IDC_INSERT_FROM_FILE);
    GetDlgItem(IDC_INSERT_KIND)->setEnabled(!fromFile);
    GetDlgItem(IDC_INSERT_FILE)->setEnabled(fromFile);
}

void CInsertObjectDlg::OnOK()
{
    m_bCreateNew = !IsDlgButtonChecked(IDC_INSERT_FROM_FILE);
    if (auto* kinds = qobject_cast<QComboBox*>(GetDlgItem(IDC_INSERT_KIND)))
        m_nKind = kinds->currentIndex() == 1 ? text : picture;
    // Spaces around the path are dropped, so a blank entry becomes empty and fails the isFile()
    // test below.
    m_strFile = GetDlgItemText(IDC_INSERT_FILE).trimmed();
    // On failure the dialog stays open for another try, with the result members already
    // overwritten.
    if (!m_bCreateNew && !QFileInfo(m_strFile).isFile()) {
        // A folder, pipe or device of the name is named, as nothing to embed.
        AfxMessageBox(QFileInfo::exists(m_strFile)
                          ? QStringLiteral("%1 はファイルではないため、埋め込めません。").arg(m_strFile)
                          : QStringLiteral("埋め込むファイルを指定してください。"),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
