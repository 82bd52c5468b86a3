// Shows the bitmap browser on a folder, for looking at it under a virtual
// display: bmp_browser_demo DIR [select N | dirs | options | filedialog].
// Give it a profile folder of its own (XDG_CONFIG_HOME).

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>

#include "document/page_canvas.h"
#include "media/bmp_chooser.h"
#include "media/bmp_list_dlg.h"
#include "media/bmp_list_options_dlg.h"
#include "media/dir_select_dlg.h"
#include "platform/font_face.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 10));
    const QStringList args = app.arguments().mid(1);
    const QString dir = args.value(0);
    const QString mode = args.value(1);

    if (mode == "dirs") {
        CDirSelectDlg dlg;
        dlg.m_strPath = dir;
        int result = dlg.DoModal();
        std::printf("%d %s\n", result, qPrintable(dlg.m_strPath));
        return 0;
    }
    if (mode == "options") {
        CPageCanvas canvas;
        EditBmpDspOption(nullptr, &canvas);
        std::printf("%d\n", canvas.GetBmpDspOption());
        return 0;
    }
    if (mode == "filedialog") {
        std::printf("%s\n", qPrintable(ChooseBitmapFileInDialog(nullptr)));
        return 0;
    }
    CBmpChooser chooser;
    chooser.Browser(nullptr)->SetRememberedDirectory(dir);
    if (mode == "select") {
        // Highlights a cell once the pictures are there, as a click would.
        const int n = args.value(2).toInt();
        QTimer::singleShot(1500, [&chooser, n] {
            QWidget* client = chooser.Browser(nullptr)->Client();
            const QPointF at(2 + (n % 4) * 120 + 58, 2 + (n / 4) * 125 + 60);
            QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(client, &press);
        });
    }
    std::printf("%s\n", qPrintable(ChooseBitmapFile(nullptr, 0, chooser)));
    return 0;
}
