/*
 * Installs the desktop entry, MIME package and icons into a temporary data directory and reads
 * them back from disk. InstallDesktopIntegration returns how many files it wrote, and the tests
 * use that number to show that a repeated run writes nothing and a changed option rewrites just
 * what depends on it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "app/desktop_integration.h"
#include "support/test_env.h"

namespace {

TEST(DesktopIntegrationTest, ExecArgumentsAreQuotedAsDesktopEntriesNeed)
{
    // Two layers of escaping meet here: the quoted argument needs a backslash before $, a quote or
    // a backslash, and the entry's string value doubles each backslash again. So $ gets two in
    // front, and one backslash becomes four. A percent sign is doubled without quoting, because %
    // starts a field code.
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"kivelon", "kivelon"},
        {"/opt/kivelon/bin/kivelon", "/opt/kivelon/bin/kivelon"},
        {"/home/a b/kivelon", "\"/home/a b/kivelon\""},
        {"/x/$y/\"k\"", "\"/x/\\\\$y/\\\\\"k\\\\\"\""},
        {"/x/a\\b", "\"/x/a\\\\\\\\b\""},
        {"/x/100%/k", "/x/100%%/k"},
        {"/x/絵本/k", "/x/絵本/k"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteExecArgument(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DesktopIntegrationTest, InstallsOnceAndOnlyWhatChanged)
{
    const QString home = TempDir() + "/share";
    DesktopIntegrationOptions options{home, "/opt/k v/kivelon", DesktopIntegrationOptions::Tools::Wait};
    EXPECT_EQ(InstallDesktopIntegration(options), 2 + 2 * 8);

    QFile entry(home + "/applications/kivelon.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("\nExec=\"/opt/k v/kivelon\" %f\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nName[ja]=きべろん\n"));
    EXPECT_TRUE(text.contains("\nMimeType=application/x-kivelon;\n"));
    QFile mime(home + "/mime/packages/kivelon.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("<comment>きべろん ﾌｧｲﾙ</comment>"));
    const QImage icon(home + "/icons/hicolor/48x48/apps/kivelon.png");
    EXPECT_EQ(icon.size(), QSize(48, 48));
    EXPECT_EQ(QImage(home + "/icons/hicolor/16x16/mimetypes/application-x-kivelon.png").size(), QSize(16, 16));
    // The tool that builds globs2 may not be installed, so its result is checked just where it is.
    if (QFileInfo::exists("/usr/bin/update-mime-database")) {
        QFile globs(home + "/mime/globs2");
        ASSERT_TRUE(globs.open(QIODevice::ReadOnly)) << "the MIME database was rebuilt";
        EXPECT_TRUE(globs.readAll().contains("application/x-kivelon:*.kvn"));
    }

    const QDateTime stamp = QFileInfo(entry).lastModified();
    EXPECT_EQ(InstallDesktopIntegration(options), 0);
    EXPECT_EQ(QFileInfo(entry).lastModified(), stamp);
    // The program's path is written in the desktop entry alone, so one file changes.
    options.program = "kivelon";
    EXPECT_EQ(InstallDesktopIntegration(options), 1);
}

TEST(DesktopIntegrationTest, FailsSilently)
{
    // A plain file stands where the data directory should be, so nothing can be created below it.
    const QString blocked = TempDir() + "/file";
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(InstallDesktopIntegration({blocked, "kivelon", DesktopIntegrationOptions::Tools::Wait}), 0);
}

}  // namespace
