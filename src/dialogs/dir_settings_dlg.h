#pragma once
// The directory settings dialog (154): the folders the bitmap browser and the
// music dialog start in, kept in the profile.

#include <QString>
#include <functional>

#include "dialogs/dialog_base.h"
#include "platform/profile.h"

// Controls of dialog 154
constexpr int IDC_BMP_DIR = 1021;
constexpr int IDC_BMP_DIR_BROWSE = 1022;
constexpr int IDC_MUSIC_DIR = 1023;
constexpr int IDC_MUSIC_DIR_BROWSE = 1024;

// Picks a folder: *path holds the one to start from, and the one chosen when
// it returns true.
using DirChooser = std::function<bool(QWidget* parent, QString* path)>;

// The desktop's folder dialog.
bool ChooseDirWithFileDialog(QWidget* parent, QString* path);

// A chooser dialog class that starts from its m_strPath, leaves the chosen
// folder there and ends with acceptId when accepted.
template <class Dlg>
DirChooser DirChooserOf(int acceptId)
{
    return [acceptId](QWidget* parent, QString* path) {
        Dlg dlg(parent);
        dlg.m_strPath = *path;
        if (dlg.DoModal() != acceptId)
            return false;
        *path = dlg.m_strPath;
        return true;
    };
}

class CDirSettingsDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CDirSettingsDlg(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // What the browse buttons open.
    DirChooser m_pfnChooseDir = ChooseDirWithFileDialog;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Starts from the folder the edit shows and puts the chosen one there.
    void Browse(int editId);
};
