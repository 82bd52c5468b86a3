/*
 * Runs two modal choices of how a text import spreads over pages, both on one base that holds the
 * mode and the line count. The caller sets these values first; OnInitDialog puts them into the
 * controls. A click on a radio button stores the mode at once, while the line count is stored only
 * when OK accepts it. The options dialog adds a check box around the same steps.
 */
#include "text/text_import_dlg.h"

#include <QLineEdit>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dialogs/spin_button_ctrl.h"
#include "res/resource.h"

namespace {

using K = DlgItemKind;
// UDS_AUTOBUDDY pairs the spin with the control just before it, so each item table must keep the
// edit directly ahead of its UpDown.
constexpr unsigned kSpinStyle = UDS_SETBUDDYINT | UDS_AUTOBUDDY;

constexpr DialogItem kOptionsItems[] = {
    {K::CheckBox, IDC_IMPORT_CHECK, "ﾃｷｽﾄ取り込み時に選択する", 11, 6, 142, 10},
    {K::GroupBox, IDC_STATIC, nullptr, 11, 18, 168, 27},
    {K::AutoRadioButton, IDC_IMPORT_ONE_PAGE, "1ﾍﾟｰｼﾞに全て読み込む(&P)", 19, 30, 97, 10, WS_GROUP},
    {K::GroupBox, IDC_STATIC, nullptr, 11, 50, 168, 63},
    {K::AutoRadioButton, IDC_IMPORT_BY_LINES, "最大読み込み行数にしたがって読み込む(&M)", 19, 60, 145, 10},
    {K::Static, IDC_IMPORT_LINES_LABEL, "1ﾍﾟｰｼﾞ最大読み込み行数(&L)：", 37, 76, 90, 12},
    {K::Edit, IDC_IMPORT_LINES, nullptr, 129, 74, 35, 14},
    {K::UpDown, IDC_IMPORT_SPIN, nullptr, 164, 74, 8, 13, kSpinStyle},
    {K::Static, IDC_IMPORT_RANGE_LABEL, "（1～1000）", 130, 92, 42, 9},
    {K::DefPushButton, IDOK, "了解", 55, 122, 37, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 97, 122, 37, 14},
};
constexpr DialogTemplate kOptionsTemplate{IDD_TEXT_IMPORT_OPTIONS, "ﾃｷｽﾄ取り込みｵﾌﾟｼｮﾝ", "ＭＳ Ｐゴシック", 9,
                                          186, 143, kOptionsItems};

constexpr DialogItem kImportItems[] = {
    {K::GroupBox, IDC_STATIC, nullptr, 7, 5, 168, 27},
    {K::AutoRadioButton, IDC_IMPORT_ONE_PAGE, "1ﾍﾟｰｼﾞに全て読み込む(&P)", 15, 17, 97, 10, WS_GROUP},
    {K::GroupBox, IDC_STATIC, nullptr, 7, 37, 168, 63},
    {K::AutoRadioButton, IDC_IMPORT_BY_LINES, "最大読み込み行数にしたがって読み込む(&M)", 15, 47, 145, 10},
    {K::Static, IDC_IMPORT_LINES_LABEL, "1ﾍﾟｰｼﾞ最大読み込み行数(&L)：", 33, 63, 90, 12},
    {K::Edit, IDC_IMPORT_LINES, nullptr, 125, 61, 35, 14},
    {K::UpDown, IDC_IMPORT_SPIN, nullptr, 160, 61, 8, 13, kSpinStyle},
    {K::Static, IDC_IMPORT_RANGE_LABEL, "（1～1000）", 126, 79, 42, 9},
    {K::DefPushButton, IDOK, "了解", 51, 108, 37, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 93, 108, 37, 14},
};
constexpr DialogTemplate kImportTemplate{IDD_TEXT_IMPORT, "ﾃｷｽﾄ取り込み", "ＭＳ Ｐゴシック", 9, 182, 129,
                                         kImportItems};

// The number a text starts with, after white space and a sign; 0 when none.
long LeadingNumber(const QString& text)
{
    // Digits outside Latin-1, such as full-width ４０, do not survive this conversion, so they parse
    // as 0 and fall below the minimum. Trailing text is ignored: "40abc" gives 40.
    const QByteArray latin = text.toLatin1();
    // strtol leaves errno alone on success, so an old ERANGE would otherwise be taken for an
    // overflow.
    errno = 0;
    const long n = std::strtol(latin.constData(), nullptr, 10);
    // Overflow in either direction becomes LONG_MAX, which the caller's upper limit refuses.
    return errno == ERANGE ? LONG_MAX : n;
}

}  // namespace

