/*
 * Shows the current page and the valid range, then accepts a typed or stepped number on OK.
 * SetPageCount and SetCurPage have to precede DoModal, as OnInitDialog fills the controls from
 * them. OnOK stores the page and closes, or warns and stays open.
 */
#include "dialogs/page_dlg.h"

#include <QLineEdit>
#include <algorithm>
#include <climits>

#include "dialogs/leading_number.h"
#include "dialogs/spin_button_ctrl.h"
#include "platform/message_box.h"
#include "res/resource.h"

namespace {

using K = DlgItemKind;
constexpr DialogItem kItems[] = {
    {K::Static, IDC_STATIC, "ページ：", 11, 15, 34, 12},
    {K::Edit, IDC_PAGE_NUMBER, nullptr, 51, 13, 35, 14},
    {K::UpDown, IDC_PAGE_SPIN, nullptr, 86, 14, 8, 13, UDS_SETBUDDYINT | UDS_AUTOBUDDY},
    {K::Static, IDC_PAGE_RANGE, "（１～１）", 51, 33, 42, 11},
    {K::DefPushButton, IDOK, "了解", 17, 65, 37, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 59, 65, 37, 14},
};
constexpr DialogTemplate kTemplate{IDD_PAGE, "ページ指定", "ＭＳ Ｐゴシック", 9, 114, 93, kItems};

// The arrows count in ints; a larger page is still reached by typing it.
int SpinValue(UINT page) { return int(std::min<UINT>(page, INT_MAX)); }

}  // namespace

const DialogTemplate& CPageDlg::Template() { return kTemplate; }

CPageDlg::CPageDlg(QWidget* parent)
    : CDialogBase(kTemplate, parent),
      m_pPage(qobject_cast<QLineEdit*>(GetDlgItem(IDC_PAGE_NUMBER))),
      m_pSpin(qobject_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PAGE_SPIN)))
{
}

BOOL CPageDlg::OnInitDialog()
{
    SetDlgItemText(IDC_PAGE_RANGE, QStringLiteral("（ 1 ～ %1 ）").arg(m_nPageCount));
    // The inner max keeps the clamp's bounds in order when the count is 0. Page 7 of 3 shows as 3.
    const UINT shown = std::clamp<UINT>(m_nCurPage, 1, std::max<UINT>(m_nPageCount, 1));
    m_pSpin->SetRange(1, SpinValue(m_nPageCount));
    m_pSpin->SetPos(SpinValue(shown));
    // Written after SetPos, so a page above INT_MAX appears in full and not as the arrows' limited
    // value.
    m_pPage->setText(QString::number(shown));
    return TRUE;
}

void CPageDlg::OnOK()
{
    // Read as long long, so a negative or oversized entry cannot wrap into a valid page. "12abc"
    // counts as 12; an empty field gives 0 and is refused.
    const long long page = LeadingNumber(m_pPage->text());
    if (page < 1 || page > m_nPageCount) {
        AfxMessageBox(QStringLiteral("指定範囲外の値です。正しい値を入力して下さい"), MB_OK);
        // Ready for the next try.
        m_pPage->selectAll();
        m_pPage->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_nCurPage = UINT(page);
    EndDialog(IDOK);
}
