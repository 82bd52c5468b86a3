// The option dialog, the file dialog of option 1 and the folder the choosers
// start in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

#include "bmp_files.h"
#include "dialog_driver.h"
#include "document/page_canvas.h"
#include "media/bmp_chooser.h"
#include "media/bmp_directory.h"
#include "media/bmp_list_options_dlg.h"
#include "platform/profile.h"
#include "support/test_env.h"

namespace {

// Answers the file dialog with f once it is open, while alive.
class FileDialogAnswer {
public:
    // Polls every 10 ms because the code under test blocks in the dialog's own event loop, where
    // only a timer still gets to run. The object must therefore exist before the dialog is opened
    // and outlive it.
    explicit FileDialogAnswer(std::function<void(QFileDialog&)> f) : m_answer(std::move(f))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Stopped before the answer runs, so that events handled during the answer cannot
            // start it a second time.
            m_timer.stop();
            m_answer(*dlg);
            // An answer that leaves the dialog open would block the test for good, so it is
            // cancelled here.
            if (dlg->isVisible())
                dlg->reject();
        });
        m_timer.start();
    }

private:
    std::function<void(QFileDialog&)> m_answer;
    QTimer m_timer;
};

class ChooserTest : public testing::Test {
protected:
    void SetUp() override { ResetProfile(); }
};

}  // namespace

// Each case starts from a stored option, opens the dialog, may click a radio button and closes it.
// The result is checked in the canvas and in the profile, since a cancelled dialog must change
// neither.
TEST_F(ChooserTest, OptionDialogShowsTheOptionAndWritesItOnOk)
{
    struct Case {
        int option;
        int expectChecked;
        int click;  // radio to click, 0 none
        bool ok;
        int expectOption;
    };
    const Case cases[] = {
        {0, IDC_BMPLIST_IMAGES, IDC_BMPLIST_NAMES, true, 1},
        {1, IDC_BMPLIST_NAMES, IDC_BMPLIST_IMAGES, true, 0},
        {1, IDC_BMPLIST_NAMES, 0, true, 1},
        {5, IDC_BMPLIST_NAMES, 0, true, 1},  // any value but 0 shows the file list checked
        {1, IDC_BMPLIST_NAMES, IDC_BMPLIST_IMAGES, false, 1},
    };
    for (const Case& c : cases) {
        ResetProfile();
        // Option 0 is left unwritten, so that case also shows that a missing entry counts as 0.
        if (c.option != 0)
            WriteProfileInt(profile::kSettings, "BmpDspOption", c.option);
        CPageCanvas canvas;
        ASSERT_EQ(canvas.GetBmpDspOption(), c.option);
        DialogDriver driver({[&](CDialogBase& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("BMP一覧ｵﾌﾟｼｮﾝ"));
            EXPECT_EQ(d.IsDlgButtonChecked(c.expectChecked), 1u);
            // The sum of both ids minus the checked one gives the id of the other button.
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_BMPLIST_IMAGES + IDC_BMPLIST_NAMES - c.expectChecked), 0u);
            if (c.click)
                QTest::mouseClick(d.GetDlgItem(c.click), Qt::LeftButton);
            QTest::mouseClick(d.GetDlgItem(c.ok ? IDOK : IDCANCEL), Qt::LeftButton);
        }});
        EXPECT_EQ(EditBmpDspOption(nullptr, &canvas), c.ok);
        EXPECT_EQ(canvas.GetBmpDspOption(), c.expectOption) << "from " << c.option;
        ResetProfileForTests();
        const int stored = GetProfileInt(profile::kSettings, "BmpDspOption", -1);
        // The -1 default tells a missing entry from a stored 0. After OK from option 5 without a
        // click, 1 is expected, because the dialog writes what its buttons show and not the value
        // it was given.
        EXPECT_EQ(stored, c.ok ? c.expectOption : (c.option != 0 ? c.option : -1)) << "from " << c.option;
    }
}

