/*
 * Drives the real main frame, its bars, menus and status bar, the about box and the splash window
 * through Qt, with a fake target in place of the view, document and application. Commands go from
 * an action through the router to that target, which records their ids, so a test can compare what
 * arrived and in what order. State that outlives a frame goes through the profile: the fixture
 * closes a frame, reads the profile back from disk and builds another. The splash is static state
 * of its class, which its own fixture switches on and off again.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "app/about_dlg.h"
#include "app/main_frame.h"
#include "app/splash_wnd.h"
#include "app/window_placement.h"
#include "platform/profile.h"
#include "res/command_table.h"
#include "res/resource.h"
#include "support/test_env.h"

namespace {

// Stands for the view, document and application: handles a few commands and
// counts what reaches it.
class FakeTarget : public CCmdTarget {
public:
    FakeTarget()
    {
        // Other commands get no handler unless one is added below, and the tests rely on that:
        // they expect saving, for example, to be disabled. Adding an id here can break them.
        for (int id : {ID_FILE_NEW, ID_EDIT_COPY, ID_PAGE_NEXT, ID_TOOL_TEXT})
            OnCommand(id, [this](int cmd) { executed.push_back(cmd); });
        // Four ids in a row, one for each recent file the menu can show.
        OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 3, [this](int cmd) { executed.push_back(cmd); });
        OnUpdate(ID_TOOL_TEXT, [](CCmdUI* ui) { ui->SetCheck(1); });
        // Handled, but its update handler turns it off.
        OnCommand(ID_EDIT_PASTE, [this](int cmd) { executed.push_back(cmd); });
        OnUpdate(ID_EDIT_PASTE, [](CCmdUI* ui) { ui->Enable(false); });
    }
    // Command ids in the order they arrived; a fresh target is made for each test.
    std::vector<int> executed;
};

// The frame holds a pointer to the router, so it is declared last and thereby destroyed first.
class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetProfile();
        Open();
    }
    // The targets are set twice because the frame needs the router to be built and the router
    // needs the frame to route to it. When a frame has just been destroyed, the first call also
    // removes its old pointer from the router before the new one is built.
    void Open()
    {
        router.SetTargets({&target});
        frame = std::make_unique<CMainFrame>(&router);
        router.SetTargets({frame.get(), &target});
        frame->setCentralWidget(new QWidget);
        // Brings checks and enabled states up to date at once, so that tests needn't wait for the
        // event loop.
        frame->UpdateCommandUI();
    }
    // Stands for quitting and starting again. The frame is closed before it is destroyed, since
    // closing is what stores the placement, and the cached profile is dropped so that the new
    // frame sees just what reached the disk.
    void Reopen()
    {
        frame->close();
        frame.reset();
        ResetProfileForTests();  // read back from disk, as a new run would
        Open();
    }
    // Compares the whole text, with its half-width kana and mnemonic mark; a menu that isn't there
    // gives null.
    QMenu* TopMenu(const QString& title) const
    {
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
    static QAction* Find(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Separators become "|", so that one list comparison covers the items, their order and their
    // grouping.
    static QStringList Texts(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return out;
    }

    CCommandRouter router;
    FakeTarget target;
    std::unique_ptr<CMainFrame> frame;
};

TEST(WindowPosTest, ParsesTenNumbersAsScanfWould)
{
    // Ten numbers must be there, each following its comma at once except for white space, with a
    // sign allowed; what comes after the tenth doesn't matter. So 620abc reads as 620, while a
    // space before a comma, a missing number or one too large for an int fails the whole text.
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"2,3,-1,-1,-8,-8,10,20,810,620", true},
        {"0,1, -1,-1,-1,-1,+10,20,810,620", true},       // white space and signs before numbers
        {"0,1,-1,-1,-1,-1,10,20,810,620,99,junk", true},  // text after the tenth number
        {"0,1,-1,-1,-1,-1,10,20,810,620abc", true},
        {"0,1,-1,-1,-1,-1,10,20,810", false},  // nine numbers
        {"0,1,-1,-1,-1,x,10,20,810,620", false},
        {"0,1,-1,-1,-1,-1,10,20,810,", false},
        {"0 ,1,-1,-1,-1,-1,10,20,810,620", false},  // the comma must follow the number
        {"0,1,-1,-1,-1,-1,10,20,810,99999999999", false},
        {"", false},
        {"abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto wp = ParseWindowPos(QString::fromUtf8(c.text));
        ASSERT_EQ(wp.has_value(), c.ok);
    }
    auto wp = ParseWindowPos("2,3,-1,-1,-8,-8,10,20,810,620,junk");
    ASSERT_TRUE(wp);
    EXPECT_EQ(wp->flags, 2u);
    EXPECT_EQ(wp->showCmd, 3u);
    // The fifth and sixth numbers are the maximized position, the last four the normal rectangle
    // as left, top, right and bottom.
    EXPECT_EQ(wp->ptMaxPosition, (POINT{-8, -8}));
    EXPECT_EQ(wp->rcNormalPosition, (RECT{10, 20, 810, 620}));
    // Writing gives the ten numbers alone; the trailing junk is not kept.
    EXPECT_EQ(FormatWindowPos(*wp), "2,3,-1,-1,-8,-8,10,20,810,620");
}

TEST_F(FrameTest, PagePaneIsExactlyAsWideAsItsText)
{
    frame->SetPageInfo(3, 11);
    const QString text = QStringLiteral("  3 / 11 ﾍﾟｰｼﾞ  ");
    EXPECT_EQ(frame->Pane(1)->text(), text);
    // The two spaces at either end belong to the text and are measured with it.
    EXPECT_EQ(frame->Pane(1)->width(), QFontMetrics(frame->statusBar()->font()).horizontalAdvance(text));
}

TEST_F(FrameTest, MusicPaneShowsNoneOrTheFileName)
{
    const QFontMetrics fm(frame->statusBar()->font());
    struct Case {
        QString path, shown;
    };
    // The name is what follows the last slash or backslash, since a path may come from Windows; a
    // bare name is shown as it is, and an empty path shows the word for none.
    for (const Case& c : {Case{"", "なし"}, Case{"/home/u/曲/song.mid", "song.mid"},
                          Case{"C:\\MUSIC\\TUNE.MID", "TUNE.MID"}, Case{"tune.mid", "tune.mid"}}) {
        frame->SetMusicFile(c.path);
        EXPECT_EQ(frame->Pane(2)->text(), c.shown);
        EXPECT_EQ(frame->Pane(2)->width(), fm.horizontalAdvance(c.shown));
    }
}

TEST_F(FrameTest, StatusBarHasNinePanesAndTheIdleText)
{
    EXPECT_EQ(frame->Pane(0)->text(), "ﾍﾙﾌﾟを表示するには [F1] を押してください。");
    frame->UpdatePanes();
    for (int i : {7, 8}) {
        EXPECT_FALSE(frame->Pane(i)->text().isEmpty());
        EXPECT_EQ(frame->Pane(i)->width(), QFontMetrics(frame->statusBar()->font()).horizontalAdvance(frame->Pane(i)->text()));
    }
    // Offscreen nothing tells the lock keys' state: the indicators stay blank.
    for (int i = 3; i <= 6; ++i)
        EXPECT_TRUE(frame->Pane(i)->text().isEmpty());
}

TEST_F(FrameTest, PlacementIsRestoredAndWrittenMaximizedEvenWhenTheCloseIsCancelled)
{
    // The placement is read while a frame is built, so the old one goes first and the profile is
    // written in between.
    frame.reset();
    WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,30,40,670,520,extra");
    Open();
    // The stored values are edges, not a size: 670 - 30 by 520 - 40 gives 640 by 480.
    EXPECT_EQ(frame->geometry(), QRect(30, 40, 640, 480));

    frame->show();
    frame->showMaximized();
    // The platform answers with the maximized geometry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->geometry() != QRect(30, 40, 640, 480); }));
    int asked = 0;
    // Refuses the close, to show that the placement is stored even though the window stays open.
    frame->SetQueryClose([&] {
        ++asked;
        return false;
    });
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(frame->isVisible());
    ResetProfileForTests();
    const QString stored = GetProfileString("Settings", "WindowPos");
    // A maximized window is stored with 2 and 3 in front, but with its normal rectangle at the
    // end, so that it can be restored to that size later.
    EXPECT_TRUE(stored.startsWith("2,3,")) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(",30,40,670,520")) << stored.toStdString();

    // The callback refers to the local counter, while the frame lives on in the fixture after this
    // function returns, so it is removed here.
    frame->SetQueryClose({});
    frame.reset();
    Open();
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
}

TEST_F(FrameTest, BadPlacementIsIgnored)
{
    const QRect before = frame->geometry();
    // One number short, which the parser refuses; the frame must then open as it does with an
    // empty profile.
    WriteProfileString("Settings", "WindowPos", "0,1,-1,-1,-1,-1,30,40,670");
    frame.reset();
    Open();
    EXPECT_EQ(frame->geometry(), before);
}

TEST_F(FrameTest, BarsAreDockedAsAtFirstStart)
{
    frame->resize(1000, 700);
    frame->show();
    // Bars have their final positions only after the window has been laid out, so the coordinates
    // below mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    auto bar = [&](int id) { return frame->GetControlBar(id); };
    for (int id : {AFX_IDW_TOOLBAR, ID_VIEW_DRAWBAR, ID_VIEW_MUSICBAR, ID_VIEW_TEXTBAR, ID_VIEW_OBJECTBAR,
                   ID_VIEW_DRAWTOOLBAR})
        ASSERT_TRUE(bar(id)) << id;
    EXPECT_EQ(frame->toolBarArea(bar(ID_VIEW_DRAWBAR)), Qt::LeftToolBarArea);
    // A bar's y tells its row. The rows are compared with each other rather than with fixed
    // numbers, which would change with style and font.
    const int row1 = bar(AFX_IDW_TOOLBAR)->y();
    const int row2 = bar(ID_VIEW_TEXTBAR)->y();
    const int row3 = bar(ID_VIEW_DRAWTOOLBAR)->y();
    EXPECT_LT(row1, row2);
    EXPECT_LT(row2, row3);
    EXPECT_EQ(bar(ID_VIEW_OBJECTBAR)->y(), row2);
    EXPECT_GT(bar(ID_VIEW_OBJECTBAR)->x(), bar(ID_VIEW_TEXTBAR)->x());
    EXPECT_EQ(bar(ID_VIEW_MUSICBAR)->y(), row3);
    EXPECT_GT(bar(ID_VIEW_MUSICBAR)->x(), bar(ID_VIEW_DRAWTOOLBAR)->x());
    EXPECT_EQ(bar(ID_VIEW_DRAWTOOLBAR)->windowTitle(), "Drawﾂｰﾙ ﾊﾞｰ");
    EXPECT_EQ(bar(ID_VIEW_DRAWBAR)->iconSize(), QSize(32, 30));
    EXPECT_EQ(bar(ID_VIEW_MUSICBAR)->iconSize(), QSize(16, 15));
}

TEST_F(FrameTest, BarLayoutSurvivesARestartByControlId)
{
    QToolBar* music = frame->GetControlBar(ID_VIEW_MUSICBAR);
    QAction* item = frame->CommandAction(ID_VIEW_MUSICBAR);
    EXPECT_TRUE(item->isChecked());
    // Closed from its own window, not through the command.
    music->hide();
    frame->addToolBar(Qt::BottomToolBarArea, frame->GetControlBar(ID_VIEW_TEXTBAR));
    frame->CommandAction(ID_VIEW_STATUS_BAR)->trigger();
    // The bar was hidden behind the command's back, so its menu item loses its check at the next
    // update, not by itself.
    frame->UpdateCommandUI();
    EXPECT_FALSE(item->isChecked());

    // One change of each kind was made above: a hidden bar, a moved one and a hidden status bar.
    // The object bar was left alone and must come back shown.
    Reopen();
    EXPECT_TRUE(frame->GetControlBar(ID_VIEW_MUSICBAR)->isHidden());
    EXPECT_FALSE(frame->CommandAction(ID_VIEW_MUSICBAR)->isChecked());
    EXPECT_EQ(frame->toolBarArea(frame->GetControlBar(ID_VIEW_TEXTBAR)), Qt::BottomToolBarArea);
    EXPECT_FALSE(frame->GetControlBar(ID_VIEW_OBJECTBAR)->isHidden());
    EXPECT_TRUE(frame->statusBar()->isHidden());
    EXPECT_FALSE(frame->CommandAction(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(FrameTest, BarCommandsToggleTheirBarAtOnce)
{
    // There is no UpdateCommandUI between trigger and check: the command has to update the action
    // along with the bar. Each bar is toggled twice, so the next one starts from the same state.
    for (int id : {ID_VIEW_DRAWBAR, ID_VIEW_MUSICBAR, ID_VIEW_TEXTBAR, ID_VIEW_OBJECTBAR, ID_VIEW_DRAWTOOLBAR,
                   ID_VIEW_TOOLBAR}) {
        SCOPED_TRACE(id);
        QToolBar* bar = frame->GetControlBar(id);
        QAction* action = frame->CommandAction(id);
        ASSERT_TRUE(action->isChecked());
        action->trigger();
        EXPECT_TRUE(bar->isHidden());
        EXPECT_FALSE(action->isChecked());
        action->trigger();
        EXPECT_FALSE(bar->isHidden());
        EXPECT_TRUE(action->isChecked());
    }
    frame->CommandAction(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_TRUE(frame->statusBar()->isHidden());
    EXPECT_FALSE(frame->CommandAction(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST_F(FrameTest, CommandsWithoutAHandlerAreDisabledAndNotSent)
{
    EXPECT_TRUE(frame->CommandAction(ID_FILE_NEW)->isEnabled());
    // Nobody handles these, which is enough to disable them; paste below does have a handler and
    // is disabled by its update function instead.
    for (int id : {ID_FILE_SAVE, ID_OBJECT_FORWARD, ID_OLE_VERB_FIRST, ID_OLE_INSERT_NEW})
        EXPECT_FALSE(frame->CommandAction(id)->isEnabled()) << id;
    EXPECT_FALSE(frame->CommandAction(ID_EDIT_PASTE)->isEnabled());
    EXPECT_TRUE(frame->CommandAction(ID_TOOL_TEXT)->isChecked());

    // The same action sits in the menu bar and on the tool bar.
    QToolBar* main = frame->GetControlBar(AFX_IDW_TOOLBAR);
    EXPECT_TRUE(main->actions().contains(frame->CommandAction(ID_FILE_NEW)));
    EXPECT_TRUE(TopMenu("ﾌｧｲﾙ(&F)")->actions().contains(frame->CommandAction(ID_FILE_NEW)));

    frame->CommandAction(ID_FILE_NEW)->trigger();
    EXPECT_FALSE(frame->RouteCommand(ID_EDIT_PASTE));  // disabled by its update handler
    // Paste would have been recorded had it reached its handler, so the single entry proves that a
    // disabled command is stopped on the way.
    EXPECT_EQ(target.executed, (std::vector<int>{ID_FILE_NEW}));
}

TEST_F(FrameTest, AcceleratorsRouteTheirCommandUnlessItIsDisabled)
{
    frame->show();
    frame->activateWindow();
    // Shortcuts work in the active window alone; without this wait the keys could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QWidget* centre = frame->centralWidget();
    QTest::keyClick(centre, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(centre, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(centre, Qt::Key_V, Qt::ControlModifier);  // paste is disabled
    QTest::keyClick(centre, Qt::Key_S, Qt::ControlModifier);  // nobody saves
    // Four keys are sent and two commands arrive, in order: Ctrl+Down and Ctrl+Insert. The other
    // two belong to a disabled command and to one without a handler.
    EXPECT_EQ(target.executed, (std::vector<int>{ID_PAGE_NEXT, ID_EDIT_COPY}));
}

TEST_F(FrameTest, MenuTextsAreUsedAsStored)
{
    QMenu* draw = TopMenu("描画(&T)");
    ASSERT_TRUE(draw);
    QMenu* lines = Find(draw, "線画")->menu();
    ASSERT_TRUE(lines);
    // The lookups compare whole texts, so the mnemonic marks, the brackets around them and the key
    // name after the tab must come through unchanged, even where a bracket isn't closed.
    EXPECT_TRUE(Find(lines, "丸（塗りつぶし）&(I)"));
    QMenu* options = TopMenu("ｵﾌﾟｼｮﾝ(&O)");
    QMenu* fonts = Find(options, "ﾃﾞﾌｫﾙﾄﾌｫﾝﾄ変更(&D)")->menu();
    EXPECT_TRUE(Find(fonts, "ﾃﾞﾌｫﾙﾄﾌｫﾝﾄの変更(&D"));
    EXPECT_TRUE(Find(TopMenu("編集(&E)"), "ｺﾋﾟｰ(&C)\tCtrl+C"));
}

TEST_F(FrameTest, RecentFilesReplaceThePlaceholder)
{
    QMenu* file = TopMenu("ﾌｧｲﾙ(&F)");
    QAction* placeholder = Find(file, "最新のﾌｧｲﾙ");
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->isEnabled());
    EXPECT_TRUE(placeholder->isVisible());

    // Five files for four places: the fifth is left out. In an item's text an ampersand is doubled
    // to be shown as one, so R&D becomes R&&D, while the single one before the number marks the
    // mnemonic.
    frame->SetRecentFiles({"/a/one.kvn", "/b/R&D.kvn", "/c", "/d", "/e"});
    EXPECT_FALSE(placeholder->isVisible());
    QAction* second = Find(file, "&2 /b/R&&D.kvn");
    ASSERT_TRUE(second);
    EXPECT_FALSE(Find(file, "&5 /e"));
    // Opening the menu is what refreshes its items, so the signal is sent by hand before the state
    // is read.
    emit file->aboutToShow();
    EXPECT_TRUE(second->isEnabled());
    second->trigger();
    EXPECT_EQ(target.executed, (std::vector<int>{ID_FILE_MRU_FILE1 + 1}));
    emit file->aboutToHide();

    // An empty list takes the file items out and brings the placeholder back.
    frame->SetRecentFiles({});
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(Find(file, "&1 /a/one.kvn"));
}

TEST_F(FrameTest, PopupMenuHasTheContextItems)
{
    QMenu* popup = frame->PopupMenu();
    // The whole list is compared, so an added, removed or moved item fails here and has to be
    // entered in the test too.
    EXPECT_EQ(Texts(popup), (QStringList{"切り取り", "ｺﾋﾟｰ", "貼り付け", "削除", "|", "元に戻す", "やり直し", "|", "再描画(&R)",
                                         "ﾂｰﾙ", "ｵﾌﾞｼﾞｪｸﾄ", "ﾃｷｽﾄ", "線画", "|", "ﾐｭｰｼﾞｯｸ", "|", "表示(&V)"}));
    EXPECT_EQ(Texts(Find(popup, "表示(&V)")->menu()),
              (QStringList{"ﾂｰﾙ ﾊﾞｰ(&T)", "ｽﾃｰﾀｽ ﾊﾞｰ(&S)", "描画 ﾊﾞｰ(&B)", "ﾐｭｰｼﾞｯｸ ﾊﾞｰ(&M)", "ﾃｷｽﾄ編集 ﾊﾞｰ(&E)"}));
    EXPECT_EQ(Texts(Find(popup, "ﾂｰﾙ")->menu()).last(), "ｵﾌﾞｼﾞｪｸﾄの作成と貼り付け(&N)...");
    EXPECT_FALSE(Texts(Find(popup, "ﾃｷｽﾄ")->menu()).join("").contains("枠のﾌｨｯﾄ"));

    // Its items have their own texts but the command's state and routing.
    QMenu* view = Find(popup, "表示(&V)")->menu();
    // A submenu refreshes its own items when it opens; doing so for the popup alone is not what
    // this test relies on.
    emit view->aboutToShow();
    QAction* music = Find(view, "ﾐｭｰｼﾞｯｸ ﾊﾞｰ(&M)");
    EXPECT_TRUE(music->isChecked());
    music->trigger();
    EXPECT_TRUE(frame->GetControlBar(ID_VIEW_MUSICBAR)->isHidden());
    emit popup->aboutToShow();
    EXPECT_TRUE(Find(popup, "ｺﾋﾟｰ")->isEnabled());
    EXPECT_FALSE(Find(popup, "削除")->isEnabled());
    Find(popup, "ｺﾋﾟｰ")->trigger();
    // The music bar's command was carried out by the frame, so copying is all that reaches the
    // target.
    EXPECT_EQ(target.executed, (std::vector<int>{ID_EDIT_COPY}));
}

TEST_F(FrameTest, PopupOpensWhereAsked)
{
    frame->show();
    QContextMenuEvent atCursor(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(300, 200));
    QApplication::sendEvent(frame->centralWidget(), &atCursor);
    EXPECT_EQ(frame->LastPopupPosition(), QPoint(300, 200));
    frame->PopupMenu()->hide();

    // Sent as a mouse event, even -1,-1 is taken as a real position and not as a request for the
    // corner.
    QContextMenuEvent unplaced(QContextMenuEvent::Mouse, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(frame.get(), &unplaced);
    EXPECT_EQ(frame->LastPopupPosition(), QPoint(-1, -1));
    frame->PopupMenu()->hide();

    // Asked for by key, the menu opens 5 pixels right of and below the point under the menu bar's
    // left end; the position the event carries, 500,500, is ignored.
    const QPoint corner = frame->mapToGlobal(QPoint(0, frame->menuBar()->height())) + QPoint(5, 5);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(50, 50), QPoint(500, 500));
    QApplication::sendEvent(frame->centralWidget(), &key);
    EXPECT_EQ(frame->LastPopupPosition(), corner);
    frame->PopupMenu()->hide();

    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // Opens the menu elsewhere first. The last position was already the corner, so without this
    // the check after Shift+F10 would pass even if the key did nothing.
    frame->ShowPopupMenu(QPoint(1, 1));
    frame->PopupMenu()->hide();
    QTest::keyClick(frame->centralWidget(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(frame->LastPopupPosition(), corner);
    EXPECT_TRUE(frame->PopupMenu()->isVisible());
    frame->PopupMenu()->hide();
}

TEST_F(FrameTest, MessagePaneCoversTheBarWhileAMenuIsOpen)
{
    frame->show();
    QMenu* edit = TopMenu("編集(&E)");
    // The signals are sent by hand, which runs the frame's handlers without opening a real menu.
    emit edit->aboutToShow();
    // Starts at 1 because pane 0 is the message pane, which takes the room of the others.
    for (int i = 1; i < main_frame::kPaneCount; ++i)
        EXPECT_TRUE(frame->Pane(i)->isHidden()) << i;
    emit edit->hovered(frame->CommandAction(ID_EDIT_COPY));
    EXPECT_EQ(frame->Pane(0)->text(), "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存");
    // A command without a string shows an empty prompt.
    emit edit->hovered(frame->CommandAction(ID_VIEW_MUSICBAR));
    EXPECT_EQ(frame->Pane(0)->text(), "");
    // Grayed items are not highlighted, but their prompt shows under the mouse.
    edit->popup(QPoint(0, 0));
    QAction* save = frame->CommandAction(ID_OLE_INSERT_NEW);
    ASSERT_FALSE(save->isEnabled());
    QTest::mouseMove(edit, edit->actionGeometry(save).center());
    EXPECT_EQ(frame->Pane(0)->text(), "OLEｵﾌﾞｼﾞｪｸﾄの作成と貼り付け");
    edit->hide();
    // Hiding the real menu ended the menu state; this enters it again for the next step.
    emit edit->aboutToShow();

    // Going over to the next menu keeps the panes hidden.
    emit edit->aboutToHide();
    emit TopMenu("表示(&V)")->aboutToShow();
    QApplication::processEvents();
    EXPECT_TRUE(frame->Pane(1)->isHidden());
    emit TopMenu("表示(&V)")->aboutToHide();
    // With no other menu opened in the meantime, the panes and the idle text come back once events
    // have been processed.
    QApplication::processEvents();
    for (int i = 1; i < main_frame::kPaneCount; ++i)
        EXPECT_FALSE(frame->Pane(i)->isHidden()) << i;
    EXPECT_EQ(frame->Pane(0)->text(), frame->IdleMessage());
}

TEST_F(FrameTest, ToolBarButtonsShowPromptAndTip)
{
    QToolBar* main = frame->GetControlBar(AFX_IDW_TOOLBAR);
    QWidget* button = main->widgetForAction(frame->CommandAction(ID_FILE_OPEN));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), "開く");
    // Enter and leave are sent directly to the button, so the result doesn't depend on where the
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(frame->Pane(0)->text(), "既存のﾌｧｲﾙを開く");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(frame->Pane(0)->text(), frame->IdleMessage());
}

TEST(AboutBoxTest, ShowsIconPicturesAndOk)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "きべろん ﾊﾞｰｼﾞｮﾝ情報");
    // The labels are found by object name, and a picture that failed to load would leave a null
    // pixmap.
    for (const char* name : {"icon", "138", "139"}) {
        auto* label = dlg.findChild<QLabel*>(name);
        ASSERT_TRUE(label) << name;
        EXPECT_FALSE(label->pixmap().isNull()) << name;
    }
    dlg.show();
    auto* ok = dlg.findChild<QPushButton*>();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "OK");
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

// The splash settings are static and would carry over to later tests, so TearDown closes the
// window and switches it off. Three seconds is meant to outlast the key and mouse steps, so that a
// splash that has gone was hidden by them and not by its timer.
class SplashTest : public testing::Test {
protected:
    void SetUp() override
    {
        CSplashWnd::EnableSplash(true);
        CSplashWnd::SetDisplayTimeForTests(3000);
    }
    void TearDown() override
    {
        CSplashWnd::HideSplash();
        CSplashWnd::EnableSplash(false);
    }
};

TEST_F(SplashTest, KeyOrButtonPressHidesItAndStillArrives)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    CSplashWnd::ShowSplash(&window);
    ASSERT_TRUE(CSplashWnd::Current());
    EXPECT_EQ(CSplashWnd::Current()->size(), QSize(532, 266));
    EXPECT_TRUE(CSplashWnd::Current()->isVisible());
    QTest::mouseMove(CSplashWnd::Current());
    EXPECT_TRUE(CSplashWnd::Current()) << "moving the mouse leaves it";
    // The key goes to the edit field, not to the splash. Both results matter: the splash is gone
    // and the letter was still typed, so the press is noticed but not swallowed.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_FALSE(CSplashWnd::Current());
    EXPECT_EQ(edit->text(), "a");

    // The key press above closed the first one, so the mouse button needs a new splash.
    CSplashWnd::ShowSplash(&window);
    ASSERT_TRUE(CSplashWnd::Current());
    bool clicked = false;
    auto* button = new QPushButton("x", &window);
    button->show();
    QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(CSplashWnd::Current());
    EXPECT_TRUE(clicked);
}

TEST_F(SplashTest, GoesAfterItsTimeAndOnlyWhenEnabled)
{
    QWidget window;
    CSplashWnd::EnableSplash(false);
    // While switched off, the call does nothing and leaves no current window.
    CSplashWnd::ShowSplash(&window);
    EXPECT_FALSE(CSplashWnd::Current());

    CSplashWnd::EnableSplash(true);
    CSplashWnd::SetDisplayTimeForTests(100);
    CSplashWnd::ShowSplash(&window);
    ASSERT_TRUE(CSplashWnd::Current());
    CSplashWnd* first = CSplashWnd::Current();
    // A second call while one is showing must keep the same window, hence the comparison of
    // pointers.
    CSplashWnd::ShowSplash(&window);
    EXPECT_EQ(CSplashWnd::Current(), first) << "one at a time";
    // The time was set to 100 ms; waiting up to 2000 leaves room for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([] { return !CSplashWnd::Current(); }, 2000));
}

TEST_F(SplashTest, FrameShowsItWhileBeingCreated)
{
    ResetProfile();
    CCommandRouter router;
    // The frame is not shown here: its constructor alone must bring up the splash, with the frame
    // as its parent.
    CMainFrame frame(&router);
    EXPECT_TRUE(CSplashWnd::Current());
    EXPECT_EQ(CSplashWnd::Current()->parentWidget(), &frame);
}

}  // namespace
