#include "app/context_help.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace {
int CommandOf(const QAction* action)
{
    return action && !action->isSeparator() && !action->menu() ? action->data().toInt() : 0;
}

void CloseMenus()
{
    // A sub-menu closes with its parent; a few rounds are always enough.
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
}
}  // namespace

CContextHelp::CContextHelp(QWidget* owner, std::function<int(QWidget*)> commandOf, std::function<void(int)> showHelp)
    : QObject(owner), m_pOwner(owner), m_fnCommandOf(std::move(commandOf)), m_fnShowHelp(std::move(showHelp))
{
    // Menus are windows of their own and keep the keyboard while open, so the
    // application's events are watched rather than the owner's.
    qApp->installEventFilter(this);
}

CContextHelp::~CContextHelp()
{
    Leave();
}

void CContextHelp::Enter()
{
    if (m_bActive)
        return;
    m_bActive = true;
    m_bPressTaken = false;
    QApplication::setOverrideCursor(QCursor(Qt::WhatsThisCursor));
}

void CContextHelp::Leave()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    QApplication::restoreOverrideCursor();
}

bool CContextHelp::Owns(const QObject* object) const
{
    for (const QObject* o = object; o; o = o->parent())
        if (o == m_pOwner)
            return true;
    return false;
}

// The owner's window, its menus and its floating bars; its dialogs work as ever.
bool CContextHelp::TakesPart(const QWidget* widget) const
{
    const QWidget* window = widget->window();
    return Owns(window) &&
           (window == m_pOwner || qobject_cast<const QMenu*>(window) || qobject_cast<const QToolBar*>(window));
}

void CContextHelp::Deliver(int id)
{
    CloseMenus();
    Leave();
    if (m_fnShowHelp)
        m_fnShowHelp(id);
}

bool CContextHelp::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return OnKeyPress(watched, event);
    case QEvent::ShortcutOverride:
        // Escape leaves the mode rather than reaching its accelerator.
        if (m_bActive && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            !qobject_cast<QMenu*>(watched)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_bActive && watched->isWidgetType())
            return OnMousePress(static_cast<QWidget*>(watched), event);
        break;
    case QEvent::MouseButtonRelease:
        if (m_bPressTaken && watched->isWidgetType()) {
            m_bPressTaken = false;
            Deliver(m_nPressCommand);
            return true;
        }
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            Leave();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool CContextHelp::OnKeyPress(QObject* watched, QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && Owns(menu)) {
        // F1 on a highlighted item, or Enter on it in the mode, asks about it.
        // Grayed items are never highlighted: F1 asks about the one under the mouse.
        const bool f1 = key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier;
        const bool enter = m_bActive && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (f1 || enter) {
            QAction* action = menu->activeAction();
            if (!action && f1)
                action = menu->actionAt(menu->mapFromGlobal(QCursor::pos()));
            if (const int id = CommandOf(action)) {
                Deliver(id);
                return true;
            }
        }
        // Escape in a menu closes the menu as ever.
        return false;
    }
    if (m_bActive && key->key() == Qt::Key_Escape) {
        Leave();
        return true;
    }
    return false;
}

bool CContextHelp::OnMousePress(QWidget* widget, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Anywhere else the click ends the mode and does what it always does.
    if (!TakesPart(widget)) {
        Leave();
        return false;
    }
    if (mouse->button() != Qt::LeftButton) {
        Leave();
        return true;
    }
    // The menu bar opens its menus, so their items can be asked about.
    if (qobject_cast<QMenuBar*>(widget))
        return false;
    int id = 0;
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        QAction* action = menu->actionAt(mouse->position().toPoint());
        // Outside the items the menu closes; a sub-menu opens.
        if (!action || action->menu())
            return false;
        id = CommandOf(action);
    } else if (auto* button = qobject_cast<QToolButton*>(widget); button && CommandOf(button->defaultAction())) {
        id = CommandOf(button->defaultAction());
    } else if (m_fnCommandOf) {
        id = m_fnCommandOf(widget);
    }
    m_bPressTaken = true;
    m_nPressCommand = id;
    return true;
}
