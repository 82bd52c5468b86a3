#pragma once
// The colour and frame style dialog (159): style, width and colour of the six
// frame pens. It works on a copy of the pen table read from the profile and
// writes the whole table back on OK; the caller then has the canvas reload
// its pens.

#include "dialogs/dialog_base.h"
#include "document/display_options.h"

class CSpinButtonCtrl;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;

// Controls of dialog 159
constexpr int IDC_PEN_STYLE = 1037;
constexpr int IDC_PEN_WIDTH = 1038;
constexpr int IDC_PEN_COLOR_CHANGE = 1039;
constexpr int IDC_PEN_KIND = 1040;
constexpr int IDC_PEN_WIDTH_SPIN = 1041;
constexpr int IDC_PEN_SWATCH = 1042;
constexpr int IDC_PEN_DEFAULT = 1043;

class CColorSettingsDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CColorSettingsDlg(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnKindChanged(int row);
    void OnChangeColor();
    void OnDefault();
    // Takes the style and width the controls show into the current kind.
    void TakeControls();
    // Shows the current kind's style and width, and its colour in the swatch.
    void ShowKind();

    QListWidget* m_pKinds;
    QComboBox* m_pStyles;
    QLineEdit* m_pWidth;
    CSpinButtonCtrl* m_pSpin;
    QFrame* m_pSwatch;
    int m_nCurrent = 0;
    FramePenSetting m_pens[FRAME_PEN_COUNT];
};
