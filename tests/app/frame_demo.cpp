// Shows the main frame with an empty centre, for looking at it under a virtual
// display: frame_demo [menu N | popup | submenu N M | about | splash].

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/about_dlg.h"
#include "app/main_frame.h"
#include "app/splash_wnd.h"
#include "res/resource.h"

namespace {
// Gives the frame a few commands to send. A command without a handler is shown disabled, so these
// empty handlers are what makes some menu items and buttons look usable.
class DemoTarget : public CCmdTarget {
public:
    DemoTarget()
    {
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_PASTE, ID_TOOL_CURSOR, ID_TOOL_TEXT,
                       ID_PAGE_NEXT, ID_MUSIC_PLAY, ID_APP_EXIT})
            OnCommand(id, [](int) {});
        OnUpdate(ID_TOOL_CURSOR, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The application's font; the default sans face has no Japanese.
    QApplication::setFont(QFont(qEnvironmentVariable("DEMO_FONT", "IPAPGothic"), 10));
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    // Has to come before the frame is made, because the splash is shown during its construction.
    if (mode == "splash")
        CSplashWnd::EnableSplash(true);
    CCommandRouter router;
    DemoTarget app_target;
    CMainFrame frame(&router);
    router.SetTargets({&frame, &app_target});
    frame.SetPageInfo(3, 11);
    frame.SetMusicFile(QStringLiteral("/home/user/music/song.mid"));
    // The ampersand shows whether a file name is escaped in the menu, where a single one would
    // mark a mnemonic.
    frame.SetRecentFiles({"/home/user/本/えほん.kvn", "/tmp/a&b.kvn"});
    frame.setCentralWidget(new QWidget);
    frame.resize(1000, 740);
    frame.move(20, 20);
    frame.show();
    // Runs once the event loop has started and the frame is on screen, so that menus open at its
    // real position. N and M count from 0, and a missing number reads as 0.
    QTimer::singleShot(400, [&] {
        if (mode == "menu" || mode == "submenu") {
            QMenu* menu = frame.menuBar()->actions().value(args.value(1).toInt())->menu();
            frame.menuBar()->setActiveAction(menu->menuAction());
            // Waits again so that the first menu is open before an item's place in it is asked
            // for. menu and args are copied, since this runs after the outer function has
            // returned.
            if (mode == "submenu")
                QTimer::singleShot(300, [menu, args] {
                    QAction* sub = menu->actions().value(args.value(2).toInt());
                    menu->setActiveAction(sub);
                    if (sub->menu())
                        sub->menu()->popup(menu->mapToGlobal(menu->actionGeometry(sub).topRight()));
                });
        } else if (mode == "popup") {
            frame.ShowPopupMenu(frame.mapToGlobal(QPoint(400, 300)));
        } else if (mode == "about") {
            ShowAboutBox(&frame);
        }
    });
    return app.exec();
}
