#pragma once
// The line drawing dialog (163): shape, line style and width of one line
// drawing, each held as the number of the command that chooses it.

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

class CLineDrawDlg : public CDialogBase {
    Q_OBJECT
public:
    explicit CLineDrawDlg(QWidget* parent = nullptr);

    void Set(int shape, int style, int width);
    // Copies each value whose out-parameter is not null.
    void Get(int* shape, int* style, int* width) const;

    static const DialogTemplate& Template();

protected:
    BOOL OnInitDialog() override;

private:
    int m_nShape;
    int m_nStyle;
    int m_nWidth;
};

// Runs the dialog on a line drawing's values and stores them on OK. Returns
// whether they were stored; a freehand curve, which the dialog cannot show,
// and any other object open nothing. The caller redraws and marks the document.
bool EditLineDrawing(QWidget* parent, CPageObject* obj);
