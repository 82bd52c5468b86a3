#pragma once
// The font dialog: face, style, size, underline, strike-out and colour of a
// text. It opens on a LOGFONT, a colour and a style name and gives back all
// three; what the user does not touch comes back as it went in.

#include <string>

#include "dialogs/dialog_base.h"
#include "platform/logfont.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// Controls of the font dialog
constexpr int IDC_FONT_FACE = 1152;
constexpr int IDC_FONT_FACE_LIST = 1136;
constexpr int IDC_FONT_STYLE = 1153;
constexpr int IDC_FONT_STYLE_LIST = 1137;
constexpr int IDC_FONT_SIZE = 1154;
constexpr int IDC_FONT_SIZE_LIST = 1138;
constexpr int IDC_FONT_COLOR = 1139;
constexpr int IDC_FONT_STRIKEOUT = 1040;
constexpr int IDC_FONT_UNDERLINE = 1041;
constexpr int IDC_FONT_SAMPLE = 1092;

class CFontDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CFontDlg(QWidget* parent = nullptr);

    // styleName: CP932, as the text keeps it.
    void SetFont(const LOGFONT& lf, COLORREF color, const std::string& styleName);
    LOGFONT GetLogFont() const { return m_lf; }
    COLORREF GetColor() const { return m_color; }
    std::string GetStyleName() const { return m_style; }

    static const DialogTemplate& Template();
    // The faces offered: the installed families a LOGFONT can name, and the
    // Windows Japanese faces that documents name, sorted.
    static QStringList FaceNames();
    // Points shown for a character height in page units, and back (96 units an inch).
    static int PointsForHeight(LONG lfHeight);
    static LONG HeightForPoints(int points);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    QLineEdit* EditOf(int id) const;
    QListWidget* ListOf(int id) const;
    void FillStyles();
    void UpdateSample();
    // Selects the first entry starting with what was typed, leaving the typing alone.
    void FollowTyping(int listId, const QString& typed);
    // What an edit chooses: its text when that is an entry of its list or
    // what the dialog opened with, else the entry its typing highlights.
    QString Chosen(int editId, int listId, const QString& initial) const;
    QString ChosenFace() const { return Chosen(IDC_FONT_FACE, IDC_FONT_FACE_LIST, m_strInitialFace); }
    QString ChosenStyle() const { return Chosen(IDC_FONT_STYLE, IDC_FONT_STYLE_LIST, m_strInitialStyle); }

    LOGFONT m_lf;
    COLORREF m_color = 0;
    std::string m_style;
    QString m_strInitialFace;
    QString m_strInitialStyle;
    QString m_strInitialSize;
    QLabel* m_pSample = nullptr;
    bool m_bFollowing = false;
};
