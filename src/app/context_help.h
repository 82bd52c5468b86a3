#pragma once
// Context help: while the mode is on, the cursor is the help cursor and the
// next left click on a menu item, a tool-bar button or another widget of the
// owner names a command instead of doing anything; Escape, a right click or a
// click outside the owner's windows leaves the mode. F1 on a highlighted menu
// item names its command at any time.

#include <QObject>
#include <functional>

class QMenu;
class QWidget;

class CContextHelp : public QObject {
    Q_OBJECT
public:
    // commandOf names the command of a clicked widget that is neither a menu
    // item nor a button of a command (0 for none); showHelp gets the command
    // that a click or F1 named. The owner's widgets, windows and menus take part.
    CContextHelp(QWidget* owner, std::function<int(QWidget*)> commandOf, std::function<void(int id)> showHelp);
    ~CContextHelp() override;

    void Enter();
    void Leave();
    bool IsActive() const { return m_bActive; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Owns(const QObject* object) const;
    bool TakesPart(const QWidget* widget) const;
    bool OnKeyPress(QObject* watched, QEvent* event);
    bool OnMousePress(QWidget* widget, QEvent* event);
    // Closes the open menus, leaves the mode and shows the command's help.
    void Deliver(int id);

    QWidget* m_pOwner;
    std::function<int(QWidget*)> m_fnCommandOf;
    std::function<void(int)> m_fnShowHelp;
    bool m_bActive = false;
    // A press was taken: its release delivers this command.
    bool m_bPressTaken = false;
    int m_nPressCommand = 0;
};
