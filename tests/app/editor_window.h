#pragma once
// The editor as a user starts it, for the tests that drive its window: a fresh
// profile, no dialogs of its own shown, the main window shown at a size.

#include <QApplication>
#include <QMouseEvent>
#include <QSize>

#include "app/kivelon_app.h"
#include "app/main_frame.h"
#include "command/command_routing.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

struct EditorWindow {
    // An empty size leaves the window as it starts, not shown.
    explicit EditorWindow(QSize size = QSize(900, 800))
    {
        ResetProfile();
        app.m_bShowDialogs = false;
        EXPECT_TRUE(app.InitInstance({"--no-splash"}));
        if (size.isEmpty())
            return;
        app.GetMainWnd()->resize(size);
        app.GetMainWnd()->show();
        QApplication::processEvents();
    }
    CKivelonView* view() { return app.GetView(); }
    CKivelonDoc* doc() { return app.GetDocument(); }
    CPageCanvas& canvas() { return *doc()->GetCanvas(); }
    CMainFrame* frame() { return static_cast<CMainFrame*>(app.GetMainWnd()); }
    CCommandRouter* router() { return app.GetRouter(); }
    // As the menus do: a disabled command is not carried out.
    bool Run(int id)
    {
        if (!router()->IsEnabled(id))
            return false;
        router()->Execute(id);
        QApplication::processEvents();
        return true;
    }
    // Mouse messages at page points, the view's scroll taken off.
    void Mouse(QEvent::Type type, POINT p, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const POINT s = view()->GetScrollOffset();
        const QPointF at(p.x - s.x, p.y - s.y);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view()->viewport()->mapToGlobal(at), button, buttons, keys);
        QApplication::sendEvent(view()->viewport(), &e);
    }

    CKivelonApp app;
};
