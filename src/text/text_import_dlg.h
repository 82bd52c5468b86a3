#pragma once
// The two text import dialogs: the options (155), kept in the profile, and the
// choice made at an import (160) when the options ask for it. Both take the
// mode and the lines per page, 1 to 1000.

#include "dialogs/dialog_base.h"

class CSpinButtonCtrl;

// Controls of dialogs 155 and 160
constexpr int IDC_IMPORT_SPIN = 1025;
constexpr int IDC_IMPORT_LINES = 1026;
constexpr int IDC_IMPORT_ONE_PAGE = 1032;
constexpr int IDC_IMPORT_BY_LINES = 1033;
constexpr int IDC_IMPORT_LINES_LABEL = 1034;
constexpr int IDC_IMPORT_RANGE_LABEL = 1035;
constexpr int IDC_IMPORT_CHECK = 1047;

constexpr int IMPORT_LINES_MIN = 1;
constexpr int IMPORT_LINES_MAX = 1000;

class CTextImportDlgBase : public CDialogBase {
    Q_OBJECT
public:
    void SetLines(int n) { m_nLines = n; }
    int GetLines() const { return m_nLines; }
    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }

protected:
    CTextImportDlgBase(const DialogTemplate& t, QWidget* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    CSpinButtonCtrl* Spin() const;

private:
    void EnableLineControls(bool enable);

    int m_nLines = 40;
    int m_nMode = 0;
};

// Dialog 160: mode and lines for one import.
class CTextImportDlg : public CTextImportDlgBase {
    Q_OBJECT
public:
    explicit CTextImportDlg(QWidget* parent = nullptr);
    static const DialogTemplate& Template();
};

// Dialog 155: the import options, with whether to ask at every import.
class CTextImportOptionsDlg : public CTextImportDlgBase {
    Q_OBJECT
public:
    explicit CTextImportOptionsDlg(QWidget* parent = nullptr);
    static const DialogTemplate& Template();

    void SetCheck(BOOL check) { m_bCheck = check; }
    BOOL GetCheck() const { return m_bCheck; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    BOOL m_bCheck = FALSE;
};