TEST_F(ChooserTest, FileDialogAsksForBmpFilesInTheProfileFolder)
{
    const QString dir = TempDir();
    WriteTestBmp(dir + "/絵.bmp", QSize(4, 4), Qt::red, Qt::blue);
    WriteProfileString(profile::kInstSet, profile::kGrpDir, dir);
    CBmpChooser chooser;
    {
        FileDialogAnswer answer([&](QFileDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("ＢＭＰ選択"));
            EXPECT_EQ(d.nameFilters(), (QStringList{QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ Files (*.bmp)"),
                                                    QStringLiteral("画像 Files (*.bmp *.png *.jpg *.jpeg)")}));
            EXPECT_EQ(d.directory().absolutePath(), dir);
            EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
            d.selectFile(dir + "/絵.bmp");
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog&>(d).accept();
        });
        EXPECT_EQ(ChooseBitmapFile(nullptr, 1, chooser), dir + "/絵.bmp");
        // With option 1 the browser is not needed, and the chooser must not have created one. The
        // block around this part ends the first answer's timer before the second answer is set up.
        EXPECT_FALSE(chooser.HasBrowser());
    }
    FileDialogAnswer cancel([](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(ChooseBitmapFile(nullptr, 1, chooser), QString());
}

// "GRP_DIR" first; without it a "GRP" folder below the working directory;
// without that the user's Pictures folder, else home. A folder that has gone
// gives way to the same rule.
TEST_F(ChooserTest, StartingFolder)
{
    const QString saved = QDir::currentPath();
    const QString work = TempDir();
    ASSERT_TRUE(QDir::setCurrent(work));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Home is the last choice and is reached only if the Pictures folder does not exist, so the
    // folder is removed with its contents. The steps below then add one better choice at a time,
    // each overriding the one before.
    QDir(pictures).removeRecursively();

    EXPECT_EQ(DecideBmpDirectory(QString(), false), QDir::homePath());
    QDir().mkpath(pictures);
    EXPECT_EQ(DecideBmpDirectory(QString(), false), pictures);
    QDir(work).mkdir("GRP");
    EXPECT_EQ(DecideBmpDirectory(QString(), false), work + "/GRP");

    const QString profileDir = TempDir();
    WriteProfileString(profile::kInstSet, profile::kGrpDir, profileDir);
    EXPECT_EQ(DecideBmpDirectory(QString(), false), profileDir);
    const QString remembered = TempDir();
    // A remembered folder gives way to a different one in the profile while the second argument is
    // false.
    EXPECT_EQ(DecideBmpDirectory(remembered, false), profileDir);
    EXPECT_EQ(DecideBmpDirectory(profileDir, false), profileDir);
    // A folder just chosen in the browser is listed as it is.
    EXPECT_EQ(DecideBmpDirectory(remembered, true), remembered);
    // With true not even existence is checked, so a missing folder comes back unchanged.
    EXPECT_EQ(DecideBmpDirectory(work + "/gone", true), work + "/gone");

    WriteProfileString(profile::kInstSet, profile::kGrpDir, work + "/gone");
    EXPECT_EQ(DecideBmpDirectory(QString(), false), work + "/GRP");
    // A profile entry naming a missing folder also keeps the remembered one from being used: the
    // result is "GRP". Only with an empty entry, as below, does the remembered folder win.
    EXPECT_EQ(DecideBmpDirectory(remembered, false), work + "/GRP");
    WriteProfileString(profile::kInstSet, profile::kGrpDir, QString());
    EXPECT_EQ(DecideBmpDirectory(remembered, false), remembered);

    // The working directory belongs to the whole process, so later tests would inherit the change.
    // The checks since it was set are EXPECTs, which do not leave the function, so a failed one
    // still gets here.
    QDir::setCurrent(saved);
    QDir(pictures).removeRecursively();
}
