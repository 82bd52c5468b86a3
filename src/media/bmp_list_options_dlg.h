#pragma once
// How the bitmap tool asks for a file: the thumbnail browser (0) or the file
// dialog (1).

#include "dialogs/dialog_base.h"

class CPageCanvas;

constexpr int IDC_BMPLIST_IMAGES = 1030;
constexpr int IDC_BMPLIST_NAMES = 1031;

class CBmpListOptionsDlg : public CDialogBase {
public:
    explicit CBmpListOptionsDlg(QWidget* parent = nullptr);
    static const DialogTemplate& Template();

    int m_nOption = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The option command: shows the dialog with the canvas's option; on OK the
// canvas keeps the new option and writes it to the profile. Returns whether
// the user pressed OK.
bool EditBmpDspOption(QWidget* parent, CPageCanvas* canvas);
