/*
 * Exercises the reader and writer of OLE compound files, the sector-based containers that hold a
 * tree of storages and streams. Trees are built from nodes, written to an image in memory and read
 * back. For damage and unusual layouts, helpers patch the directory and the sector links of such
 * an image directly, and sample files supply images made elsewhere.
 */
#include <gtest/gtest.h>

#include "platform/compound_file.h"
#include "platform/file_io.h"
#include "support/test_env.h"

namespace {

// Byte i is i modulo 256, so 300 bytes run from 0 to 255 and then from 0 to 43. A test can rebuild
// the bytes it expects from the length alone.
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
    Status s = ReadWholeFile(path, std::uint64_t(1) << 30, &bytes);
    // EXPECT and not ASSERT: ASSERT returns without a value, which a function with a result does
    // not allow.
    EXPECT_TRUE(s.Ok()) << s.Message().toStdString();
    return bytes;
}

std::vector<std::uint8_t> Image(const CStorageNode& root)
{
    std::vector<std::uint8_t> image;
    Status s = WriteCompoundFile(root, &image);
    EXPECT_TRUE(s.Ok()) << s.Message().toStdString();
    return image;
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The top byte is widened to unsigned before its shift, because as an int a byte of 0x80 or
    // more would be shifted into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// Makes every stream entry of the first directory sector point at the chain of
// the largest stream, as a damaged or hostile file may.
void ShareTheLargestChain(std::vector<std::uint8_t>& image)
{
    // The header stores the sector size as a power of two: 9 gives 512 bytes.
    const std::size_t sector = std::size_t(1) << (image[0x1E] | image[0x1F] << 8);
    // The header takes the place of one sector, so sector n starts at (n + 1) * sector. Offset
    // 0x30 names the first sector of the directory.
    const std::size_t dir = (U32(image, 0x30) + 1) * sector;
    std::size_t largest = 0;
    // Directory entries are 128 bytes long. Within one, 0x42 holds the type, where 2 means a
    // stream, 0x74 the first sector and 0x78 the size.
    for (std::size_t e = dir; e < dir + sector; e += 128)
        if (image[e + 0x42] == 2 && (largest == 0 || U32(image, e + 0x78) > U32(image, largest + 0x78)))
            largest = e;
    // Zero can stand for "none found", since the header lies at offset 0 and a directory entry
    // cannot.
    ASSERT_NE(largest, 0u);
    for (std::size_t e = dir; e < dir + sector; e += 128)
        if (image[e + 0x42] == 2) {
            // Start and size are copied together, so each entry agrees with the chain it names and
            // the sharing is the one thing wrong.
            PutU32(image, e + 0x74, U32(image, largest + 0x74));
            PutU32(image, e + 0x78, U32(image, largest + 0x78));
        }
}

// Swaps the second and third sectors of a stream's chain, their bytes and
// their links alike: the same stream, in sectors that no longer follow each other.
void ScatterChain(std::vector<std::uint8_t>& image, const std::string& name)
{
    // Unlike in ShareTheLargestChain the size is not read from the image, so the image must have
    // 512-byte sectors.
    constexpr std::size_t sector = 512;
    // Byte offset of the link that follows sector s. A FAT sector holds 128 links of 4 bytes, and
    // the header lists the FAT sectors from 0x4C on. Sector 200 has its link in the second one
    // listed, 72 * 4 = 288 bytes in.
    auto fatEntry = [&](std::uint32_t s) {
        const std::uint32_t fatSector = U32(image, 0x4C + 4 * (s / 128));
        return (fatSector + 1) * sector + (s % 128) * 4;
    };
    const std::size_t dir = (U32(image, 0x30) + 1) * sector;
    std::size_t entry = 0;
    for (std::size_t e = dir; e < dir + sector && entry == 0; e += 128) {
        std::string entryName;
        // 0x40 holds the length of the name in bytes, with its two-byte terminator. "Contents"
        // gives 18, so i runs from 0 to 14 and takes the low byte of eight UTF-16 units, which is
        // enough for ASCII names.
        for (std::size_t i = 0; i + 2 < image[e + 0x40]; i += 2)
            entryName += char(image[e + i]);
        if (entryName == name)
            entry = e;
    }
    ASSERT_NE(entry, 0u) << name;
    // The links are all read before the first is changed. The chain s0, s1, s2, s3 then becomes
    // s0, s2, s1, s3. The stream needs at least three sectors; s3 may be the end mark, as it is
    // copied and not followed.
    const std::uint32_t s0 = U32(image, entry + 0x74), s1 = U32(image, fatEntry(s0)), s2 = U32(image, fatEntry(s1));
    const std::uint32_t s3 = U32(image, fatEntry(s2));
    PutU32(image, fatEntry(s0), s2);
    PutU32(image, fatEntry(s2), s1);
    PutU32(image, fatEntry(s1), s3);
    std::swap_ranges(image.begin() + std::ptrdiff_t((s1 + 1) * sector), image.begin() + std::ptrdiff_t((s2 + 1) * sector),
                     image.begin() + std::ptrdiff_t((s2 + 1) * sector));
}

}  // namespace

