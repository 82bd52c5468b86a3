/*
 * Tests how a document is saved to, and read back from, a compound file on disk, running the real
 * document, canvas and compound-file code against a temporary folder. Input comes from three
 * sources: books built in memory by Populate or AddPictures and then saved, files put together
 * byte by byte with StreamBuilder and CStorageNode trees, and foreign or broken sample files. The
 * checks go through ReadTree, through a second document, or through an outside reader, so that a
 * writer and a reader sharing one mistake do not pass unnoticed. Failed opens and saves are tested
 * as closely as good ones: what remains in the document and on disk matters as much as the status.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/file_io.h"
#include "stream_builder.h"
#include "support/test_env.h"

namespace {

std::vector<std::uint8_t> ReadFile(const QString& path)
{
    std::vector<std::uint8_t> bytes;
    ReadWholeFile(path, kMaxDocumentFileSize, &bytes);
    return bytes;
}

// Parses the file from disk independently of any document, so a test can look at the stored tree
// itself. The check is an EXPECT because gtest's ASSERT macros need a function returning void;
// after a failure the caller still gets a tree, perhaps an empty one, and has to check what Find
// returns.
CStorageNode ReadTree(const QString& path)
{
    CStorageNode tree;
    EXPECT_TRUE(ReadCompoundFile(ReadFile(path), &tree).Ok());
    return tree;
}

// Turns a hand-made tree into file bytes, for files that saving a document would not produce, such
// as one with a missing storage or repeated item numbers.
std::vector<std::uint8_t> Image(const CStorageNode& root)
{
    std::vector<std::uint8_t> image;
    EXPECT_TRUE(WriteCompoundFile(root, &image).Ok());
    return image;
}

// A stream with one embedded item object of the given number.
std::vector<std::uint8_t> ItemStream(DWORD number)
{
    StreamBuilder s;
    OBJECTRECORD ole;
    ole.m_nType = OBJTYPE_OLE;
    ole.m_nPage = 1;
    // The word after the signature is the number of records that follow; it must agree with the
    // Record calls, as in the duplicate test, which writes 2 and then two records.
    s.Sig("KVNFILE3").Word(1).Dword(1);
    // The second value after the record is the item number, which ties the object to the storage
    // named "Embedding" plus that number: ItemStream(4) needs "Embedding 4" beside it in the file.
    s.Record(ole).Dword(0x100).Dword(number).Dword(1).Word(0).Dword(1);
    return s.bytes;
}

// Returns void so that ASSERT_TRUE can be used; a failure ends this helper but not the test that
// called it. The file is closed when f goes out of scope, so the bytes are on disk by the time the
// caller opens it.
void WriteFile(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Makes an object storage that the document has to carry without understanding it. The tag goes
// into the class id and both streams, so storages with different tags cannot compare equal. The
// node has no name yet; a caller that puts it straight into a file tree must set one, such as
// "Embedding 3".
CStorageNode ObjectStorage(std::uint8_t tag)
{
    CStorageNode s;
    s.isStorage = true;
    s.clsid[0] = tag;
    s.children.push_back(CStorageNode{"\x01Ole", false, {tag, 1, 2}, {}, {}});
    // 700 bytes is below the 4096 at which a compound file moves a stream to ordinary sectors, so
    // it lies in the mini stream and spans eleven 64-byte mini sectors, which exercises chaining
    // there.
    s.children.push_back(CStorageNode{"CONTENTS", false, std::vector<std::uint8_t>(700, tag), {}, {}});
    return s;
}

// A document with a text, a line and an embedded item whose storage is opaque.
void Populate(CKivelonDoc& doc)
{
    // Dereferenced unchecked, so the document must already have a canvas. The objects are added to
    // what the canvas holds; nothing is cleared first.
    CPageCanvas& c = *doc.GetCanvas();
    auto text = std::make_unique<CPageObject>();
    text->Record() = TextRecord(RECT{10, 10, 200, 60}, 1, 0);
    text->SetText("\x82\xa0\x82\xa2\x82\xa4");
    text->SetStyleName("Regular");
    c.AddObject(std::move(text));
    auto item = std::make_unique<CPageObject>();
    item->SetTypeAndRect(OBJTYPE_OLE, RECT{20, 150, 220, 350});
    item->SetPage(2);
    CKivelonCntrItem* cntr = doc.AddItem();
    // In a new document this yields 1, which the tests rely on when they look for "Embedding 1" in
    // the saved file.
    cntr->SetItemNumber(doc.GetNewItemNumber());
    cntr->SetStorage(ObjectStorage(7));
    // Only a pointer is handed to the page object; the item itself stays listed in the document's
    // Items().
    item->SetItem(cntr);
    c.AddObject(std::move(item));
    c.SetPageCount(2);
    // Run after both objects and the page count are in place, so the list is built from the final
    // state: the text on page 1 and the item on page 2.
    c.RebuildPageList();
}

// An absolute path, so the interpreter does not depend on the PATH of whoever runs the tests. It
// needs the olefile module installed.
QString DebianPython() { return QStringLiteral("/usr/bin/python3"); }

// A 24-bit DIB of w x h pixels whose bytes follow from the seed.
std::vector<std::uint8_t> PictureDib(int w, int h, int seed)
{
    // DIB rows are padded to a multiple of four bytes: a width of 3 gives 9 bytes, rounded up to
    // 12, while a width of 100 gives 300 and needs no padding.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> dib(40 + std::size_t(stride) * h);
    le::put32(&dib[0], 40);
    le::put32(&dib[4], std::uint32_t(w));
    le::put32(&dib[8], std::uint32_t(h));
    le::put16(&dib[12], 1);
    le::put16(&dib[14], 24);
    // Fills everything after the 40-byte header, row padding included, so a comparison notices a
    // change there too. Values are cut to 8 bits: with seed 1 the first byte is 40 * 7 + 31 = 311,
    // stored as 55. Another seed shifts the whole pattern, so mixed-up pictures are told apart.
    for (std::size_t i = 40; i < dib.size(); ++i)
        dib[i] = std::uint8_t(i * 7 + std::size_t(seed) * 31);
    return dib;
}

// Bitmaps on page 1 of the canvas, selected, one for each DIB.
void AddPictures(CPageCanvas& c, const std::vector<std::vector<std::uint8_t>>& dibs)
{
    for (std::size_t i = 0; i < dibs.size(); ++i) {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{LONG(i) * 10, 0, LONG(i) * 10 + 100, 100});
        obj->SetDib(MakeDibBlock(dibs[i]), DWORD(dibs[i].size()));
        obj->SetPage(1);
        // Follows the order of the DIBs, so the pictures read back can be compared with the list
        // passed in, index by index.
        obj->SetZOrder(int(i));
        // The undo test depends on this: it calls DeleteSelected on the reloaded canvas without
        // selecting anything first.
        obj->SetSelected(TRUE);
        c.AddObject(std::move(obj));
    }
    c.RebuildPageList();
}

// Collects the handles rather than copies of the bytes, in canvas order. Holding them keeps the
// blocks alive and lets a test compare addresses as well as contents.
std::vector<HDIB> Blocks(const CPageCanvas& c)
{
    std::vector<HDIB> blocks;
    for (const auto& obj : c.Objects())
        if (obj->GetType() == OBJTYPE_BITMAP)
            blocks.push_back(obj->GetDibBlock());
    return blocks;
}

// Copies the contents out, so that blocks at different addresses can be compared by value.
std::vector<std::vector<std::uint8_t>> Bytes(const std::vector<HDIB>& blocks)
{
    std::vector<std::vector<std::uint8_t>> bytes;
    for (const HDIB& b : blocks)
        bytes.emplace_back(b->bytes().begin(), b->bytes().end());
    return bytes;
}

}  // namespace

// gtest builds a new fixture for each test, so no document state passes from one test to the next.
// Tests that need a second reader make their own CKivelonDoc.
class DocumentFile : public testing::Test {
protected:
    void SetUp() override
    {
        ResetProfile();
        dir = TempDir();
        // Run before the test body because Populate and AddPictures use the canvas at once.
        doc.OnNewDocument();
    }
    QString dir;
    CKivelonDoc doc;
};

TEST_F(DocumentFile, SavedFileIsACompoundFileAnotherReaderUnderstands)
{
    Populate(doc);
    QString path = dir + "/book.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);

    QProcess py;
    // With -c, Python puts the first argument after the script in sys.argv[1], which is the path.
    // The script prints each storage and stream as a slash-joined path in sorted order, then the
    // length of Contents as the last line.
    py.start(DebianPython(), {"-c",
                              "import sys, olefile\n"
                              "o = olefile.OleFileIO(sys.argv[1])\n"
                              "for e in sorted(o.listdir(streams=True, storages=True)): print('/'.join(e))\n"
                              "print(len(o.openstream('Contents').read()))\n",
                              path});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    std::vector<std::uint8_t> contents;
    // Gives the expected length of Contents from the document itself, so the number stays right
    // when the stream format changes.
    ASSERT_TRUE(doc.StoreContents(&contents).Ok());
    EXPECT_EQ(lines, (QStringList{"Contents", "Embedding 1", "Embedding 1/\x01Ole", "Embedding 1/CONTENTS",
                                  QString::number(contents.size())}));
}

TEST_F(DocumentFile, EmbeddedStoragesSurviveLoadAndSaveUnchanged)
{
    Populate(doc);
    QString first = dir + "/first.kvn", second = dir + "/second.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(first).Ok());
    CKivelonDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(first).Ok());
    // Fatal, since the next lines index the first item.
    ASSERT_EQ(reread.Items().size(), 1u);
    EXPECT_EQ(reread.Items()[0]->Storage().children, ObjectStorage(7).children);
    EXPECT_EQ(reread.Items()[0]->Storage().clsid, ObjectStorage(7).clsid);
    EXPECT_EQ(reread.GetCanvas()->GetPageCount(), 2u);
    ASSERT_TRUE(reread.OnSaveDocument(second).Ok());
    // Both files are parsed anew, so the comparison covers what was written and not only what the
    // second document holds in memory. The embedded streams are compared byte for byte, Contents
    // by length alone.
    CStorageNode a = ReadTree(first), b = ReadTree(second);
    ASSERT_TRUE(a.Find("Embedding 1") && b.Find("Embedding 1"));
    EXPECT_EQ(a.Find("Embedding 1")->children, b.Find("Embedding 1")->children);
    EXPECT_EQ(a.Find("Contents")->data.size(), b.Find("Contents")->data.size());
}

TEST_F(DocumentFile, DuplicateItemNumbersInAFileAreRenumbered)
{
    StreamBuilder s;
    OBJECTRECORD ole;
    ole.m_nType = OBJTYPE_OLE;
    ole.m_nPage = 1;
    // Two records follow, and both carry item number 3, while the file holds a single "Embedding
    // 3".
    s.Sig("KVNFILE3").Word(2).Dword(1);
    for (int z = 0; z < 2; ++z) {
        ole.m_nZOrder = z;
        s.Record(ole).Dword(0x100).Dword(3).Dword(1).Word(0).Dword(1);
    }
    CStorageNode root;
    root.isStorage = true;
    root.children.push_back(CStorageNode{"Contents", false, s.bytes, {}, {}});
    CStorageNode e = ObjectStorage(3);
    e.name = "Embedding 3";
    root.children.push_back(e);
    QString path = dir + "/dup.kvn";
    WriteFile(path, Image(root));
    ASSERT_TRUE(doc.OnOpenDocument(path).Ok());
    ASSERT_EQ(doc.Items().size(), 2u);
    // Numbers name the storages on saving, so two items left with the same one would compete for a
    // single name.
    EXPECT_NE(doc.Items()[0]->GetItemNumber(), doc.Items()[1]->GetItemNumber());
    EXPECT_EQ(doc.Items()[1]->Storage().children, e.children);
    // Both items show the one stored object; it is read once and shared, not copied.
    EXPECT_EQ(&doc.Items()[0]->Storage(), &doc.Items()[1]->Storage());
}

TEST_F(DocumentFile, OpeningMakesOneCanvasAndAnnouncesIt)
{
    Populate(doc);
    QString path = dir + "/shown.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
    doc.OnNewDocument();
    std::vector<CPageCanvas*> canvases;
    QStringList paths;
    std::vector<UINT> counts;
    // Connected only after the save and the OnNewDocument above, so the lists record nothing but
    // the opens that follow.
    QObject::connect(&doc, &CKivelonDoc::canvasChanged, [&](CPageCanvas* c) { canvases.push_back(c); });
    QObject::connect(&doc, &CKivelonDoc::pathChanged, [&](const QString& p) { paths << p; });
    QObject::connect(&doc, &CKivelonDoc::pageCountChanged, [&](UINT n) { counts.push_back(n); });
    // Those who follow the book hold the canvas last announced: no change may
    // come between the old one going and the new one being announced (the
    // book being read, while what they hold is gone).
    bool following = true;
    int strayChanges = 0;
    QObject::connect(&doc, &CKivelonDoc::canvasAboutToChange, [&] { following = false; });
    QObject::connect(&doc, &CKivelonDoc::canvasChanged, [&](CPageCanvas*) { following = true; });
    // Adds 1 for a change that arrives between canvasAboutToChange and canvasChanged, and 0
    // otherwise.
    QObject::connect(&doc, &CKivelonDoc::bookChanged, [&](const CBookChange&) { strayChanges += !following; });
    ASSERT_TRUE(doc.OnOpenDocument(path).Ok());
    EXPECT_EQ(strayChanges, 0);
    // Exactly one announcement: an open that first showed an empty canvas and then the loaded one
    // would give two.
    ASSERT_EQ(canvases.size(), 1u);
    EXPECT_EQ(canvases[0], doc.GetCanvas());
    // The two objects from Populate, the text and the item.
    EXPECT_EQ(canvases[0]->GetObjectCount(), 2);
    EXPECT_EQ(paths, QStringList{path});
    EXPECT_EQ(counts, std::vector<UINT>{2});
    // A failed open is announced too: a new, empty, untitled canvas.
    ASSERT_FALSE(doc.OnOpenDocument(dir + "/none.kvn").Ok());
    ASSERT_EQ(canvases.size(), 2u);
    EXPECT_EQ(canvases[1]->GetObjectCount(), 0);
    EXPECT_EQ(paths, (QStringList{path, QString()}));
}

TEST_F(DocumentFile, NamesInTheFileCompareWithoutRegardToCase)
{
    CStorageNode root;
    root.isStorage = true;
    // Both names are in capitals, unlike the "Contents" and "Embedding 1" that saving writes.
    root.children.push_back(CStorageNode{"CONTENTS", false, ItemStream(1), {}, {}});
    CStorageNode e = ObjectStorage(5);
    e.name = "EMBEDDING 1";
    root.children.push_back(e);
    QString path = dir + "/upper.kvn";
    WriteFile(path, Image(root));
    ASSERT_TRUE(doc.OnOpenDocument(path).Ok());
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_EQ(doc.Items()[0]->Storage().children, e.children);
    EXPECT_TRUE(doc.MissingItems().empty());
    // Saved again, the object is still there.
    QString again = dir + "/again.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(again).Ok());
    ASSERT_NE(ReadTree(again).Find("Embedding 1"), nullptr);
    EXPECT_EQ(ReadTree(again).Find("Embedding 1")->children, e.children);
}

TEST_F(DocumentFile, ItemsWithoutTheirStorageAreNamed)
{
    CStorageNode root;
    root.isStorage = true;
    root.children.push_back(CStorageNode{"Contents", false, ItemStream(4), {}, {}});
    QString path = dir + "/lost.kvn";
    WriteFile(path, Image(root));
    ASSERT_TRUE(doc.OnOpenDocument(path).Ok());
    // The open still succeeds: a lost storage is reported by item number, and the item is kept and
    // marked instead of the whole file being refused.
    EXPECT_EQ(doc.MissingItems(), std::vector<DWORD>{4});
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_TRUE(doc.Items()[0]->IsStorageMissing());
    // The next file opened starts afresh.
    Populate(doc);
    ASSERT_TRUE(doc.OnSaveDocument(dir + "/whole.kvn").Ok());
    // Populate added to the book just opened, so the one saved here holds item 4 beside the new
    // item. Reopening it must clear the earlier list and find nothing missing.
    ASSERT_TRUE(doc.OnOpenDocument(dir + "/whole.kvn").Ok());
    EXPECT_TRUE(doc.MissingItems().empty());
}

TEST_F(DocumentFile, NewItemNumbersNeverWrapOntoOnesInUse)
{
    CStorageNode root;
    root.isStorage = true;
    // The highest 32-bit number, 4294967295 in decimal, which is how the storage name below spells
    // it. Adding one to it wraps to 0.
    root.children.push_back(CStorageNode{"Contents", false, ItemStream(0xFFFFFFFF), {}, {}});
    CStorageNode e = ObjectStorage(1);
    e.name = "Embedding 4294967295";
    root.children.push_back(e);
    QString path = dir + "/top.kvn";
    WriteFile(path, Image(root));
    ASSERT_TRUE(doc.OnOpenDocument(path).Ok());
    ASSERT_EQ(doc.Items().size(), 1u);
    EXPECT_EQ(doc.Items()[0]->GetItemNumber(), 0xFFFFFFFFu);
    CKivelonCntrItem* one = doc.AddItem();
    // Takes the number a simple restart after the wrap would choose, so GetNewItemNumber has to
    // look past both 0 and 1 for a free one.
    one->SetItemNumber(1);
    const DWORD next = doc.GetNewItemNumber();
    EXPECT_NE(next, 0u);
    EXPECT_FALSE(doc.IsItemNumberUsed(next, nullptr));
}

TEST_F(DocumentFile, PlainStreamFileIsReadAsItsContents)
{
    StreamBuilder s;
    // An older signature, with a record of RECORD_SIZE_V2 followed by two strings. The bytes go to
    // disk as they are, with no compound file around them.
    s.Sig("KVNFILE2").Word(1).Dword(4).Record(TextRecord(RECT{1, 2, 3, 4}, 4, 0), RECORD_SIZE_V2).Str("x").Str("Regular");
    QString path = dir + "/plain.kvn";
    WriteFile(path, s.bytes);
    ASSERT_TRUE(doc.OnOpenDocument(path).Ok());
    EXPECT_EQ(doc.GetCanvas()->GetPageCount(), 4u);
    EXPECT_EQ(doc.GetCanvas()->GetObjectCount(), 1);
}

TEST_F(DocumentFile, UnknownSignatureIsRefusedAndLeavesAnUntitledDocument)
{
    QString path = dir + "/other.kvn";
    // Begins with neither the compound file signature nor a KVNFILE one, so it fits neither kind
    // of file the document opens.
    WriteFile(path, {'H', 'E', 'L', 'L', 'O', 0, 0, 0, 0, 0, 0, 0});
    MessageBoxRecorder boxes;
    Status r = doc.OnOpenDocument(path);
    EXPECT_EQ(r.GetCode(), Status::unknownSignature);
    EXPECT_EQ(r.Message(), QString::fromUtf8("きべろんのファイル形式ではありません"));
    // The document layer reports; it shows nothing itself.
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_EQ(doc.GetCanvas()->GetObjectCount(), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentFile, ForeignAndDamagedFilesAreRefusedAndLeaveANewDocument)
{
    // The cases fall into three groups: compound files that can be read but are not books, files
    // whose sector chains or structure are broken, and a path that does not exist. Each must give
    // its own code, so that the user is told the right reason.
    struct Case {
        const char* file;
        Status::Code code;
    } const cases[] = {
        {"cfb/apps/report.xls", Status::noContents},
        {"cfb/apps/olefile_test-ole-file.doc", Status::noContents},
        {"cfb/native/TestStream_v3_512.cfs", Status::noContents},
        {"cfb/nested/MultipleStorage.cfs", Status::noContents},
        {"cfb/bad/CyclicFAT.cfs", Status::damaged},
        {"cfb/bad/FatChainLoop_v3.cfs", Status::damaged},
        {"cfb/bad/corrupted-sector-chain.doc", Status::damaged},
        {"cfb/bad/_thumbs_bug_24.db", Status::damaged},
        {"no/such/file.kvn", Status::cannotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Refills the document on every round. Without it, from the second case on, the checks for
        // an empty canvas and item list would pass even if a failed open cleared nothing.
        Populate(doc);
        Status r = doc.OnOpenDocument(TestDataPath(c.file));
        EXPECT_EQ(r.GetCode(), c.code);
        EXPECT_TRUE(r.Message().contains(c.file));
        EXPECT_EQ(doc.GetCanvas()->GetObjectCount(), 0);
        EXPECT_TRUE(doc.Items().empty());
        EXPECT_TRUE(doc.GetPathName().isEmpty());
    }
}

TEST_F(DocumentFile, TruncatedDocumentFilesNeverCrashAndNeverHalfLoad)
{
    Populate(doc);
    QString path = dir + "/whole.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
    auto whole = ReadFile(path);
    // Cuts at 1, 62, 123 and so on. As 61 is odd, the cuts fall at changing offsets within the
    // 512-byte sectors rather than on their borders alone. The full length is left out, since that
    // file would open.
    for (std::size_t cut = 1; cut < whole.size(); cut += 61) {
        WriteFile(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
        // A new document for each cut, so that objects found afterwards can only have come from
        // the truncated file.
        CKivelonDoc d;
        MessageBoxRecorder boxes;
        Status r = d.OnOpenDocument(path);
        EXPECT_FALSE(r.Ok()) << cut;
        EXPECT_EQ(d.GetCanvas()->GetObjectCount(), 0) << cut;
    }
}

TEST_F(DocumentFile, FailedSavesLeaveTheOldFileAsItWas)
{
    QString path = dir + "/keep.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
    auto before = ReadFile(path);

    // Too many objects for the stream's count.
    for (std::size_t i = 0; i <= MAX_STREAM_OBJECTS; ++i) {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_LINE, RECT{});
        obj->SetPage(1);
        doc.GetCanvas()->AddObject(std::move(obj));
    }
    // Set explicitly, so the check after the failed save shows that the flag was kept: unsaved
    // work must still count as unsaved.
    doc.SetModifiedFlag();
    const QString kept = QString::fromUtf8("元のファイルは変更されていません。");
    const QString none = QString::fromUtf8("ファイルは作成されていません。");
    Status r = doc.OnSaveDocument(path);
    EXPECT_EQ(r.GetCode(), Status::tooManyObjects);
    EXPECT_TRUE(r.Message().contains("65535"));
    EXPECT_TRUE(r.Message().contains(path));
    EXPECT_TRUE(r.Message().endsWith(kept)) << r.Message().toStdString();
    EXPECT_TRUE(doc.IsModified());
    // Byte for byte the earlier file: the failure must not have truncated or partly overwritten
    // it.
    EXPECT_EQ(ReadFile(path), before);
    // A new file says no file was made; there is no original to speak of.
    r = doc.OnSaveDocument(dir + "/new.kvn");
    EXPECT_EQ(r.GetCode(), Status::tooManyObjects);
    EXPECT_TRUE(r.Message().endsWith(none)) << r.Message().toStdString();

    // A target that cannot be replaced, and a folder that does not exist.
    doc.OnNewDocument();
    // A folder with the name of the file to be saved, which a file cannot replace.
    QDir().mkpath(dir + "/folder.kvn");
    EXPECT_EQ(doc.OnSaveDocument(dir + "/folder.kvn").GetCode(), Status::cannotWrite);
    Status missing = doc.OnSaveDocument(dir + "/missing/x.kvn");
    EXPECT_EQ(missing.GetCode(), Status::cannotWrite);
    // The reason in the user's language.
    EXPECT_TRUE(missing.Message().contains(QString::fromUtf8("見つかりません"))) << missing.Message().toStdString();
    EXPECT_TRUE(missing.Message().endsWith(none)) << missing.Message().toStdString();
    // Hidden files are listed as well, so a temporary file left by any of the failed saves would
    // show up here. The folder made above is filtered out by QDir::Files.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.kvn"});
}

TEST_F(DocumentFile, BitmapsReadFromAFileShareItsBytesAndOutliveIt)
{
    // Pictures large enough to lie in the file's big sectors.
    const std::vector<std::vector<std::uint8_t>> pictures{PictureDib(100, 100, 1), PictureDib(120, 90, 2),
                                                          PictureDib(64, 64, 3)};
    // The smallest picture takes 40 + 192 * 64 = 12328 bytes, so the stream holding them is well
    // past the 4096-byte limit of the mini stream.
    AddPictures(*doc.GetCanvas(), pictures);
    const QString path = dir + "/pictures.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());

    CKivelonDoc read;
    ASSERT_TRUE(read.OnOpenDocument(path).Ok());
    CPageCanvas& canvas = *read.GetCanvas();
    std::vector<HDIB> blocks = Blocks(canvas);
    ASSERT_EQ(Bytes(blocks), pictures);
    // Views into the bytes read, in the order of the stream: a record and a
    // size lie between one picture and the next.
    EXPECT_EQ(blocks[1]->data(), blocks[0]->data() + blocks[0]->size() + RECORD_SIZE_V3 + 4);

    // Saved over the very file they were read from, and read again.
    ASSERT_TRUE(read.OnSaveDocument(path).Ok());
    CKivelonDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path).Ok());
    EXPECT_EQ(Bytes(Blocks(*again.GetCanvas())), pictures);

    // Undo brings deleted pictures back; a copy pastes into another document.
    canvas.DeleteSelected();
    EXPECT_TRUE(Blocks(canvas).empty());
    canvas.Undo();
    EXPECT_EQ(Bytes(Blocks(canvas)), pictures);
    CArchive copy;
    ASSERT_TRUE(canvas.Store(copy, SERIALIZE_CLIPBOARD).Ok());
    CKivelonDoc other;
    other.OnNewDocument();
    // Reads from what the first archive collected, so the pictures pass between the documents
    // through the clipboard format alone.
    CArchive paste(copy.Buffer());
    ASSERT_TRUE(other.GetCanvas()->Serialize(paste, SERIALIZE_CLIPBOARD).Ok());
    EXPECT_EQ(Bytes(Blocks(*other.GetCanvas())), pictures);

    // A block kept outlives the document it was read into.
    const HDIB kept = Blocks(canvas).back();
    read.OnNewDocument();
    again.OnNewDocument();
    EXPECT_EQ(std::vector<std::uint8_t>(kept->bytes().begin(), kept->bytes().end()), pictures.back());
}

TEST_F(DocumentFile, SavingWritesTheFileImageAsItIsMade)
{
    Populate(doc);
    // Adds a large picture and a tiny one, of 40 + 12 * 3 = 76 bytes, to the text and the item, so
    // the streamed save handles pieces of very different sizes.
    AddPictures(*doc.GetCanvas(), {PictureDib(200, 150, 4), PictureDib(3, 3, 5)});
    const QString path = dir + "/streamed.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(doc.BuildFileImage(&image).Ok());
    // OnSaveDocument and BuildFileImage must agree to the byte, so either can stand for the other.
    EXPECT_EQ(ReadFile(path), image);
    CStorageNode tree = ReadTree(path);
    std::vector<std::uint8_t> contents;
    ASSERT_TRUE(doc.StoreContents(&contents).Ok());
    ASSERT_NE(tree.Find("Contents"), nullptr);
    // The stream in the file must equal what StoreContents gives on its own, which ties together
    // the three ways of producing the contents.
    EXPECT_EQ(tree.Find("Contents")->data, contents);
}
