// Shows the line drawing dialog for looking at it under a virtual display:
// dialog_demo [SHAPE STYLE WIDTH] (command numbers; a dashed width-3 rectangle
// when none are given). Prints the result and the values when it closes.

#include <QApplication>
#include <cstdio>

#include "dialogs/line_draw_dlg.h"
#include "res/resource.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int shape = args.value(0, QString::number(ID_LINE_RECT)).toInt();
    int style = args.value(1, QString::number(ID_LINE_DASHED)).toInt();
    int width = args.value(2, QString::number(ID_LINE_WIDTH3)).toInt();
    CLineDrawDlg dlg;
    dlg.Set(shape, style, width);
    dlg.move(40, 40);
    const int result = dlg.DoModal();
    dlg.Get(&shape, &style, &width);
    std::printf("%s %d %d %d\n", result == IDOK ? "IDOK" : "IDCANCEL", shape, style, width);
    return 0;
}