TEST(CompoundFile, TreeRoundTripsWithClassIdsAndEmptyStreams)
{
    CStorageNode root;
    root.isStorage = true;
    // 5000 bytes exceed the 4096-byte cut-off and go to ordinary sectors, while the streams of 20
    // and 63 bytes below belong in the mini stream, so one tree covers both.
    root.children.push_back(Stream("Contents", Pattern(5000)));
    CStorageNode embedding;
    embedding.name = "Embedding 1";
    embedding.isStorage = true;
    // Sixteen different bytes, so a change in their order shows.
    embedding.clsid = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    embedding.children.push_back(Stream("\x01Ole", Pattern(20)));
    embedding.children.push_back(Stream("CONTENTS", {}));
    CStorageNode inner;
    inner.name = "Inner";
    inner.isStorage = true;
    inner.children.push_back(Stream("Small", Pattern(63)));
    // push_back copies the node, so a storage needs its children before it joins its parent; those
    // added later would be lost.
    embedding.children.push_back(inner);
    root.children.push_back(embedding);

    std::vector<std::uint8_t> image = Image(root);
    EXPECT_TRUE(IsCompoundFile(image));
    CStorageNode tree;
    Status s = ReadCompoundFile(image, &tree);
    ASSERT_TRUE(s.Ok()) << s.Message().toStdString();
    const CStorageNode* back = &tree;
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
        CStorageNode tree;
        Status s = ReadCompoundFile(ReadFile(TestDataPath(QStringLiteral("cfb/native/TestStream_v3_%1.cfs").arg(size))), &tree);
        ASSERT_TRUE(s.Ok()) << s.Message().toStdString();
        ASSERT_NE(tree.Find("TestStream"), nullptr);
        EXPECT_EQ(tree.Find("TestStream")->data, Pattern(std::size_t(size)));
    }
    CStorageNode nested;
    Status s = ReadCompoundFile(ReadFile(TestDataPath("cfb/nested/MultipleStorage.cfs")), &nested);
    ASSERT_TRUE(s.Ok()) << s.Message().toStdString();
    ASSERT_FALSE(nested.children.empty());
    EXPECT_TRUE(nested.children.front().isStorage);
}

