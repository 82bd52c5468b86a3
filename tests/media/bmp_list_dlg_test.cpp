// The thumbnail browser as the bitmap tool runs it: through ChooseBitmapFile
// with a kept browser, answered by the dialog driver.

#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>
#include <QScrollBar>
#include <QSemaphore>
#include <QWheelEvent>

#include "bmp_files.h"
#include "dialog_driver.h"
#include "media/bmp_chooser.h"
#include "media/bmp_directory.h"
#include "media/bmp_list_loader.h"
#include "media/dir_select_dlg.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/test_env.h"

namespace {

// Drives the bitmap picker through its public call. The fixture keeps one CBmpChooser over a new
// folder of twenty files, so a test can open the same browser several times and see what survives
// between openings. Choose hands a step to a DialogDriver and calls ChooseBitmapFile; the step
// runs while that call is in progress, and the returned path is what many tests check. A step has
// to end the browser itself, by a pick, Escape or a close. Expected positions rest on four cells
// to a row and 125 pixels from one row to the next.
class BmpBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because a "GRP_DIR" value left in the profile would win over the folder a
        // test hands to the browser.
        ResetProfile();
        folder = TempDir();
        WriteBmpFolder(folder, 20);
    }
    // Opens the browser on the folder the first time, as a canvas would.
    QString Choose(DialogDriver::Step step)
    {
        // Only a newly made browser is told the folder; a kept one has to find it by itself, which
        // the reopening tests rely on. A test that swaps the folder must therefore do so before
        // its first Choose.
        if (!chooser.HasBrowser())
            chooser.Browser(nullptr)->SetRememberedDirectory(folder);
        // The driver has to be in place before ChooseBitmapFile, which returns only after the step
        // has dealt with the browser. A failed ASSERT leaves just this lambda, so the step is
        // skipped when the listing does not end.
        DialogDriver driver({[step](CDialogBase& d) {
            auto& browser = dynamic_cast<CBmpListDlg&>(d);
            ASSERT_TRUE(WaitLoaded(browser));
            step(d);
        }});
        return ChooseBitmapFile(nullptr, 0, chooser);
    }
    // Casting to a reference throws std::bad_cast when some other dialog is up, so a step cannot
    // go on with a null pointer.
    static CBmpListDlg& Browser(CDialogBase& d) { return dynamic_cast<CBmpListDlg&>(d); }
    // Indexes count from 0 as in the list, file names from 1 with four digits: File(6) is
    // pic0007.bmp. The padding keeps name order equal to index order.
    QString File(int i) const { return QDir(folder).filePath(QStringLiteral("pic%1.bmp").arg(i + 1, 4, 10, QLatin1Char('0'))); }

    QString folder;
    CBmpChooser chooser;
};

}  // namespace

TEST_F(BmpBrowserTest, DoubleClickChoosesThatFileEvenWithAnotherHighlighted)
{
    const QString path = Choose([](CDialogBase& d) {
        CBmpListDlg& b = Browser(d);
        EXPECT_EQ(b.List()->GetCount(), 20);
        // Highlights a different cell first, so that an answer taken from the highlight would give
        // File(1) and fail the test.
        ClickAt(b, CellPoint(b, 1));
        EXPECT_EQ(b.List()->Entry(1).m_nSelected, 1);
        DoubleClickAt(b, CellPoint(b, 6));
    });
    EXPECT_EQ(path, File(6));
}

TEST_F(BmpBrowserTest, DoubleClickOutsideCellsKeepsTheBrowserOpen)
{
    const QString path = Choose([](CDialogBase& d) {
        CBmpListDlg& b = Browser(d);
        // The first cell ends at x = 118 and the second starts at 122, so 120 falls in the gap.
        DoubleClickAt(b, QPoint(120, 60));  // between two cells
        DoubleClickAt(b, QPoint(60, 1));    // above the first row
        Key(b, Qt::Key_End);                // the last row at the top, nothing below it
        // With the last row drawn from y = 2 to 122, another row would cover 127 to 247; y = 185
        // is in that empty space.
        DoubleClickAt(b, QPoint(60, 60 + 125));
        EXPECT_TRUE(b.isVisible());
        Key(b, Qt::Key_Escape);
    });
    EXPECT_EQ(path, QString());
}

