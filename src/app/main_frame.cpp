#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/frame_help.h"
#include "app/frame_pictures.h"
#include "app/splash_wnd.h"
#include "app/window_placement.h"
#include "platform/profile.h"
#include "res/command_table.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

namespace {
constexpr int kClockTimerMs = 1000;

// Tells the frame when a lock key goes up anywhere in the program, so its pane
// follows at once rather than at the next tick of the clock.
class LockKeyWatcher : public QObject {
public:
    LockKeyWatcher(QObject* parent, std::function<void()> changed) : QObject(parent), m_changed(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_CapsLock:
            case Qt::Key_NumLock:
            case Qt::Key_ScrollLock:
            case Qt::Key_Kana_Lock:
            case Qt::Key_Kana_Shift:
                m_changed();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};
}  // namespace

CMainFrame::CMainFrame(CCommandRouter* router, QWidget* parent) : QMainWindow(parent), m_pRouter(router)
{
    setWindowTitle(ResourceString(AFX_IDS_APP_TITLE));
    setWindowIcon(FrameIcon(IDR_MAINFRAME));
    setAcceptDrops(true);

    RestoreWindowPos();
    RegisterFrameCommands();
    CreateMenuBar();
    CreateAccelerators();
    for (const ToolBarResource& res : ToolBarResources())
        m_bars.push_back(CreateToolBar(res));
    CreateStatusBar();
    DockToolBars();

    m_pClockTimer = new QTimer(this);
    m_pClockTimer->setInterval(kClockTimerMs);
    connect(m_pClockTimer, &QTimer::timeout, this, &CMainFrame::UpdatePanes);
    m_pClockTimer->start();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new LockKeyWatcher(this, [this] { UpdatePanes(); }));

    CSplashWnd::ShowSplash(this);
    LoadBarState();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    for (const QMetaObject::Connection& c : m_followed)
        disconnect(c);
}

// The frame's own commands: the bars, the status bar and help.
void CMainFrame::RegisterFrameCommands()
{
    m_pHelp = new CFrameHelp(this, m_pRouter);
    for (int id : {ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP})
        OnCommand(id, [this](int) { m_pHelp->ShowContents(); });
    OnCommand(ID_CONTEXT_HELP, [this](int) { m_pHelp->EnterContextHelp(); });

    for (int id : {ID_VIEW_DRAWBAR, ID_VIEW_MUSICBAR, ID_VIEW_TEXTBAR, ID_VIEW_OBJECTBAR, ID_VIEW_DRAWTOOLBAR,
                   ID_VIEW_TOOLBAR}) {
        OnCommand(id, [this](int cmd) { ToggleBar(cmd); });
        OnUpdate(id, [this](CCmdUI* ui) { UpdateBarCheck(ui); });
    }
    OnCommand(ID_VIEW_PAGE_SORTER, [this](int) {
        if (m_pSorterDock)
            m_pSorterDock->setVisible(m_pSorterDock->isHidden());
    });
    OnUpdate(ID_VIEW_PAGE_SORTER, [this](CCmdUI* ui) {
        ui->Enable(m_pSorterDock != nullptr);
        ui->SetCheck(m_pSorterDock && !m_pSorterDock->isHidden() ? 1 : 0);
    });
    OnCommand(ID_VIEW_STATUS_BAR, [this](int) { statusBar()->setVisible(statusBar()->isHidden()); });
    OnUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { ui->SetCheck(!statusBar()->isHidden()); });
}

QToolBar* CMainFrame::GetControlBar(int controlId) const
{
    const QString name = QString::number(controlId);
    for (QToolBar* bar : m_bars)
        if (bar->objectName() == name)
            return bar;
    return nullptr;
}

