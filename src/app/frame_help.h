#pragma once
// The main window's help: the guide's window, made at first use, and the
// context help mode over the frame's menus, bars and page.

#include <QObject>
#include <memory>

class CCommandRouter;
class CContextHelp;
class CHelpWindow;
class QMainWindow;
class QWidget;

class CFrameHelp : public QObject {
    Q_OBJECT
public:
    // The router tells which tool is active, for a click on the page.
    CFrameHelp(QMainWindow* frame, CCommandRouter* router);
    ~CFrameHelp() override;

    // F1 and the Help menu: the guide at its contents.
    void ShowContents();
    // The guide at a command's place.
    void ShowCommand(int id);
    // Shift+F1 and the tool-bar button.
    void EnterContextHelp();

    // Null until the guide is first shown.
    CHelpWindow* Window() const { return m_pWindow.get(); }
    CContextHelp* ContextHelp() const { return m_pContextHelp; }

private:
    CHelpWindow* EnsureWindow();
    // What a click on a widget other than a menu item or a command's button asks about.
    int CommandOfWidget(QWidget* widget) const;
    int ActiveTool() const;

    QMainWindow* m_pFrame;
    CCommandRouter* m_pRouter;
    CContextHelp* m_pContextHelp;
    std::unique_ptr<CHelpWindow> m_pWindow;
};
