// The frame's actions and menus: one action per command for the menu bar and
// the tool bars, the popup menu's own items, their update through the router,
// and the status line's prompts while menus are open or buttons are hovered.

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include "app/main_frame.h"
#include "res/command_table.h"
#include "res/resource.h"

namespace {
// What the framework shows in place of the OLE verbs while no item offers any.
const char* const kOleObjectMenuText = "ｵﾌﾞｼﾞｪｸﾄ(&O)";

int CommandOf(const QAction* action) { return action ? action->data().toInt() : 0; }

// The text an action was built with, before any step name went into it.
const char* const kBaseText = "kivelonBaseText";
const char* const kBaseTip = "kivelonBaseTip";

void SetBaseText(QAction* action, const QString& text)
{
    action->setText(text);
    action->setProperty(kBaseText, text);
}

// "元に戻す(&U)\tCtrl+Z" with the step "移動" is "元に戻す - 移動(&U)\tCtrl+Z": the
// name goes before the mnemonic and the accelerator.
QString WithStepName(const QString& base, const QString& name)
{
    if (name.isEmpty())
        return base;
    const qsizetype tab = base.indexOf(QLatin1Char('\t'));
    QString label = tab < 0 ? base : base.left(tab);
    const QString accel = tab < 0 ? QString() : base.mid(tab);
    QString mnemonic;
    static const QRegularExpression trailing(QStringLiteral("\\(&.\\)$"));
    if (const QRegularExpressionMatch m = trailing.match(label); m.hasMatch()) {
        mnemonic = m.captured(0);
        label.chop(mnemonic.size());
    }
    QString shown = name;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return label + QStringLiteral(" - ") + shown + mnemonic + accel;
}
}  // namespace

QAction* CMainFrame::CommandAction(int id)
{
    if (QAction* action = m_actions.value(id))
        return action;
    auto* action = new QAction(this);
    action->setData(id);
    const QString tip = CommandToolTip(id);
    SetBaseText(action, tip.isEmpty() ? CommandName(id) : tip);
    action->setToolTip(tip);
    action->setProperty(kBaseTip, tip);
    action->setIconVisibleInMenu(false);
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::CreateMenuBar()
{
    QMenuBar* bar = menuBar();
    for (const MenuItem& item : MenuResource(IDR_MAINFRAME)) {
        if (!item.IsPopup())
            continue;
        QMenu* menu = bar->addMenu(item.Text());
        WatchMenu(menu);
        BuildMenu(menu, item.children, true);
    }

    m_pPopupMenu = new QMenu(this);
    const auto popup = MenuResource(IDR_POPUP_MENU);
    if (!popup.empty()) {
        m_pPopupMenu->setTitle(popup.front().Text());
        BuildMenu(m_pPopupMenu, popup.front().children, false);
    }
    WatchMenu(m_pPopupMenu);
}

// Menu texts stay as stored: "&" marks the mnemonic, and QMenu shows the text
// after "\t" in the shortcut column.
void CMainFrame::BuildMenu(QMenu* menu, std::span<const MenuItem> items, bool shared)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (item.IsPopup()) {
            QMenu* sub = menu->addMenu(item.Text());
            WatchMenu(sub);
            BuildMenu(sub, item.children, shared);
            continue;
        }
        const int id = item.command;
        if (shared && id == ID_FILE_MRU_FILE1) {
            // Stays grayed; the recent files are inserted above it and hide it.
            m_pFileMenu = menu;
            m_pMruPlaceholder = menu->addAction(item.Text());
            m_pMruPlaceholder->setEnabled(false);
            continue;
        }
        QAction* action;
        if (shared) {
            action = CommandAction(id);
            SetBaseText(action, id == ID_OLE_VERB_FIRST ? QString::fromUtf8(kOleObjectMenuText) : item.Text());
        } else {
            action = new QAction(menu);
            SetBaseText(action, item.Text());
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        }
        menu->addAction(action);
    }
}

void CMainFrame::SetRecentFiles(const QStringList& paths)
{
    m_recentFiles = paths.mid(0, main_frame::kRecentFileCount);
    for (QAction* action : m_mruActions)
        delete action;
    m_mruActions.clear();
    if (!m_pFileMenu)
        return;
    for (int i = 0; i < m_recentFiles.size(); ++i) {
        QString shown = m_recentFiles[i];
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), m_pFileMenu);
        const int id = ID_FILE_MRU_FILE1 + i;
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        m_pFileMenu->insertAction(m_pMruPlaceholder, action);
        m_mruActions.push_back(action);
    }
    m_pMruPlaceholder->setVisible(m_recentFiles.isEmpty());
    RequestCommandUpdate();
}