TEST(CompoundFile, DamagedFilesAreRefusedWithAReason)
{
    for (const char* name : {"CorruptedDoc_bug3547815.doc", "CorruptedDoc_bug3547815_B.doc", "CyclicFAT.cfs",
                             "FatChainLoop_v3.cfs", "_thumbs_bug_24.db", "corrupted-sector-chain-2.doc",
                             "corrupted-sector-chain.cfs", "corrupted-sector-chain.doc"}) {
        SCOPED_TRACE(name);
        CStorageNode tree;
        Status s = ReadCompoundFile(ReadFile(TestDataPath(QStringLiteral("cfb/bad/") + name)), &tree);
        EXPECT_EQ(s.GetCode(), Status::damaged);
        EXPECT_FALSE(s.Detail().isEmpty());
    }
    CStorageNode tree;
    // Shorter than the eight-byte signature that opens a compound file, so the quick check and the
    // reader must both turn it down without reading past the end.
    const std::vector<std::uint8_t> plain{'K', 'V', 'N'};
    EXPECT_FALSE(IsCompoundFile(plain));
    EXPECT_EQ(ReadCompoundFile(plain, &tree).GetCode(), Status::damaged);
}

TEST(CompoundFile, StreamsSharingOneChainAreRefused)
{
    // Three streams claim one 64 KB chain: more bytes than the file holds.
    CStorageNode root;
    root.isStorage = true;
    // With the root these make four entries, which just fill a 512-byte directory sector.
    // ShareTheLargestChain patches the first directory sector alone, so an entry in a second one
    // would keep its own chain.
    root.children.push_back(Stream("Big", Pattern(65536)));
    root.children.push_back(Stream("A", Pattern(4096)));
    root.children.push_back(Stream("B", Pattern(4096)));
    std::vector<std::uint8_t> image = Image(root);
    ShareTheLargestChain(image);
    CStorageNode tree;
    Status s = ReadCompoundFile(image, &tree);
    EXPECT_EQ(s.GetCode(), Status::damaged);
    // A refused image must not leave behind the streams that were read before the fault was found.
    EXPECT_TRUE(tree.children.empty());
}

TEST(CompoundFile, NamesCompareWithoutRegardToCase)
{
    CStorageNode root;
    root.isStorage = true;
    root.children.push_back(Stream("CONTENTS", Pattern(10)));
    CStorageNode embedding;
    embedding.name = "EMBEDDING 1";
    embedding.isStorage = true;
    root.children.push_back(embedding);
    for (const char* name : {"Contents", "contents", "CONTENTS"}) {
        ASSERT_NE(root.Find(name), nullptr) << name;
        EXPECT_EQ(root.Find(name)->data, Pattern(10));
    }
    EXPECT_NE(root.Find("Embedding 1"), nullptr);
    EXPECT_EQ(root.Find("Embedding 2"), nullptr);
    // A prefix is no match: the names must agree over their full length.
    EXPECT_EQ(root.Find("Content"), nullptr);
}

TEST(CompoundFile, CutImagesNeverCrash)
{
    CStorageNode root;
    root.isStorage = true;
    root.children.push_back(Stream("Contents", Pattern(3000)));
    std::vector<std::uint8_t> image = Image(root);
    // 97 shares no factor with 512, so the cuts fall at changing places inside the sectors. The
    // first cut leaves an empty image.
    for (std::size_t cut = 0; cut < image.size(); cut += 97) {
        std::vector<std::uint8_t> part(image.begin(), image.begin() + std::ptrdiff_t(cut));
        CStorageNode tree;
        // A cut image may still be readable if the lost bytes were not needed. Then the stream
        // must be whole, as a short one reported as Ok would be a silent loss.
        if (ReadCompoundFile(part, &tree).Ok() && tree.Find("Contents")) {
            EXPECT_EQ(tree.Find("Contents")->data, Pattern(3000)) << cut;
        }
    }
}