QDockWidget* CMainFrame::AddPageSorter(QWidget* sorter)
{
    m_pSorterDock = new QDockWidget(QStringLiteral("ﾍﾟｰｼﾞ一覧"), this);
    m_pSorterDock->setObjectName(QString::number(ID_VIEW_PAGE_SORTER));
    m_pSorterDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                               QDockWidget::DockWidgetFloatable);
    m_pSorterDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_pSorterDock->setWidget(sorter);
    // The layout was restored before the sorter came; a first start has it
    // on the left, hidden.
    if (!m_bBarStateLoaded || !restoreDockWidget(m_pSorterDock)) {
        addDockWidget(Qt::LeftDockWidgetArea, m_pSorterDock);
        m_pSorterDock->hide();
    }
    FollowForCommands(m_pSorterDock, &QDockWidget::visibilityChanged);
    return m_pSorterDock;
}

void CMainFrame::ToggleBar(int controlId)
{
    if (QToolBar* bar = GetControlBar(controlId))
        bar->setVisible(bar->isHidden());
}

// Checked while the bar is shown, whichever way it was hidden (menu item,
// popup menu or the bar's own window).
void CMainFrame::UpdateBarCheck(CCmdUI* ui)
{
    QToolBar* bar = GetControlBar(ui->m_nID);
    if (!bar) {
        ui->ContinueRouting();
        return;
    }
    ui->SetCheck(bar->isHidden() ? 0 : 1);
}

QToolBar* CMainFrame::CreateToolBar(const ToolBarResource& res)
{
    auto* bar = new QToolBar(res.Caption(), this);
    bar->setObjectName(QString::number(res.controlId));
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setIconSize(res.buttonSize);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : res.buttons) {
        if (id == ID_SEPARATOR) {
            bar->addSeparator();
            continue;
        }
        QAction* action = CommandAction(id);
        action->setIcon(FrameButtonIcon(id, res.buttonSize));
        bar->addAction(action);
        if (QWidget* button = bar->widgetForAction(action))
            button->installEventFilter(this);
    }
    // A floating bar gets a caption with a close button from the window manager,
    // so it can be hidden from its own window as well as from the menus.
    // Qt sets the floating bar's flags itself while it is dragged, so the caption
    // is added once the drag has ended.
    bar->installEventFilter(this);
    // However it was hidden or shown, its command's check mark follows.
    FollowForCommands(bar, &QToolBar::visibilityChanged);
    return bar;
}

// Main bar on the first top row, draw bar on the left, text and object bars on
// the next row, the Draw tool bar and the music bar on the row below.
void CMainFrame::DockToolBars()
{
    auto add = [this](Qt::ToolBarArea area, int controlId) {
        if (QToolBar* bar = GetControlBar(controlId)) {
            if (area == Qt::LeftToolBarArea)
                bar->setOrientation(Qt::Vertical);
            addToolBar(area, bar);
        }
    };
    add(Qt::TopToolBarArea, AFX_IDW_TOOLBAR);
    add(Qt::LeftToolBarArea, ID_VIEW_DRAWBAR);
    addToolBarBreak(Qt::TopToolBarArea);
    add(Qt::TopToolBarArea, ID_VIEW_TEXTBAR);
    add(Qt::TopToolBarArea, ID_VIEW_OBJECTBAR);
    addToolBarBreak(Qt::TopToolBarArea);
    add(Qt::TopToolBarArea, ID_VIEW_DRAWTOOLBAR);
    add(Qt::TopToolBarArea, ID_VIEW_MUSICBAR);
}

