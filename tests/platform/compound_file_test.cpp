#include <gtest/gtest.h>

#include "platform/compound_file.h"
#include "platform/file_io.h"
#include "support/test_env.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::uint8_t(i % 256);
    return v;
}

CStorageNode Stream(const std::string& name, std::vector<std::uint8_t> data)
{
    CStorageNode n;
    n.name = name;
    n.data = std::move(data);
    return n;
}

std::vector<std::uint8_t> ReadFile(const QString& path)
{
    std::vector<std::uint8_t> bytes;
    QString error;
    EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error.toStdString();
    return bytes;
}

}  // namespace

TEST(CompoundFile, TreeRoundTripsWithClassIdsAndEmptyStreams)
{
    CStorageNode root;
    root.isStorage = true;
    root.children.push_back(Stream("Contents", Pattern(5000)));
    CStorageNode embedding;
    embedding.name = "Embedding 1";
    embedding.isStorage = true;
    embedding.clsid = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    embedding.children.push_back(Stream("\x01Ole", Pattern(20)));
    embedding.children.push_back(Stream("CONTENTS", {}));
    CStorageNode inner;
    inner.name = "Inner";
    inner.isStorage = true;
    inner.children.push_back(Stream("Small", Pattern(63)));
    embedding.children.push_back(inner);
    root.children.push_back(embedding);

    QString error;
    auto image = WriteCompoundFile(root, &error);
    ASSERT_TRUE(image) << error.toStdString();
    EXPECT_TRUE(IsCompoundFile(*image));
    auto back = ReadCompoundFile(*image, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_NE(back->Find("Contents"), nullptr);
    EXPECT_EQ(back->Find("Contents")->data, Pattern(5000));
    const CStorageNode* e = back->Find("Embedding 1");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isStorage);
    EXPECT_EQ(e->clsid, embedding.clsid);
    ASSERT_NE(e->Find("\x01Ole"), nullptr);
    EXPECT_EQ(e->Find("\x01Ole")->data, Pattern(20));
    ASSERT_NE(e->Find("CONTENTS"), nullptr);
    EXPECT_TRUE(e->Find("CONTENTS")->data.empty());
    ASSERT_NE(e->Find("Inner"), nullptr);
    EXPECT_EQ(e->Find("Inner")->Find("Small")->data, Pattern(63));
}

TEST(CompoundFile, ReadsFilesWrittenByWindows)
{
    // Sizes straddle the mini-sector, the sector and the mini-stream cut-off.
    for (int size : {0, 63, 65, 512, 513, 4096, 4097}) {
        SCOPED_TRACE(size);
        QString error;
        auto tree = ReadCompoundFile(ReadFile(TestDataPath(QStringLiteral("cfb/native/TestStream_v3_%1.cfs").arg(size))), &error);
        ASSERT_TRUE(tree) << error.toStdString();
        ASSERT_NE(tree->Find("TestStream"), nullptr);
        EXPECT_EQ(tree->Find("TestStream")->data, Pattern(std::size_t(size)));
    }
    QString error;
    auto nested = ReadCompoundFile(ReadFile(TestDataPath("cfb/nested/MultipleStorage.cfs")), &error);
    ASSERT_TRUE(nested) << error.toStdString();
    ASSERT_FALSE(nested->children.empty());
    EXPECT_TRUE(nested->children.front().isStorage);
}

TEST(CompoundFile, DamagedFilesAreRefusedWithAReason)
{
    for (const char* name : {"CorruptedDoc_bug3547815.doc", "CorruptedDoc_bug3547815_B.doc", "CyclicFAT.cfs",
                             "FatChainLoop_v3.cfs", "_thumbs_bug_24.db", "corrupted-sector-chain-2.doc",
                             "corrupted-sector-chain.cfs", "corrupted-sector-chain.doc"}) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(ReadCompoundFile(ReadFile(TestDataPath(QStringLiteral("cfb/bad/") + name)), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    const std::vector<std::uint8_t> plain{'K', 'V', 'N'};
    EXPECT_FALSE(IsCompoundFile(plain));
    EXPECT_FALSE(ReadCompoundFile(plain, &error));
}

TEST(CompoundFile, CutImagesNeverCrash)
{
    CStorageNode root;
    root.isStorage = true;
    root.children.push_back(Stream("Contents", Pattern(3000)));
    auto image = WriteCompoundFile(root, nullptr);
    ASSERT_TRUE(image);
    for (std::size_t cut = 0; cut < image->size(); cut += 97) {
        std::vector<std::uint8_t> part(image->begin(), image->begin() + std::ptrdiff_t(cut));
        QString error;
        auto tree = ReadCompoundFile(part, &error);
        if (tree && tree->Find("Contents")) {
            EXPECT_EQ(tree->Find("Contents")->data, Pattern(3000)) << cut;
        }
    }
}
