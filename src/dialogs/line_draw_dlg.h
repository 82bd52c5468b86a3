#pragma once
// The line drawing dialog (163): shape, line style and width of one line
// drawing, each held as the number of the command that chooses it, and its
// line and fill colours.

#include "dialogs/dialog_base.h"

class CPageObject;

// Radio buttons of dialog 163
constexpr int IDC_LINE_STRAIGHT = 1048;
constexpr int IDC_LINE_RECT = 1049;
constexpr int IDC_LINE_ELLIPSE = 1050;
constexpr int IDC_LINE_RECT_FILLED = 1051;
constexpr int IDC_LINE_ELLIPSE_FILLED = 1052;
constexpr int IDC_LINE_SOLID = 1053;
constexpr int IDC_LINE_DASHED = 1054;
constexpr int IDC_LINE_WIDTH1 = 1055;
constexpr int IDC_LINE_WIDTH2 = 1056;
constexpr int IDC_LINE_WIDTH3 = 1057;
constexpr int IDC_LINE_WIDTH4 = 1058;
// The colour buttons and their swatches
constexpr int IDC_LINE_COLOR = 1059;
constexpr int IDC_LINE_COLOR_SWATCH = 1060;
constexpr int IDC_FILL_COLOR = 1061;
constexpr int IDC_FILL_COLOR_SWATCH = 1062;

class QFrame;

class CLineDrawDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CLineDrawDlg(QWidget* parent = nullptr);

    void Set(int shape, int style, int width);
    // Copies each value whose out-parameter is not null.
    void Get(int* shape, int* style, int* width) const;
    // The fill colour is changed only while a filled shape is chosen.
    void SetColors(COLORREF line, COLORREF fill);
    void GetColors(COLORREF* line, COLORREF* fill) const;

    static const DialogTemplate& Template();

protected:
    BOOL OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseColor(COLORREF* color, const QString& title, QFrame* swatch);
    // The fill button is for the filled shapes.
    void EnableFill();

    int m_nShape;
    int m_nStyle;
    int m_nWidth;
    COLORREF m_crLine = 0;
    COLORREF m_crFill = 0;
    QFrame* m_pLineSwatch;
    QFrame* m_pFillSwatch;
};

// Runs the dialog on a line drawing's values and colours and stores them on
// OK (a fill colour only for a filled shape). Returns
// whether they were stored; a freehand curve, which the dialog cannot show,
// and any other object open nothing. The caller redraws and marks the document.
bool EditLineDrawing(QWidget* parent, CPageObject* obj);
