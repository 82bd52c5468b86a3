#pragma once
// The directory chooser: the path in an edit and the folders of the current
// folder in a list; a click shows a folder's path, a double-click moves into
// it (".." to the parent). A path can be typed into the edit as well. Ends
// with IDC_DIR_OK when accepted, on the folder the edit names; a name that is
// no folder is refused with a message. The chooser keeps its current folder
// to itself; the process's working directory stays.

#include "dialogs/dialog_base.h"

class QListWidget;
class QLineEdit;

constexpr int IDC_DIR_LIST = 1007;
constexpr int IDC_DIR_PATH = 1008;
constexpr int IDC_DIR_OK = 1009;

class CDirSelectDlg : public CDialogBase {
public:
    explicit CDirSelectDlg(QWidget* parent = nullptr);
    static const DialogTemplate& Template();

    // The initial folder before the run (may be empty: the working directory),
    // the chosen one after it.
    QString m_strPath;
    // The folder whose subfolders are listed.
    const QString& CurrentDir() const { return m_strCurrent; }

protected:
    BOOL OnInitDialog() override;

private:
    void Fill();
    void OnSelChange();
    void OnDblClk();
    void OnAccept();

    QListWidget* m_pList;
    QLineEdit* m_pEdit;
    QString m_strCurrent;
};
