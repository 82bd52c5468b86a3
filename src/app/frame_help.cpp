#include "app/frame_help.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

#include "app/context_help.h"
#include "app/help_guide.h"
#include "app/help_window.h"
#include "command/command_routing.h"
#include "res/resource.h"

CFrameHelp::CFrameHelp(QMainWindow* frame, CCommandRouter* router)
    : QObject(frame),
      m_pFrame(frame),
      m_pRouter(router),
      m_pContextHelp(new CContextHelp(
          frame, [this](QWidget* w) { return CommandOfWidget(w); }, [this](int id) { ShowCommand(id); }))
{
    // Goes before this object does, so its callbacks never outlive it.
    m_pContextHelp->setParent(this);
}

CFrameHelp::~CFrameHelp() = default;

CHelpWindow* CFrameHelp::EnsureWindow()
{
    // A window of its own, not the frame's child: it need not stay in front of the page.
    if (!m_pWindow)
        m_pWindow = std::make_unique<CHelpWindow>(CHelpGuide::Instance());
    return m_pWindow.get();
}

void CFrameHelp::ShowContents()
{
    EnsureWindow()->ShowContents();
}

void CFrameHelp::ShowCommand(int id)
{
    EnsureWindow()->ShowCommand(id);
}

void CFrameHelp::EnterContextHelp()
{
    m_pContextHelp->Enter();
}

// The page asks about the tool that works on it; a bar or the status bar
// about the command that shows and hides it (their control IDs).
int CFrameHelp::CommandOfWidget(QWidget* widget) const
{
    QWidget* centre = m_pFrame->centralWidget();
    for (QWidget* w = widget; w && w != m_pFrame; w = w->parentWidget()) {
        if (w == centre)
            return ActiveTool();
        if (qobject_cast<QToolBar*>(w) || qobject_cast<QStatusBar*>(w))
            return w->objectName().toInt();
    }
    return 0;
}

int CFrameHelp::ActiveTool() const
{
    for (int id : {ID_TOOL_CURSOR, ID_TOOL_TEXT, ID_TOOL_BITMAP, ID_TOOL_LINE}) {
        CCmdUI ui(id);
        if (m_pRouter)
            m_pRouter->Update(&ui);
        if (ui.m_nCheck)
            return id;
    }
    return ID_TOOL_CURSOR;
}