CTextImportDlgBase::CTextImportDlgBase(const DialogTemplate& t, QWidget* parent) : CDialogBase(t, parent)
{
    OnBnClicked(IDC_IMPORT_ONE_PAGE, [this] {
        EnableLineControls(false);
        m_nMode = 0;
    });
    OnBnClicked(IDC_IMPORT_BY_LINES, [this] {
        EnableLineControls(true);
        m_nMode = 1;
    });
}

CSpinButtonCtrl* CTextImportDlgBase::Spin() const
{
    return static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_IMPORT_SPIN));
}

void CTextImportDlgBase::EnableLineControls(bool enable)
{
    for (int id : {IDC_IMPORT_LINES_LABEL, IDC_IMPORT_LINES, IDC_IMPORT_SPIN, IDC_IMPORT_RANGE_LABEL})
        GetDlgItem(id)->setEnabled(enable);
}

BOOL CTextImportDlgBase::OnInitDialog()
{
    // The range is set before the position, and the edit shows the position the spin then reports
    // rather than m_nLines itself.
    CSpinButtonCtrl* spin = Spin();
    spin->SetRange(IMPORT_LINES_MIN, IMPORT_LINES_MAX);
    spin->SetPos(m_nLines);
    SetDlgItemText(IDC_IMPORT_LINES, QString::number(spin->GetPos()));
    // Set from the stored mode, as no click has happened yet. A mode other than 1 shows as one
    // page.
    EnableLineControls(m_nMode == 1);
    CheckRadioButton(IDC_IMPORT_ONE_PAGE, IDC_IMPORT_BY_LINES,
                     m_nMode == 1 ? IDC_IMPORT_BY_LINES : IDC_IMPORT_ONE_PAGE);
    return TRUE;
}

void CTextImportDlgBase::OnOK()
{
    // Checked in either mode, as the value stays for the next import.
    const long n = LeadingNumber(GetDlgItemText(IDC_IMPORT_LINES));
    // A refused value leaves the dialog open and m_nLines as it was; 0, from an empty edit, is
    // refused too.
    if (n < IMPORT_LINES_MIN || n > IMPORT_LINES_MAX) {
        AfxMessageBox(QStringLiteral("指定範囲外の値です。正しい値を入力して下さい"), MB_OK);
        return;
    }
    m_nLines = int(n);
    EndDialog(IDOK);
}

CTextImportDlg::CTextImportDlg(QWidget* parent) : CTextImportDlgBase(kImportTemplate, parent) {}

const DialogTemplate& CTextImportDlg::Template() { return kImportTemplate; }

CTextImportOptionsDlg::CTextImportOptionsDlg(QWidget* parent) : CTextImportDlgBase(kOptionsTemplate, parent) {}

const DialogTemplate& CTextImportOptionsDlg::Template() { return kOptionsTemplate; }

BOOL CTextImportOptionsDlg::OnInitDialog()
{
    CheckDlgButton(IDC_IMPORT_CHECK, m_bCheck ? 1 : 0);
    return CTextImportDlgBase::OnInitDialog();
}

void CTextImportOptionsDlg::OnOK()
{
    // Read before the base runs, since that may end the dialog. The new state is kept even when
    // the base then refuses the line count.
    m_bCheck = IsDlgButtonChecked(IDC_IMPORT_CHECK) ? TRUE : FALSE;
    CTextImportDlgBase::OnOK();
}