void CMainFrame::UpdateAction(QAction* action, int id)
{
    CCmdUI ui(id);
    if (m_pRouter)
        m_pRouter->Update(&ui);
    else
        ui.Enable(HasHandler(id));
    action->setEnabled(ui.m_bEnabled);
    // Only checked items are checkable, so menus show no empty check boxes.
    if (ui.m_nCheck != 0) {
        action->setCheckable(true);
        action->setChecked(true);
    } else if (action->isCheckable()) {
        action->setChecked(false);
        action->setCheckable(false);
    }
    if (ui.m_bTextSet && ui.m_text)
        action->setText(QString::fromUtf8(ui.m_text));
    if (ui.m_bStepNameSet) {
        action->setText(WithStepName(action->property(kBaseText).toString(), ui.m_strStepName));
        const QString tip = action->property(kBaseTip).toString();
        if (!tip.isEmpty())
            action->setToolTip(WithStepName(tip, ui.m_strStepName));
    }
}

void CMainFrame::UpdateMenuActions(QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (int id = CommandOf(action); id > 0 && !action->isSeparator() && !action->menu())
            UpdateAction(action, id);
}

void CMainFrame::UpdateCommandUI()
{
    m_bUpdatePending = false;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        UpdateAction(it.value(), it.key());
    UpdatePanes();
}

void CMainFrame::RequestCommandUpdate()
{
    // Many changes in one message make one update, once the message is handled.
    if (m_bUpdatePending)
        return;
    m_bUpdatePending = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_bUpdatePending)
            UpdateCommandUI();
    }, Qt::QueuedConnection);
}

void CMainFrame::WatchMenu(QMenu* menu)
{
    // Menus do not highlight grayed items; their prompt still shows under the mouse.
    menu->installEventFilter(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnMenuShown(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { OnMenuHidden(menu); });
    connect(menu, &QMenu::hovered, this, [this](QAction* action) {
        const int id = CommandOf(action);
        SetMessageText(id > 0 && !action->menu() ? CommandPrompt(id) : QString());
    });
}

// While a menu is open the message pane covers the whole status bar.
void CMainFrame::OnMenuShown(QMenu* menu)
{
    UpdateMenuActions(menu);
    m_openMenus.insert(menu);
    if (!m_bPanesHidden) {
        m_bPanesHidden = true;
        for (int i = 1; i < main_frame::kPaneCount; ++i)
            m_apPanes[i]->hide();
        m_pZoomPane->hide();
    }
    SetMessageText(QString());
}

void CMainFrame::OnMenuHidden(QMenu* menu)
{
    m_openMenus.remove(menu);
    // Moving from one menu of the bar to the next closes one before the other opens.
    QTimer::singleShot(0, this, [this] {
        if (!m_openMenus.isEmpty() || !m_bPanesHidden)
            return;
        m_bPanesHidden = false;
        for (int i = 1; i < main_frame::kPaneCount; ++i)
            m_apPanes[i]->show();
        m_pZoomPane->show();
        SetMessageText(IdleMessage());
    });
}

// Tool-bar buttons: the prompt while the mouse is over them, and no tool tip
// for commands that have none.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* bar = qobject_cast<QToolBar*>(watched);
        if (bar && bar->isFloating() && !(bar->windowFlags() & Qt::WindowTitleHint)) {
            QTimer::singleShot(0, bar, [bar] {
                if (!bar->isFloating())
                    return;
                QPoint at = bar->pos();
                bar->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint);
                bar->move(at);
                bar->show();
            });
        }
    }
    if (event->type() == QEvent::MouseMove) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (action && !action->isEnabled() && !action->isSeparator())
                SetMessageText(action->menu() ? QString() : CommandPrompt(CommandOf(action)));
            return QMainWindow::eventFilter(watched, event);
        }
    }
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::ToolTip) {
        auto* button = qobject_cast<QWidget*>(watched);
        auto* bar = button ? qobject_cast<QToolBar*>(button->parentWidget()) : nullptr;
        QAction* action = nullptr;
        if (bar)
            for (QAction* a : bar->actions())
                if (bar->widgetForAction(a) == button)
                    action = a;
        if (const int id = CommandOf(action); id > 0) {
            if (event->type() == QEvent::Enter)
                SetMessageText(CommandPrompt(id));
            else if (event->type() == QEvent::Leave)
                SetMessageText(IdleMessage());
            else if (CommandToolTip(id).isEmpty()) {
                QToolTip::hideText();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
