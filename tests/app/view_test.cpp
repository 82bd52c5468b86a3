/*
 * Starts the whole application for each test, drives its view with synthetic keys, mouse clicks
 * and routed commands, and checks the canvas, the scroll bars and the stored profile. ViewFixture
 * clears the profile and then starts the application; the tests reach the view, the canvas and the
 * command router through it. Questions and dialogs are answered by code, so a MessageBoxRecorder
 * or a show hook has to be in place before the command that opens them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

#include "app/kivelon_app.h"
#include "document/page_canvas.h"
#include "media/bmp_list_dlg.h"
#include "media/bmp_list_options_dlg.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

namespace {
// The profile is reset before InitInstance, so that settings left by an earlier test cannot decide
// how this one starts. The window gets a fixed size and the view the focus once both exist.
struct ViewFixture {
    ViewFixture()
    {
        ResetProfile();
        app.m_bShowDialogs = false;
        ok = app.InitInstance({"--no-splash"});
        app.GetMainWnd()->resize(600, 500);
        view()->setFocus();
    }
    CKivelonView* view() { return app.GetView(); }
    // Looks the canvas up anew on each call, so f.canvas() stays usable after OnFileNew; a
    // reference kept across that call might not.
    CPageCanvas& canvas() { return *app.GetDocument()->GetCanvas(); }
    // The modifier is only a flag in the two events; no Ctrl key event is sent. Tests that need
    // Ctrl held over several keys press and release it themselves.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyPress(view(), Qt::Key(key), mods);
        QTest::keyRelease(view(), Qt::Key(key), mods);
    }
    void CtrlKey(int key)
    {
        QTest::keyPress(view(), Qt::Key_Control);
        Key(key, Qt::ControlModifier);
        QTest::keyRelease(view(), Qt::Key_Control);
    }
    CKivelonApp app;
    bool ok = false;
};
}  // namespace

TEST(View, PageNextOnTheLastPageAsksForANewPage)
{
    ViewFixture f;
    {
        MessageBoxRecorder no(IDNO);
        f.app.GetRouter()->Execute(ID_PAGE_NEXT);
        ASSERT_EQ(no.messages, QStringList{QString::fromUtf8("新規ページを作成しますか？")});
        EXPECT_EQ(f.canvas().GetPageCount(), 1u);
        EXPECT_FALSE(f.app.GetDocument()->IsModified());
    }
    MessageBoxRecorder yes(IDYES);
    f.app.GetRouter()->Execute(ID_PAGE_NEXT);
    EXPECT_EQ(f.canvas().GetCurPage(), 2u);
    EXPECT_EQ(f.canvas().GetPageCount(), 2u);
    EXPECT_TRUE(f.app.GetDocument()->IsModified());
    EXPECT_TRUE(f.app.GetRouter()->IsEnabled(ID_PAGE_PREV));
    f.app.GetRouter()->Execute(ID_PAGE_PREV);
    EXPECT_EQ(f.canvas().GetCurPage(), 1u);
    EXPECT_FALSE(f.app.GetRouter()->IsEnabled(ID_PAGE_PREV));
    f.app.GetRouter()->Execute(ID_PAGE_PREV);
    EXPECT_EQ(f.canvas().GetCurPage(), 1u);
    f.app.GetRouter()->Execute(ID_PAGE_NEXT);  // not the last page: no question
    // The one message is the question from the first ID_PAGE_NEXT under this recorder; turning
    // from page 1 to 2 of 2 added none.
    EXPECT_EQ(yes.messages.size(), 1);
}

TEST(View, CtrlKeysTurnAndAddPages)
{
    ViewFixture f;
    f.canvas().SetPageCount(4);
    f.canvas().SetCurPage(2);
    f.CtrlKey(Qt::Key_End);
    EXPECT_EQ(f.canvas().GetCurPage(), 4u);
    f.CtrlKey(Qt::Key_Home);
    EXPECT_EQ(f.canvas().GetCurPage(), 1u);
    f.CtrlKey(Qt::Key_Return);
    EXPECT_EQ(f.canvas().GetPageCount(), 5u);
    EXPECT_EQ(f.canvas().GetCurPage(), 1u);
}

TEST(View, KeysScrollByTheTableSteps)
{
    ViewFixture f;
    QScrollBar* v = f.view()->verticalScrollBar();
    QScrollBar* h = f.view()->horizontalScrollBar();
    f.view()->resize(300, 300);  // both bars have room
    // The largest horizontal position tested is 101; with a shorter range the bar would clamp the
    // value and hide the size of the step.
    ASSERT_GT(h->maximum(), 150);
    f.Key(Qt::Key_PageDown);
    EXPECT_EQ(v->value(), 200);
    f.Key(Qt::Key_Down);
    EXPECT_EQ(v->value(), 201);
    // One page step is 200 and one line step 1, so the position runs 0, 200, 201 and back to 1.
    f.Key(Qt::Key_PageUp);
    EXPECT_EQ(v->value(), 1);
    f.Key(Qt::Key_End);
    EXPECT_EQ(v->value(), v->maximum());
    f.Key(Qt::Key_Home);
    EXPECT_EQ(v->value(), 0);
    f.Key(Qt::Key_Up);
    EXPECT_EQ(v->value(), 0);
    f.Key(Qt::Key_Right);
    EXPECT_EQ(h->value(), 1);
    // Ctrl stays down over both arrows and raises their step from 1 to 100: 1 to 101 and back to
    // 1.
    QTest::keyPress(f.view(), Qt::Key_Control);
    f.Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(h->value(), 101);
    f.Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(h->value(), 1);
    QTest::keyRelease(f.view(), Qt::Key_Control);
    f.Key(Qt::Key_Left);
    EXPECT_EQ(h->value(), 0);
}

TEST(View, DisplayOptionsToggleAndStayInTheProfile)
{
    ViewFixture f;
    CCommandRouter* r = f.app.GetRouter();
    CCmdUI grid(ID_OPTION_GRID_VIEW);
    r->Update(&grid);
    EXPECT_EQ(grid.m_nCheck, 0);
    r->Execute(ID_OPTION_GRID_VIEW);
    r->Execute(ID_OPTION_FRAME_VIEW);
    r->Execute(ID_OPTION_GRID_PUT);
    EXPECT_TRUE(f.canvas().GetGridView());
    EXPECT_FALSE(f.canvas().GetFrameView());
    EXPECT_TRUE(f.canvas().GetGridPut());
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(GetProfileInt("Settings", "View Grid", -1), 1);
    EXPECT_EQ(GetProfileInt("Settings", "View Rect", -1), 0);
    EXPECT_EQ(GetProfileInt("Settings", "Grid Put", -1), 1);
    // A new document reads them again.
    f.app.OnFileNew();
    EXPECT_TRUE(f.canvas().GetGridView());
    EXPECT_FALSE(f.canvas().GetFrameView());
}

TEST(View, TypesettingOptionsToggleStayInTheProfileAndShowAtOnce)
{
    ViewFixture f;
    f.app.GetMainWnd()->show();
    auto text = std::make_unique<CPageObject>();
    text->SetTypeAndRect(OBJTYPE_TEXT, RECT{20, 20, 300, 100});
    // The part in 《》 gives a reading for the character before it, so the ruby option has something
    // to change in the picture.
    text->SetText(*UnicodeToCp932(QString::fromUtf8("昔《むかし》、")));
    const LOGFONT lf = f.canvas().GetUserFont(0);
    text->SetFont(&lf, "Regular", 0);
    text->SetPage(1);
    f.canvas().AddObject(std::move(text));
    f.canvas().RebuildPageList();
    f.canvas().RequestRepaint();
    // Pending paints are finished before the first grab, so that a difference between the pictures
    // comes from the option and not from the text appearing late.
    QApplication::processEvents();
    CCommandRouter* r = f.app.GetRouter();
    for (int id : {ID_OPTION_KINSOKU, ID_OPTION_RUBY}) {
        CCmdUI ui(id);
        r->Update(&ui);
        EXPECT_EQ(ui.m_nCheck, 0) << id;
    }
    const QImage before = f.view()->viewport()->grab().toImage();
    r->Execute(ID_OPTION_RUBY);
    QApplication::processEvents();
    EXPECT_NE(f.view()->viewport()->grab().toImage(), before);
    r->Execute(ID_OPTION_KINSOKU);
    for (int id : {ID_OPTION_KINSOKU, ID_OPTION_RUBY}) {
        CCmdUI ui(id);
        r->Update(&ui);
        EXPECT_EQ(ui.m_nCheck, 1) << id;
    }
    EXPECT_EQ(GetProfileInt("Settings", "Kinsoku", -1), 1);
    EXPECT_EQ(GetProfileInt("Settings", "Ruby", -1), 1);
    EXPECT_FALSE(f.app.GetDocument()->IsModified());
    f.app.OnFileNew();
    EXPECT_EQ(f.canvas().GetTextRules(), (TextRules{true, true}));
    // Switching off stores 0 and does not remove the key, or the fallback of -1 would come back.
    r->Execute(ID_OPTION_RUBY);
    EXPECT_EQ(GetProfileInt("Settings", "Ruby", -1), 0);
}

TEST(View, ACtrlReleasedElsewhereDoesNotStickDown)
{
    ViewFixture f;
    f.canvas().SetPageCount(3);
    f.canvas().SetCurPage(3);
    // Ctrl goes down here, and comes up while another window has the keys.
    QTest::keyPress(f.view(), Qt::Key_Control);
    // This event has no Ctrl flag although no release was seen, so it has to count as plain Enter:
    // the page count stays 3, and Home below must not turn to page 1.
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.canvas().GetPageCount(), 3u);
    f.Key(Qt::Key_Home);
    EXPECT_EQ(f.canvas().GetCurPage(), 3u);
}

TEST(View, CtrlEnterAddsAPageWhicheverKeyComesUpFirst)
{
    ViewFixture f;
    QTest::keyPress(f.view(), Qt::Key_Control);
    QTest::keyPress(f.view(), Qt::Key_Return, Qt::ControlModifier);
    // Ctrl comes up before Return, the reverse of CtrlKey. The count is read after both releases,
    // so the test does not tie the adding to the press or the release.
    QTest::keyRelease(f.view(), Qt::Key_Control);
    QTest::keyRelease(f.view(), Qt::Key_Return);
    EXPECT_EQ(f.canvas().GetPageCount(), 2u);
    f.CtrlKey(Qt::Key_Enter);
    EXPECT_EQ(f.canvas().GetPageCount(), 3u);
    // Enter alone adds nothing, even after a Ctrl+Enter.
    f.Key(Qt::Key_Return);
    EXPECT_EQ(f.canvas().GetPageCount(), 3u);
}

TEST(View, AppendingPastTheLastPossiblePageDoesNothing)
{
    ViewFixture f;
    f.canvas().SetPageCount(MAX_PAGE_COUNT);
    f.canvas().SetCurPage(MAX_PAGE_COUNT);
    // Yes is ready as the answer, so the limit has to hold even when a new page is agreed to.
    // Whether the question appears is left open.
    MessageBoxRecorder yes(IDYES);
    f.app.GetRouter()->Execute(ID_PAGE_NEXT);
    EXPECT_EQ(f.canvas().GetPageCount(), MAX_PAGE_COUNT);
    EXPECT_EQ(f.canvas().GetCurPage(), MAX_PAGE_COUNT);
}

// The bitmap tool's chooser: the option command writes the option; the
// browser is kept between uses and goes with the canvas.
TEST(View, BmpListOptionAndKeptBrowser)
{
    ViewFixture f;
    CDialogBase::ShowHook previous = CDialogBase::SetShowHook([](CDialogBase& d) {
        QTest::mouseClick(d.GetDlgItem(IDC_BMPLIST_NAMES), Qt::LeftButton);
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
    });
    f.app.GetRouter()->Execute(ID_OPTION_BMPLIST);
    EXPECT_EQ(f.canvas().GetBmpDspOption(), 1);
    EXPECT_EQ(GetProfileInt("Settings", "BmpDspOption", 0), 1);

    const QString dir = TempDir();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir + "/a.bmp", "BMP"));
    WriteProfileString("INST_SET", "GRP_DIR", dir);
    // Once the pictures are there: double-clicks the first, or highlights it
    // and presses Enter, or closes the browser.
    enum { doubleClick, enter, close } how = doubleClick;
    // The choice in how is captured by reference, so changing it below changes the next run's
    // action without setting a new hook.
    CDialogBase::SetShowHook([&how](CDialogBase& d) {
        auto& browser = dynamic_cast<CBmpListDlg&>(d);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.IsLoading(); }, 30000));
        browser.Client()->repaint();
        if (how == doubleClick) {
            QTest::mouseDClick(browser.Client(), Qt::LeftButton, {}, QPoint(60, 60));
        } else if (how == enter) {
            QTest::mouseClick(browser.Client(), Qt::LeftButton, {}, QPoint(60, 60));
            QTest::keyClick(browser.Client(), Qt::Key_Return);
        } else {
            QTest::keyClick(browser.Client(), Qt::Key_Escape);
        }
    });
    EXPECT_EQ(f.view()->ChooseBitmapFile(0), dir + "/a.bmp");
    how = enter;
    EXPECT_EQ(f.view()->ChooseBitmapFile(0), dir + "/a.bmp");
    EXPECT_TRUE(f.view()->BmpChooser().HasBrowser());
    f.app.OnFileNew();
    EXPECT_FALSE(f.view()->BmpChooser().HasBrowser());
    how = close;
    EXPECT_EQ(f.view()->ChooseBitmapFile(0), QString());
    // The hook refers to the local variable how, so it has to be replaced before this function
    // ends.
    CDialogBase::SetShowHook(std::move(previous));
}