void CMainFrame::CreateAccelerators()
{
    for (const Accelerator& acc : AcceleratorTable(IDR_MAINFRAME)) {
        auto* shortcut = new QShortcut(QKeySequence(acc.key), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = acc.command;
        connect(shortcut, &QShortcut::activated, this, [this, id] { RouteCommand(id); });
    }
    for (QKeyCombination key : {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { ShowPopupMenu(KeyboardPopupPosition()); });
    }
}

bool CMainFrame::RouteCommand(int id)
{
    if (!m_pRouter)
        return false;
    // A disabled command is not carried out, whichever way it was sent.
    if (!m_pRouter->IsEnabled(id))
        return false;
    const bool handled = m_pRouter->Execute(id);
    UpdateCommandUI();
    return handled;
}

void CMainFrame::ShowPopupMenu(const QPoint& globalPos)
{
    m_ptLastPopup = globalPos;
    m_pPopupMenu->popup(globalPos);
}

QPoint CMainFrame::KeyboardPopupPosition() const
{
    int top = 0;
    if (QWidget* menu = menuWidget(); menu && menu->isVisibleTo(this))
        top = menu->geometry().bottom() + 1;
    return mapToGlobal(QPoint(0, top)) + QPoint(5, 5);
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    ShowPopupMenu(event->reason() == QContextMenuEvent::Keyboard ? KeyboardPopupPosition() : event->globalPos());
    event->accept();
}

bool CMainFrame::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // The message pane is driven by menu highlights and button hovers.
        return true;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (m_fnFilesDropped && drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList paths;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        if (m_fnFilesDropped && !paths.isEmpty()) {
            drop->acceptProposedAction();
            m_fnFilesDropped(paths);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::event(event);
}

// Placement and bar layout are stored before the close question, so they are
// kept even when the user cancels there.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveBarState();
    WriteWindowPos();
    FlushProfile();
    if (m_fnQueryClose && !m_fnQueryClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::SaveBarState() const
{
    WriteProfileBinary(main_frame::kBarStateSection, main_frame::kBarStateKey, saveState());
    WriteProfileInt(main_frame::kBarStateSection, main_frame::kStatusBarKey, statusBar()->isHidden() ? 0 : 1);
}

void CMainFrame::LoadBarState()
{
    const QByteArray state = GetProfileBinary(main_frame::kBarStateSection, main_frame::kBarStateKey);
    m_bBarStateLoaded = !state.isEmpty() && restoreState(state);
    statusBar()->setVisible(GetProfileInt(main_frame::kBarStateSection, main_frame::kStatusBarKey, 1) != 0);
}

void CMainFrame::RestoreWindowPos()
{
    if (auto wp = ParseWindowPos(GetProfileString(window_pos::kSection, window_pos::kKey))) {
        SetWindowPlacement(*wp);
        return;
    }
    // The desktop's default for a new main window: three quarters of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
}

void CMainFrame::WriteWindowPos() const
{
    WriteProfileString(window_pos::kSection, window_pos::kKey, FormatWindowPos(GetWindowPlacement()));
}

WINDOWPLACEMENT CMainFrame::GetWindowPlacement() const
{
    WINDOWPLACEMENT wp;
    const bool maximized = isMaximized();
    wp.flags = maximized ? WPF_RESTORETOMAXIMIZED : 0;
    wp.showCmd = maximized ? SW_SHOWMAXIMIZED : isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    QRect r = (maximized || isMinimized()) ? normalGeometry() : geometry();
    if (!r.isValid())
        r = geometry();
    wp.rcNormalPosition = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return wp;
}

void CMainFrame::SetWindowPlacement(const WINDOWPLACEMENT& wp)
{
    const RECT& rc = wp.rcNormalPosition;
    QRect r(rc.left, rc.top, RectWidth(rc), RectHeight(rc));
    if (r.width() > 0 && r.height() > 0) {
        // A screen that has gone since the last run would leave the frame out of reach.
        bool onScreen = false;
        for (QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(r);
        if (!onScreen)
            if (QScreen* screen = QGuiApplication::primaryScreen())
                r.moveTopLeft(screen->availableGeometry().topLeft());
        setGeometry(r);
    }
    const bool minimized = wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == 6 || wp.showCmd == 7 || wp.showCmd == 11;
    const bool maximized = wp.showCmd == SW_SHOWMAXIMIZED || (minimized && (wp.flags & WPF_RESTORETOMAXIMIZED));
    // A frame left minimized opens as it would be restored.
    setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}
