/*
 * Lets the user edit the start folders, which live in the profile. One table pairs each edit with
 * its profile key; opening the dialog fills the edits from it and OK writes them back through it.
 * Browsing changes only the edit's text, so Cancel leaves the profile as it was.
 */
#include "dialogs/dir_settings_dlg.h"

#include <QFileDialog>
#include <QLineEdit>
#include <climits>

#include "platform/profile.h"
#include "res/resource.h"

namespace {

using K = DlgItemKind;
// Each group box stands directly before its edit, because the builder sends a group box's mnemonic
// to the next control that takes focus.
constexpr DialogItem kItems[] = {
    {K::GroupBox, IDC_STATIC, "BMPﾃﾞｨﾚｸﾄﾘ(&B)", 5, 8, 149, 46},
    {K::Edit, IDC_BMP_DIR, nullptr, 14, 19, 134, 13},
    {K::PushButton, IDC_BMP_DIR_BROWSE, "参照(&S)...", 112, 35, 36, 13},
    {K::GroupBox, IDC_STATIC, "ﾐｭｰｼﾞｯｸﾃﾞｨﾚｸﾄﾘ(&M)", 5, 60, 149, 46},
    {K::Edit, IDC_MUSIC_DIR, nullptr, 14, 72, 134, 13},
    {K::PushButton, IDC_MUSIC_DIR_BROWSE, "参照(&T)...", 112, 88, 36, 13},
    {K::DefPushButton, IDOK, "OK", 161, 13, 50, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 161, 29, 50, 14},
};
constexpr DialogTemplate kTemplate{IDD_DIR_SETTINGS, "ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘ設定", "ＭＳ Ｐゴシック", 9, 215, 115, kItems};

struct DirValue {
    int edit;
    const char* key;
};
// Ids listed here must be line edits in kItems: the constructor uses the cast result without a
// null check.
constexpr DirValue kValues[] = {{IDC_BMP_DIR, profile::kGrpDir}, {IDC_MUSIC_DIR, profile::kMusicDir}};

}  // namespace

bool ChooseDirWithFileDialog(QWidget* parent, QString* path)
{
    // Cancelling yields an empty string, and *path then keeps its old value.
    const QString chosen = QFileDialog::getExistingDirectory(parent, QStringLiteral("ディレクトリ選択"), *path);
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}

const DialogTemplate& CDirSettingsDlg::Template() { return kTemplate; }

CDirSettingsDlg::CDirSettingsDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    OnBnClicked(IDC_BMP_DIR_BROWSE, [this] { Browse(IDC_BMP_DIR); });
    OnBnClicked(IDC_MUSIC_DIR_BROWSE, [this] { Browse(IDC_MUSIC_DIR); });
    // A folder's path is kept whole, however long.
    for (const DirValue& v : kValues)
        qobject_cast<QLineEdit*>(GetDlgItem(v.edit))->setMaxLength(INT_MAX);
}

BOOL CDirSettingsDlg::OnInitDialog()
{
    for (const DirValue& v : kValues)
        SetDlgItemText(v.edit, GetProfileString(profile::kInstSet, v.key));
    return TRUE;
}

void CDirSettingsDlg::Browse(int editId)
{
    QString path = GetDlgItemText(editId);
    // An empty chooser function makes the browse button do nothing.
    if (m_pfnChooseDir && m_pfnChooseDir(this, &path))
        SetDlgItemText(editId, path);
}

void CDirSettingsDlg::OnOK()
{
    // An emptied edit is stored empty too, which brings back the default folder.
    for (const DirValue& v : kValues)
        WriteProfileString(profile::kInstSet, v.key, GetDlgItemText(v.edit));
    EndDialog(IDOK);
}
