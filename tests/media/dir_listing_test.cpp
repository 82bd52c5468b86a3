// One level of the folder tree for the directory chooser.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "bmp_files.h"
#include "media/dir_listing.h"
#include "support/test_env.h"

TEST(DirListing, ParentFirstThenSubfoldersByNameWithoutFilesOrHidden)
{
    const QString root = TempDir();
    for (const char* name : {"b", "A", "写真", "item10", "item2", ".hidden"})
        QDir(root).mkdir(QString::fromUtf8(name));
    QFile(root + "/file.txt").open(QIODevice::WriteOnly);
    const QStringList entries = CDirListing::Entries(root);
    // Five visible folders plus "..", so neither .hidden nor file.txt is listed.
    ASSERT_EQ(entries.size(), 6);
    // Names sort without regard to case and digits compare as numbers: "A" comes before "b", and
    // item2 before item10, which plain text order would reverse.
    EXPECT_EQ(entries.mid(0, 5), (QStringList{"..", "A", "b", "item2", "item10"}));
    EXPECT_EQ(entries[5], QStringLiteral("写真"));
    // The root has no parent, so it gets no ".." entry.
    EXPECT_FALSE(CDirListing::Entries("/").contains(".."));
    EXPECT_TRUE(CDirListing::Entries(root + "/gone").isEmpty());
}

TEST(DirListing, SelectingTheParentShowsTheFolderEnteringItMovesUp)
{
    const QString root = TempDir();
    QDir(root).mkpath(QStringLiteral("写真/旅行"));
    const QString photos = root + QStringLiteral("/写真");
    EXPECT_EQ(CDirListing::SelectedPath(photos, ".."), photos);
    EXPECT_EQ(CDirListing::SelectedPath(photos, QStringLiteral("旅行")), photos + QStringLiteral("/旅行"));
    EXPECT_EQ(CDirListing::Enter(photos, ".."), root);
    EXPECT_EQ(CDirListing::Enter(photos, QStringLiteral("旅行")), photos + QStringLiteral("/旅行"));
    // A move that cannot be made gives an empty string, not the old folder, both for a missing
    // subfolder and for ".." at the root.
    EXPECT_EQ(CDirListing::Enter(photos, "gone"), QString());
    EXPECT_EQ(CDirListing::Enter("/", ".."), QString());
}
