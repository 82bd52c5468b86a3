#pragma once
// The dialog that embeds an object: a new picture or text of a kind the desktop
// can edit, or any file.

#include <QString>

#include "dialogs/dialog_base.h"

// Control ids of the dialog.
constexpr int IDD_INSERT_OBJECT = 170;
constexpr int IDC_INSERT_NEW = 2001;
constexpr int IDC_INSERT_FROM_FILE = 2002;
constexpr int IDC_INSERT_KIND = 2003;
constexpr int IDC_INSERT_FILE = 2004;
constexpr int IDC_INSERT_BROWSE = 2005;

class CInsertObjectDlg : public CDialogBase {
    Q_OBJECT
public:
    enum Kind { picture, text };
    explicit CInsertObjectDlg(QWidget* parent = nullptr);

    bool CreateNew() const { return m_bCreateNew; }
    Kind NewKind() const { return m_nKind; }
    QString FileName() const { return m_strFile; }

    // Tests: what the browse button asks.
    std::function<QString()> m_pfnBrowse;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void Enable();

    bool m_bCreateNew = true;
    Kind m_nKind = picture;
    QString m_strFile;
};
