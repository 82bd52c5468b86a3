// The directory chooser over a folder tree with a Japanese-named folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include "bmp_files.h"
#include "dialog_driver.h"
#include "media/dir_select_dlg.h"
#include "support/test_env.h"

namespace {

class DirSelectTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = TempDir();
        QDir(root).mkpath(QStringLiteral("写真/旅行"));
        QDir(root).mkpath(QStringLiteral("絵本"));
        photos = root + QStringLiteral("/写真");
    }
    // Runs the chooser from initial, lets step act on it, returns the result.
    int Run(const QString& initial, std::function<void(CDirSelectDlg&)> step)
    {
        DialogDriver driver({[step](CDialogBase& d) { step(dynamic_cast<CDirSelectDlg&>(d)); }});
        dlg.m_strPath = initial;
        return dlg.DoModal();
    }
    static QListWidget* List(CDirSelectDlg& d) { return qobject_cast<QListWidget*>(d.GetDlgItem(IDC_DIR_LIST)); }
    static QLineEdit* Edit(CDirSelectDlg& d) { return qobject_cast<QLineEdit*>(d.GetDlgItem(IDC_DIR_PATH)); }
    static QStringList Shown(CDirSelectDlg& d)
    {
        QStringList texts;
        for (int i = 0; i < List(d)->count(); ++i)
            texts << List(d)->item(i)->text();
        return texts;
    }
    static void Select(CDirSelectDlg& d, const QString& text)
    {
        const auto found = List(d)->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        List(d)->setCurrentItem(found[0]);
    }
    static void DoubleClick(CDirSelectDlg& d, const QString& text)
    {
        Select(d, text);
        QListWidget* list = List(d);
        // The list lays its items out late; their places are known after that.
        list->doItemsLayout();
        SendDoubleClick(list->viewport(), list->visualItemRect(list->currentItem()).center());
    }
    static void Ok(CDirSelectDlg& d) { QTest::mouseClick(d.GetDlgItem(IDC_DIR_OK), Qt::LeftButton); }

    QString root, photos;
    CDirSelectDlg dlg;
};

}  // namespace

TEST_F(DirSelectTest, OpensOnTheGivenFolderWithItsParentAndSubfolders)
{
    const int result = Run(root, [&](CDirSelectDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("ディレクトリ選択"));
        EXPECT_EQ(Edit(d)->text(), root);
        EXPECT_EQ(Shown(d), (QStringList{"..", "写真", "絵本"}));
        EXPECT_EQ(List(d)->currentRow(), 0);
        Ok(d);
    });
    EXPECT_EQ(result, IDC_DIR_OK);
    EXPECT_EQ(dlg.m_strPath, root);
}

// A click shows the folder's path, ".." shows the current folder itself; a
// double-click moves into a folder or up; the path is the last one shown.
TEST_F(DirSelectTest, ClicksShowPathsAndDoubleClicksMove)
{
    const int result = Run(root, [&](CDirSelectDlg& d) {
        Select(d, QStringLiteral("絵本"));
        EXPECT_EQ(Edit(d)->text(), root + QStringLiteral("/絵本"));
        Select(d, "..");
        EXPECT_EQ(Edit(d)->text(), root);

        DoubleClick(d, QStringLiteral("写真"));
        EXPECT_EQ(d.CurrentDir(), photos);
        EXPECT_EQ(Shown(d), (QStringList{"..", "旅行"}));
        EXPECT_EQ(Edit(d)->text(), photos);

        DoubleClick(d, QStringLiteral("旅行"));
        EXPECT_EQ(Shown(d), QStringList{".."});
        DoubleClick(d, "..");
        DoubleClick(d, "..");
        EXPECT_EQ(d.CurrentDir(), root);
        EXPECT_EQ(Edit(d)->text(), root);
        Select(d, QStringLiteral("写真"));
        Ok(d);
    });
    EXPECT_EQ(result, IDC_DIR_OK);
    EXPECT_EQ(dlg.m_strPath, photos);
}

TEST_F(DirSelectTest, CancelEndsWithCancel)
{
    EXPECT_EQ(Run(root, [](CDirSelectDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(Run(root, [](CDirSelectDlg& d) { QTest::mouseClick(d.GetDlgItem(IDCANCEL), Qt::LeftButton); }),
              IDCANCEL);
}

// Without a usable initial folder the chooser lists the working directory.
TEST_F(DirSelectTest, EmptyOrMissingInitialFolderListsTheWorkingDirectory)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(photos));
    Run(QString(), [&](CDirSelectDlg& d) {
        EXPECT_EQ(d.CurrentDir(), photos);
        EXPECT_EQ(Edit(d)->text(), photos);
        Ok(d);
    });
    EXPECT_EQ(dlg.m_strPath, photos);
    Run(root + "/gone", [&](CDirSelectDlg& d) {
        EXPECT_EQ(d.CurrentDir(), photos);
        EXPECT_EQ(Edit(d)->text(), root + "/gone");
        EXPECT_EQ(Shown(d), (QStringList{"..", "旅行"}));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // Moving through folders leaves the working directory alone.
    Run(root, [&](CDirSelectDlg& d) {
        DoubleClick(d, QStringLiteral("絵本"));
        Ok(d);
    });
    EXPECT_EQ(QDir::currentPath(), photos);
    QDir::setCurrent(saved);
}

TEST_F(DirSelectTest, FolderThatCannotBeEnteredKeepsTheList)
{
    const QString gone = root + QStringLiteral("/絵本");
    Run(root, [&](CDirSelectDlg& d) {
        QDir(gone).removeRecursively();
        DoubleClick(d, QStringLiteral("絵本"));
        EXPECT_EQ(d.CurrentDir(), root);
        EXPECT_EQ(Shown(d), (QStringList{"..", "写真", "絵本"}));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
}

// OK takes the folder the edit names, typed or shown by the list: a relative
// path from the listed folder, "~" for home. A name that is no folder is
// refused with a message, and the chooser stays open for another try.
TEST_F(DirSelectTest, ATypedFolderIsTakenAndAMissingOneIsRefused)
{
    QFile(root + QStringLiteral("/メモ.txt")).open(QIODevice::WriteOnly);
    struct Case {
        QString typed;
        QString taken;  // empty: refused with a message containing `said`
        const char* said;
    };
    const Case cases[] = {
        {photos + QStringLiteral("/旅行"), photos + QStringLiteral("/旅行"), nullptr},
        {QStringLiteral("  絵本/ "), root + QStringLiteral("/絵本"), nullptr},
        {QStringLiteral("~"), QDir::homePath(), nullptr},
        {root + QStringLiteral("/なし"), {}, "「" "%1" "/なし」というフォルダはありません。"},
        {QStringLiteral("メモ.txt"), {}, "「メモ.txt」はフォルダではありません。"},
        {QString(), {}, "フォルダの名前を入力して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        MessageBoxRecorder box;
        const int result = Run(root, [&](CDirSelectDlg& d) {
            Edit(d)->setFocus();
            Edit(d)->selectAll();
            Edit(d)->insert(c.typed);  // as typed, over the path shown
            // Enter in the edit is the OK button.
            QTest::keyClick(Edit(d), Qt::Key_Return);
            if (!c.taken.isEmpty())
                return;
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Edit(d)->selectedText(), Edit(d)->text());
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        if (c.taken.isEmpty()) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(box.messages, QStringList{QString::fromUtf8(c.said).arg(root)});
        } else {
            EXPECT_EQ(result, IDC_DIR_OK);
            EXPECT_EQ(dlg.m_strPath, c.taken);
            EXPECT_TRUE(box.messages.isEmpty());
        }
    }
}
