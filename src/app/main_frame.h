#pragma once
// The application's one top-level window: menu bar, popup menu, six dockable
// tool bars, the nine-pane status bar, and the window placement and bar layout
// kept in the profile. It has no document logic: every command goes through
// the router, and the caption, page and music panes follow the document's signals.

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QSet>
#include <QStringList>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "command/command_routing.h"
#include "platform/win_types.h"
#include "res/menu_table.h"

class CFrameHelp;
class CKivelonDoc;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
struct ToolBarResource;
struct WINDOWPLACEMENT;

namespace main_frame {
// Where the bar layout is kept: the profile name of the layout and its key.
inline constexpr const char* kBarStateSection = "General";
inline constexpr const char* kBarStateKey = "BarState";
// The status bar is a bar of the layout too, though Qt keeps it apart.
inline constexpr const char* kStatusBarKey = "StatusBar";
inline constexpr int kPaneCount = 9;
inline constexpr int kRecentFileCount = 4;
}  // namespace main_frame

class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT

public:
    // Builds the whole frame: placement from the profile, menus, bars, status
    // bar, the splash window (when enabled) and the saved bar layout. The router
    // must outlive the frame; the frame does not add itself to it, and the
    // application takes it out of the targets before deleting it.
    explicit CMainFrame(CCommandRouter* router, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Follows the document: caption, page pane, music pane, and the commands'
    // states as the book, the editor and the history change.
    void ConnectDocument(CKivelonDoc* doc);
    // The caption: the document's full path, or "文書" without one.
    void SetDocumentPath(const QString& path);
    // Current page number and page count for the page pane.
    void SetPageInfo(UINT page, UINT count);
    // The document's music path for the music pane ("" when none).
    void SetMusicFile(const QString& path);
    // The view's zoom in percent, for the zoom pane beside the page pane.
    void SetZoom(int zoom);
    QLabel* ZoomPane() const { return m_pZoomPane; }
    // Asked after the placement and bar layout are saved; false keeps the window open.
    void SetQueryClose(std::function<bool()> query) { m_fnQueryClose = std::move(query); }
    // Files dropped on the frame outside a widget that takes them (the view).
    void SetFilesDroppedHandler(std::function<void(const QStringList&)> handler) { m_fnFilesDropped = std::move(handler); }

    // Up to four paths, shown as "&1 path" ... in the File menu and sent as
    // ID_FILE_MRU_FILE1 + i; an empty list shows the grayed placeholder.
    void SetRecentFiles(const QStringList& paths);
    QStringList RecentFiles() const { return m_recentFiles; }

    // Runs a command through the router unless its update handler disables it.
    // Returns whether a handler ran.
    bool RouteCommand(int id);
    // Enabled and checked state of every action, the key indicators and the clock.
    void UpdateCommandUI();
    // The same, once the current message is handled: for every change that an
    // update handler reads (the document, the view, the bars say when).
    void RequestCommandUpdate();
    // Updates the commands whenever `sender` emits `signal`, while the frame lasts.
    template <typename Sender, typename Signal>
    void FollowForCommands(const Sender* sender, Signal signal)
    {
        m_followed.push_back(connect(sender, signal, this, &CMainFrame::RequestCommandUpdate));
    }
    void UpdatePanes();

    // The action of a command number, shared by the menu bar and the tool bars
    // (the popup menu has its own items for its own texts). Created on demand.
    QAction* CommandAction(int id);
    // The bar whose control ID is given (59392 main bar, 32795 ... 32861), or null.
    QToolBar* GetControlBar(int controlId) const;
    // The page sorter, docked on the left unless the saved layout says
    // otherwise, hidden at first; shown and hidden by its command, and kept
    // with the bar layout.
    QDockWidget* AddPageSorter(QWidget* sorter);
    QDockWidget* PageSorterDock() const { return m_pSorterDock; }
    QMenu* PopupMenu() const { return m_pPopupMenu; }
    // Opens popup menu 108 at a screen position.
    void ShowPopupMenu(const QPoint& globalPos);
    QPoint LastPopupPosition() const { return m_ptLastPopup; }
    // Where Shift+F10 and the Menu key open the popup menu.
    QPoint KeyboardPopupPosition() const;

    // The user guide and context help (F1, Shift+F1, the Help menu).
    CFrameHelp* Help() const { return m_pHelp; }

    QLabel* Pane(int index) const { return m_apPanes[index]; }
    // Pane 0, the message pane: menu and button prompts, else IdleMessage().
    void SetMessageText(const QString& text);
    QString IdleMessage() const;

    // The frame's placement as it would be written to "WindowPos".
    WINDOWPLACEMENT GetWindowPlacement() const;
    void SetWindowPlacement(const WINDOWPLACEMENT& wp);
    void SaveBarState() const;
    void LoadBarState();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenuBar();
    void BuildMenu(QMenu* menu, std::span<const MenuItem> items, bool shared);
    void CreateAccelerators();
    QToolBar* CreateToolBar(const ToolBarResource& res);
    void DockToolBars();
    void CreateStatusBar();
    void RegisterFrameCommands();
    void RestoreWindowPos();
    void WriteWindowPos() const;

    void WatchMenu(QMenu* menu);
    void OnMenuShown(QMenu* menu);
    void OnMenuHidden(QMenu* menu);
    void UpdateAction(QAction* action, int id);
    void UpdateMenuActions(QMenu* menu);
    void SetPaneText(int index, const QString& text);
    void ToggleBar(int controlId);
    void UpdateBarCheck(CCmdUI* ui);

    CCommandRouter* m_pRouter;
    UINT m_nPage = 1;
    UINT m_nPageCount = 1;
    std::function<bool()> m_fnQueryClose;
    std::function<void(const QStringList&)> m_fnFilesDropped;

    QHash<int, QAction*> m_actions;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pMruPlaceholder = nullptr;
    std::vector<QAction*> m_mruActions;
    QStringList m_recentFiles;
    QMenu* m_pPopupMenu = nullptr;
    QPoint m_ptLastPopup{-1, -1};

    std::vector<QToolBar*> m_bars;
    QDockWidget* m_pSorterDock = nullptr;
    bool m_bBarStateLoaded = false;
    QLabel* m_apPanes[main_frame::kPaneCount] = {};
    QLabel* m_pZoomPane = nullptr;
    int m_nDatePane = 7;
    int m_nTimePane = 8;
    QTimer* m_pClockTimer = nullptr;
    bool m_bUpdatePending = false;
    // What the frame follows: let go before the frame goes, since its bars and
    // view say what changes as they go too.
    std::vector<QMetaObject::Connection> m_followed;
    QSet<QMenu*> m_openMenus;
    bool m_bPanesHidden = false;
    CFrameHelp* m_pHelp = nullptr;
};