TEST(CompoundFile, AStreamInConsecutiveSectorsIsLeftInTheImage)
{
    CStorageNode root;
    root.isStorage = true;
    root.children.push_back(Stream("Contents", Pattern(100000)));
    root.children.push_back(Stream("Other", Pattern(9000)));
    const std::vector<std::uint8_t> ours = Image(root);
    std::vector<std::uint8_t> scattered = ours;
    ScatterChain(scattered, "Contents");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        const char* stream;
        std::size_t size;
        bool inPlace;
    } const cases[] = {
        {"written here", ours, "Contents", 100000, true},
        {"scattered sectors", scattered, "Contents", 100000, false},
        // Windows put the last sector of this one before the others.
        {"by Windows, large", ReadFile(TestDataPath("cfb/native/TestStream_v3_4097.cfs")), "TestStream", 4097, false},
        {"by Windows, in the mini stream", ReadFile(TestDataPath("cfb/native/TestStream_v3_513.cfs")), "TestStream",
         513, false},
        {"empty", ReadFile(TestDataPath("cfb/native/TestStream_v3_0.cfs")), "TestStream", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStorageNode tree;
        // The range points into c.image and owns nothing, so it holds just as long as that vector
        // is alive and unchanged.
        std::span<const std::uint8_t> range;
        Status s = ReadCompoundFile(c.image, &tree, c.stream, &range);
        ASSERT_TRUE(s.Ok()) << s.Message().toStdString();
        const CStorageNode* node = tree.Find(c.stream);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(!range.empty(), c.inPlace);
        if (c.inPlace) {
            // The bytes come one way or the other: a stream left in place has no copy in its node.
            EXPECT_TRUE(node->data.empty());
            EXPECT_GE(range.data(), c.image.data());
            EXPECT_LE(range.data() + range.size(), c.image.data() + c.image.size());
        }
        const std::vector<std::uint8_t> bytes = c.inPlace ? std::vector<std::uint8_t>(range.begin(), range.end())
                                                          : node->data;
        EXPECT_EQ(bytes, Pattern(c.size));
        // Only the stream named stays in place.
        if (const CStorageNode* other = tree.Find("Other")) {
            EXPECT_EQ(other->data, Pattern(9000));
        }
    }
}

TEST(CompoundFile, StreamsMadeAsTheyAreWrittenGiveTheSameImage)
{
    CStorageNode contents = Stream("Contents", Pattern(300000));
    CStorageNode small = Stream("Small", Pattern(100));
    // An entry takes its bytes from a node or from a function that makes them. This list uses
    // nodes throughout; the one named made swaps the first node for produce.
    const StorageEntry fromNodes[] = {{"Contents", &contents, {}}, {"Small", &small, {}}};
    std::size_t offered = 0;
    // Hands over the pattern in 300 pieces of 1000 bytes, which cross the sector edges because
    // 1000 is no multiple of 512. The total must be a multiple of the piece, or the last subspan
    // would run past the end. A piece is counted before it is offered, so a refused one is in the
    // count.
    auto produce = [&](const StreamWrite& write) {
        const std::vector<std::uint8_t> all = Pattern(300000);
        for (std::size_t at = 0; at < all.size(); at += 1000) {
            offered += 1000;
            if (!write(std::span(all).subspan(at, 1000)))
                return Status(Status::cannotWrite, QStringLiteral("止まりました"));
        }
        return Status();
    };
    const StorageEntry made[] = {{"Contents", nullptr, produce}, {"Small", &small, {}}};
    std::vector<std::uint8_t> expected, image;
    ASSERT_TRUE(WriteCompoundFile(fromNodes, {}, &expected).Ok());
    ASSERT_TRUE(WriteCompoundFile(made, {}, &image).Ok());
    EXPECT_EQ(image, expected);

    // A sink that fails part of the way: the writer ends, says so, and the
    // stream stops being made.
    offered = 0;
    std::uint64_t taken = 0;
    // The block that brings the total to 50000 or more is the first to be refused.
    Status s = WriteCompoundFile(made, {}, [&](std::uint64_t, std::span<const std::uint8_t> bytes) {
        taken += bytes.size();
        return taken < 50000;
    });
    EXPECT_EQ(s.GetCode(), Status::cannotWrite);
    // The bound leaves room for pieces made but not yet handed to the sink; making the full 300000
    // bytes after the refusal would fail here.
    EXPECT_LT(offered, 100000u);
}
