/*
 * Lets the user switch between picture list and file-name list and stores the choice in the
 * canvas. The option travels through m_nOption, set before DoModal and read after it.
 */
#include "media/bmp_list_options_dlg.h"

#include "document/page_canvas.h"
#include "res/resource.h"

namespace {
using K = DlgItemKind;
// WS_GROUP on the first radio button and on the OK button bounds the group that the arrow keys
// move within.
constexpr DialogItem kItems[] = {
    {K::GroupBox, IDC_STATIC, "BMP一覧表示方法", 8, 9, 70, 45},
    {K::AutoRadioButton, IDC_BMPLIST_IMAGES, "イメージ一覧", 13, 22, 60, 10, WS_GROUP},
    {K::AutoRadioButton, IDC_BMPLIST_NAMES, "ファイル名一覧", 13, 36, 60, 10},
    {K::DefPushButton, IDOK, "了解", 9, 63, 33, 14, WS_GROUP},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 44, 63, 33, 14},
};
constexpr DialogTemplate kTemplate{IDD_BMPLIST_OPTIONS, "BMP一覧ｵﾌﾟｼｮﾝ", "ＭＳ Ｐゴシック", 9, 87, 87, kItems};
}  // namespace

const DialogTemplate& CBmpListOptionsDlg::Template() { return kTemplate; }

CBmpListOptionsDlg::CBmpListOptionsDlg(QWidget* parent) : CDialogBase(kTemplate, parent) {}

BOOL CBmpListOptionsDlg::OnInitDialog()
{
    // Any option other than 0 checks the file-name button.
    CheckRadioButton(IDC_BMPLIST_IMAGES, IDC_BMPLIST_NAMES,
                     m_nOption == 0 ? IDC_BMPLIST_IMAGES : IDC_BMPLIST_NAMES);
    return TRUE;
}

void CBmpListOptionsDlg::OnOK()
{
    m_nOption = IsDlgButtonChecked(IDC_BMPLIST_IMAGES) ? 0 : 1;
    EndDialog(IDOK);
}

// The canvas must not be null. It changes only on OK, and true means confirmed, even if the option
// stayed the same.
bool EditBmpDspOption(QWidget* parent, CPageCanvas* canvas)
{
    CBmpListOptionsDlg dlg(parent);
    dlg.m_nOption = canvas->GetBmpDspOption();
    if (dlg.DoModal() != IDOK)
        return false;
    canvas->SetBmpDspOption(dlg.m_nOption);
    return true;
}
