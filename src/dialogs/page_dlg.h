#pragma once
// The go-to-page dialog (141): asks for a page number between 1 and the page
// count, and refuses any other.

#include "dialogs/dialog_base.h"

class CSpinButtonCtrl;
class QLineEdit;

// Controls of dialog 141
constexpr int IDC_PAGE_NUMBER = 1006;
constexpr int IDC_PAGE_RANGE = 1007;
constexpr int IDC_PAGE_SPIN = 1025;

class CPageDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CPageDlg(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    void SetPageCount(UINT count) { m_nPageCount = count; }
    void SetCurPage(UINT page) { m_nCurPage = page; }
    // The page chosen, after IDOK.
    UINT GetCurPage() const { return m_nCurPage; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* m_pPage;
    CSpinButtonCtrl* m_pSpin;
    UINT m_nCurPage = 1;
    UINT m_nPageCount = 1;
};