// Enter chooses the highlighted picture, also in a reopened browser that
// chose another file last time; with nothing highlighted it chooses nothing.
TEST_F(BmpBrowserTest, EnterChoosesTheHighlightedPicture)
{
    // Escape follows the check because Enter is expected to leave the browser open, and Choose
    // returns only once it is closed.
    const auto enterLeavesItOpen = [](CDialogBase& d) {
        Key(Browser(d), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        Key(Browser(d), Qt::Key_Escape);
    };
    EXPECT_EQ(Choose(enterLeavesItOpen), QString());
    // This pick gives the kept browser an earlier answer, so the next Enter must return File(9)
    // and not File(3).
    EXPECT_EQ(Choose([](CDialogBase& d) { DoubleClickAt(Browser(d), CellPoint(Browser(d), 3)); }), File(3));
    EXPECT_EQ(Choose([](CDialogBase& d) {
                  CBmpListDlg& b = Browser(d);
                  ClickAt(b, CellPoint(b, 9));
                  Key(b, Qt::Key_Enter);
              }),
              File(9));
    // The browser last answered File(9), yet reopens without a highlight, so Enter has nothing to
    // choose.
    EXPECT_EQ(Choose(enterLeavesItOpen), QString());
    // A click beside the cells takes the highlight away.
    EXPECT_EQ(Choose([&](CDialogBase& d) {
                  CBmpListDlg& b = Browser(d);
                  ClickAt(b, CellPoint(b, 2));
                  ClickAt(b, QPoint(120, 60));
                  enterLeavesItOpen(d);
              }),
              QString());
}

TEST_F(BmpBrowserTest, EscapeAndCloseGiveNoFile)
{
    const std::function<void(CBmpListDlg&)> ways[] = {
        [](CBmpListDlg& b) { Key(b, Qt::Key_Escape); },
        [](CBmpListDlg& b) { b.ExecuteCommand(ID_FILE_CLOSE); },
        [](CBmpListDlg& b) { b.close(); },
    };
    // A pick made before still is not the answer.
    EXPECT_EQ(Choose([](CDialogBase& d) { DoubleClickAt(Browser(d), CellPoint(Browser(d), 0)); }), File(0));
    // The same browser is reopened for each way out, so File(0) is still its last pick when the
    // first of them is tried.
    for (const auto& way : ways)
        EXPECT_EQ(Choose([&](CDialogBase& d) { way(Browser(d)); }), QString());
}

// Twenty files in five rows: the scroll range is 0 to 500, where the last
// row is at the top.
TEST_F(BmpBrowserTest, KeysWheelAndScrollBarScrollByTheRowRule)
{
    // One request: the scroll position it starts from, the action, and the position both the
    // browser and its scroll bar must then show.
    struct Case {
        const char* what;
        int from;
        std::function<void(CBmpListDlg&)> act;
        int expected;
    };
    const auto key = [](int k) { return [k](CBmpListDlg& b) { Key(b, k); }; };
    const auto bar = [](QAbstractSlider::SliderAction a) {
        // triggerAction sends the bar through the same action signal as a user's click on its
        // arrows or trough, so the browser's own row rule decides the result.
        return [a](CBmpListDlg& b) { b.ScrollBar()->triggerAction(a); };
    };
    const auto wheel = [](int delta) {
        return [delta](CBmpListDlg& b) {
            // An angle delta of 120 is one wheel notch, negative towards the user. Each notch
            // moves one row, so 240 from 500 gives 500 - 2 * 125 = 250.
            QWheelEvent e(QPointF(60, 60), QPointF(60, 60), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            // sendEvent delivers before it returns, so the new position can be checked at once.
            QCoreApplication::sendEvent(b.Client(), &e);
        };
    };
    // A position between rows is first snapped down to its row, then moved. Down from 130 snaps to
    // 125 and gives 250; Page Down from 300 snaps to 250, adds three rows to reach 625 and is held
    // at 500.
    const Case cases[] = {
        {"Down", 0, key(Qt::Key_Down), 125},
        {"Down from between rows", 130, key(Qt::Key_Down), 250},
        {"Up from between rows", 130, key(Qt::Key_Up), 0},
        {"Up", 375, key(Qt::Key_Up), 250},
        {"Down at the end", 500, key(Qt::Key_Down), 500},
        {"Page Down", 0, key(Qt::Key_PageDown), 375},
        {"Page Down near the end", 300, key(Qt::Key_PageDown), 500},
        {"Page Up", 500, key(Qt::Key_PageUp), 125},
        {"Page Up near the top", 375, key(Qt::Key_PageUp), 0},
        {"End", 0, key(Qt::Key_End), 500},
        {"Home", 500, key(Qt::Key_Home), 0},
        {"bar arrow down", 0, bar(QAbstractSlider::SliderSingleStepAdd), 125},
        {"bar arrow up", 260, bar(QAbstractSlider::SliderSingleStepSub), 125},
        {"bar page down", 125, bar(QAbstractSlider::SliderPageStepAdd), 500},
        {"bar page up", 130, bar(QAbstractSlider::SliderPageStepSub), 0},
        {"bar to bottom", 0, bar(QAbstractSlider::SliderToMaximum), 500},
        {"wheel down", 0, wheel(-120), 125},
        {"wheel up two notches", 500, wheel(240), 250},
    };
    Choose([&](CDialogBase& d) {
        CBmpListDlg& b = Browser(d);
        EXPECT_EQ(b.ScrollMaximum(), 500);
        EXPECT_EQ(b.ScrollBar()->maximum(), 500);
        for (const Case& c : cases) {
            // A thumb request is not snapped, so it can set starting points such as 130 and 260
            // exactly.
            b.OnVScroll(SB_THUMBTRACK, c.from);
            c.act(b);
            EXPECT_EQ(b.ScrollPos(), c.expected) << c.what;
            // The bar must follow the browser as well, or the next arrow or drag would start from
            // a stale place.
            EXPECT_EQ(b.ScrollBar()->sliderPosition(), c.expected) << c.what;
        }
        // Dragging the thumb goes where the thumb is, between rows too.
        b.ScrollBar()->setSliderPosition(310);
        EXPECT_EQ(b.ScrollPos(), 310);
        Key(b, Qt::Key_Escape);
    });
}

// Clicks hit the cells as drawn at the scroll position; a highlight scrolled
// out of view stays, and both show when scrolled back.
TEST_F(BmpBrowserTest, HighlightSurvivesScrollingOutOfView)
{
    Choose([](CDialogBase& d) {
        CBmpListDlg& b = Browser(d);
        ClickAt(b, CellPoint(b, 1));
        Key(b, Qt::Key_Down);
        Key(b, Qt::Key_Down);
        // Two rows down the position is 250, so entry 13 in the fourth row is drawn from y = 127.
        // The click clears highlights among visible cells, and entry 1 is not one of them.
        ClickAt(b, CellPoint(b, 13));
        EXPECT_EQ(b.List()->Entry(13).m_nSelected, 1);
        EXPECT_EQ(b.List()->Entry(1).m_nSelected, 1);
        Key(b, Qt::Key_Home);
        // Grabbing paints the list, which also sets the cell rectangles again, so this comes
        // before reading m_rcCell.
        const QImage shown = b.Client()->grab().toImage();
        const RECT c1 = b.List()->Entry(1).m_rcCell;
        // The bevel takes the two outermost pixels and the picture starts at 5, so offset 2 lies
        // on the blue mat.
        EXPECT_EQ(shown.pixel(c1.left + 2, c1.top + 2), qRgb(0, 0, 255));
        Key(b, Qt::Key_Escape);
    });
}

// Reopening: back at the top, on the remembered folder; "GRP_DIR" wins when
// it differs from it.
TEST_F(BmpBrowserTest, ReopenedBrowserStartsAtTheTopOfTheRememberedFolder)
{
    Choose([](CDialogBase& d) {
        // Leaves the kept browser at 500, so that the 0 seen next can only come from reopening.
        Key(Browser(d), Qt::Key_End);
        Key(Browser(d), Qt::Key_Escape);
    });
    Choose([&](CDialogBase& d) {
        EXPECT_EQ(Browser(d).ScrollPos(), 0);
        EXPECT_EQ(Browser(d).ScrollBar()->value(), 0);
        EXPECT_EQ(Browser(d).ShownDirectory(), folder);
        Key(Browser(d), Qt::Key_Escape);
    });
    const QString other = TempDir();
    WriteBmpFolder(other, 2);
    // Written while the browser still remembers the first folder, so the two differ at the next
    // opening.
    WriteProfileString(profile::kInstSet, profile::kGrpDir, other);
    Choose([&](CDialogBase& d) {
        EXPECT_EQ(Browser(d).ShownDirectory(), other);
        EXPECT_EQ(Browser(d).List()->GetCount(), 2);
        Key(Browser(d), Qt::Key_Escape);
    });
    // The profile's folder is not just shown once; it replaces the remembered one.
    EXPECT_EQ(chooser.Browser(nullptr)->RememberedDirectory(), other);
}

TEST_F(BmpBrowserTest, ForgottenBrowserStartsAfresh)
{
    EXPECT_EQ(Choose([](CDialogBase& d) { DoubleClickAt(Browser(d), CellPoint(Browser(d), 2)); }), File(2));
    chooser.Forget();
    EXPECT_FALSE(chooser.HasBrowser());
    // Choose finds no browser here, so it makes a new one and hands it the folder again.
    Choose([](CDialogBase& d) { Key(Browser(d), Qt::Key_Escape); });
    EXPECT_EQ(chooser.Browser(nullptr)->ChosenPath(), QString());
}

// Refused files are cells without a picture: drawn, highlighted, never chosen.
TEST_F(BmpBrowserTest, RefusedFileCannotBeChosen)
{
    // Set before the first Choose, which passes the folder on when it makes the browser.
    folder = TestDataPath("bmp/bmpsuite/b");
    const QString path = Choose([](CDialogBase& d) {
        CBmpListDlg& b = Browser(d);
        ASSERT_EQ(b.List()->Entry(0).m_strName, QStringLiteral("badbitcount.bmp"));
        ASSERT_FALSE(b.List()->Entry(0).HasPicture());
        ClickAt(b, CellPoint(b, 0));
        EXPECT_EQ(b.List()->Entry(0).m_nSelected, 1);
        Key(b, Qt::Key_Return);
        EXPECT_TRUE(b.isVisible());
        DoubleClickAt(b, CellPoint(b, 0));
        EXPECT_TRUE(b.isVisible());
        // Entry 1 does have a picture, so this pick ends the browser and shows that the refusals
        // before it did not block later choices.
        DoubleClickAt(b, CellPoint(b, 1));
    });
    EXPECT_EQ(path, TestDataPath("bmp/bmpsuite/b/badbitssize.bmp"));
}

// Changing the folder inside the browser: the chooser starts in the remembered
// folder; the list shows the chosen one at the same scroll position; the next
// opening shows the remembered folder again.
TEST_F(BmpBrowserTest, ChangeDirectoryListsTheChosenFolderAndKeepsTheRememberedOne)
{
    // Lies inside the remembered folder, so the directory chooser lists it by its bare name.
    const QString sub = folder + QStringLiteral("/写真");
    WriteBmpFolder(sub, 13);
    // The second step runs nested in the first: ExecuteCommand opens the directory chooser, and
    // the first step goes on when that closes.
    DialogDriver driver({
        [&](CDialogBase& d) {
            CBmpListDlg& b = Browser(d);
            ASSERT_TRUE(WaitLoaded(b));
            Key(b, Qt::Key_Down);
            Key(b, Qt::Key_Down);
            b.ExecuteCommand(ID_BMPLIST_CHANGEDIR);
            ASSERT_TRUE(WaitLoaded(b));
            EXPECT_EQ(b.ShownDirectory(), sub);
            EXPECT_EQ(b.List()->GetCount(), 13);
            // Thirteen files make four rows and a maximum of 375, so the old position 250 is still
            // in range and needs no clamping.
            EXPECT_EQ(b.ScrollPos(), 250);
            EXPECT_EQ(b.RememberedDirectory(), folder);
            DoubleClickAt(b, CellPoint(b, 12));
        },
        [&](CDialogBase& d) {
            auto& dirs = dynamic_cast<CDirSelectDlg&>(d);
            EXPECT_EQ(dirs.CurrentDir(), folder);
            auto* list = qobject_cast<QListWidget*>(dirs.GetDlgItem(IDC_DIR_LIST));
            const auto found = list->findItems(QStringLiteral("写真"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found[0]);
            QTest::mouseClick(dirs.GetDlgItem(IDC_DIR_OK), Qt::LeftButton);
        },
    });
    chooser.Browser(nullptr)->SetRememberedDirectory(folder);
    EXPECT_EQ(ChooseBitmapFile(nullptr, 0, chooser), sub + QStringLiteral("/pic0013.bmp"));
    Choose([&](CDialogBase& d) {
        EXPECT_EQ(Browser(d).ShownDirectory(), folder);
        Key(Browser(d), Qt::Key_Escape);
    });
}

TEST_F(BmpBrowserTest, CancelledDirectoryChooserChangesNothing)
{
    DialogDriver driver({
        [&](CDialogBase& d) {
            CBmpListDlg& b = Browser(d);
            ASSERT_TRUE(WaitLoaded(b));
            b.ExecuteCommand(ID_BMPLIST_CHANGEDIR);
            EXPECT_EQ(b.ShownDirectory(), folder);
            EXPECT_EQ(b.List()->GetCount(), 20);
            Key(b, Qt::Key_Escape);
        },
        [](CDialogBase& d) { QTest::keyClick(&d, Qt::Key_Escape); },
    });
    chooser.Browser(nullptr)->SetRememberedDirectory(folder);
    EXPECT_EQ(ChooseBitmapFile(nullptr, 0, chooser), QString());
}

// Paths longer than any fixed buffer come back whole.
TEST_F(BmpBrowserTest, LongPathsAreKeptWhole)
{
    QString deep = TempDir();
    // Each round adds 37 bytes, a slash and twelve characters of three bytes in UTF-8. The path
    // passes 400 bytes while each folder name stays short enough for a file system.
    while (deep.toUtf8().size() < 400)
        deep += QStringLiteral("/とても長いフォルダの名前");
    WriteBmpFolder(deep, 1);
    folder = deep;
    const QString path = Choose([](CDialogBase& d) { DoubleClickAt(Browser(d), CellPoint(Browser(d), 0)); });
    EXPECT_EQ(path, deep + QStringLiteral("/pic0001.bmp"));
    EXPECT_EQ(chooser.Browser(nullptr)->RememberedDirectory(), deep);
}

// The browser is in use while the worker is still on a folder of 2 000
// files: the worker is held halfway, and the user highlights, scrolls and
// picks meanwhile; closing the browser stops the listing.
TEST_F(BmpBrowserTest, LargeFolderIsUsableWhileItIsListed)
{
    folder = TempDir();
    WriteBmpFolder(folder, 2000, QSize(16, 16));
    // Shared with the gate, because the worker may still be using the semaphores when the test
    // body has ended.
    auto held = std::make_shared<QSemaphore>();
    auto reached = std::make_shared<QSemaphore>();
    CBmpListLoader::SetWorkerGateForTests([held, reached](int index) {
        if (index == 1000) {
            reached->release();
            held->acquire();
        }
    });
    // Choose is no use here: it waits for the listing to end, which cannot happen while the worker
    // is held.
    chooser.Browser(nullptr)->SetRememberedDirectory(folder);
    DialogDriver driver({[&](CDialogBase& d) {
        CBmpListDlg& b = Browser(d);
        EXPECT_TRUE(b.isVisible());
        // qWaitFor keeps the event loop running, which the batches from the worker need in order
        // to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.List()->GetCount() >= 100; }, 60000));
        ASSERT_TRUE(reached->tryAcquire(1, 60000));
        EXPECT_TRUE(b.IsLoading());
        EXPECT_LT(b.List()->GetCount(), 2000);
        ClickAt(b, CellPoint(b, 2));
        EXPECT_EQ(b.List()->Entry(2).m_nSelected, 1);
        Key(b, Qt::Key_PageDown);
        EXPECT_EQ(b.ScrollPos(), 375);
        // Page Down put the fourth row, entries 12 to 15, at the top, so entry 13 is in view.
        DoubleClickAt(b, CellPoint(b, 13));
    }});
    const QString path = ChooseBitmapFile(nullptr, 0, chooser);
    EXPECT_EQ(path, File(13));
    // Checked while the worker is still held, so closing must end the listing without waiting for
    // the worker.
    EXPECT_FALSE(chooser.Browser(nullptr)->IsLoading());
    CBmpListLoader::SetWorkerGateForTests(nullptr);
    // Needed before the fixture goes: destroying a loader waits for its worker, and a worker still
    // held would hang the test.
    held->release();
}

TEST_F(BmpBrowserTest, LargeFolderListsEveryFile)
{
    folder = TempDir();
    WriteBmpFolder(folder, 2000, QSize(16, 16));
    Choose([](CDialogBase& d) {
        CBmpListDlg& b = Browser(d);
        EXPECT_EQ(b.List()->GetCount(), 2000);
        // 2000 files make 500 rows, and the last one at the top leaves 499 above it.
        EXPECT_EQ(b.ScrollMaximum(), 499 * 125);
        Key(b, Qt::Key_End);
        DoubleClickAt(b, CellPoint(b, 1999));
    });
    // The chosen path can still be read from the kept browser after its window has closed.
    EXPECT_EQ(chooser.Browser(nullptr)->ChosenPath(), File(1999));
}

TEST(BitmapFileAnswer, AnswersWithoutAWindow)
{
    CBmpChooser chooser;
    std::vector<int> asked;
    // While an answer function is set, it is asked in place of the browser. The earlier one is
    // kept and put back at the end, since this lambda refers to a local vector.
    BitmapFileAnswer previous = SetBitmapFileAnswer([&](int option) {
        asked.push_back(option);
        return option == 1 ? QStringLiteral("/a.bmp") : QString();
    });
    EXPECT_EQ(ChooseBitmapFile(nullptr, 1, chooser), QStringLiteral("/a.bmp"));
    EXPECT_EQ(ChooseBitmapFile(nullptr, 0, chooser), QString());
    EXPECT_EQ(asked, (std::vector<int>{1, 0}));
    // The chooser was passed in twice and still made no browser, so these calls need no window.
    EXPECT_FALSE(chooser.HasBrowser());
    SetBitmapFileAnswer(std::move(previous));
}
