// Embedded files as package objects: what we write other readers understand,
// what others write we read, and foreign objects survive untouched.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/ole_package.h"
#include "document/page_canvas.h"
#include "platform/compound_file.h"
#include "platform/cp932.h"
#include "platform/file_io.h"
#include "stream_builder.h"
#include "support/test_env.h"

namespace {

// The scripts import olefile, so that module must be installed for this interpreter. The absolute
// path keeps PATH from picking another one.
QString DebianPython() { return QStringLiteral("/usr/bin/python3"); }

// Gives back what the script prints; args begin at sys.argv[1] because the script itself is passed
// with -c. A timeout or a non-zero exit is recorded as a failure but does not stop the caller,
// which still gets whatever was printed.
QString RunPython(const QString& script, const QStringList& args)
{
    QProcess py;
    py.start(DebianPython(), QStringList{"-c", script} + args);
    EXPECT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return QString::fromUtf8(py.readAllStandardOutput());
}

// A document holding one item of the given storage, saved at path.
void SaveWithItem(const QString& path, const CStorageNode& storage)
{
    CKivelonDoc doc;
    doc.OnNewDocument();
    CKivelonCntrItem* item = doc.AddItem();
    // The scripts look for the storage "Embedding 1", so they rely on a new document handing out 1
    // as its first number.
    item->SetItemNumber(doc.GetNewItemNumber());
    item->SetStorage(storage);
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_OLE, RECT{10, 10, 210, 210});
    obj->SetPage(1);
    obj->SetItem(item);
    // The move leaves obj empty, so type, page and item must be set before it.
    doc.GetCanvas()->AddObject(std::move(obj));
    // ASSERT needs a function returning void and leaves only this helper. After a failed save the
    // calling test runs on and fails later, when it reads the file.
    ASSERT_TRUE(doc.OnSaveDocument(path).Ok());
}

// Every stream below "Embedding 1" with the SHA-1 of its bytes, as olefile reads them.
const char* const kListStreams =
    "import sys, olefile, hashlib\n"
    "o = olefile.OleFileIO(sys.argv[1])\n"
    "for e in sorted(o.listdir(streams=True, storages=False)):\n"
    "    if e[0] == 'Embedding 1':\n"
    "        print('/'.join(e).encode('unicode_escape').decode(), hashlib.sha1(o.openstream(e).read()).hexdigest())\n"
    "print(o.getclsid('Embedding 1'))\n";

}  // namespace

TEST(OlePackage, WhatWeWriteAnotherReaderUnderstands)
{
    // Names outside ASCII make the CP932 label and the Unicode names differ in their bytes, so
    // mixing up the two encodings shows.
    PackagedFile file{QString::fromUtf8("絵本の表紙.png"), QString::fromUtf8("/home/user/絵本の表紙.png"),
                      {0x89, 'P', 'N', 'G', 1, 2, 3}};
    const QString path = TempDir() + "/package.kvn";
    SaveWithItem(path, MakePackageStorage(file));
    // Walks the native stream by hand: a 4-byte size that does not count itself, a 2-byte word,
    // the zero-terminated label and source path, 4 bytes skipped, a temporary path preceded by its
    // length, then the data preceded by its length. Stream names start with control characters,
    // which unicode_escape turns into visible text such as \x01.
    const QString out = RunPython(
        "import sys, olefile, struct\n"
        "o = olefile.OleFileIO(sys.argv[1])\n"
        "print(o.getclsid('Embedding 1'))\n"
        "print(sorted('/'.join(e).encode('unicode_escape').decode() for e in o.listdir() if e[0] == 'Embedding 1'))\n"
        "d = o.openstream(['Embedding 1', '\\x01Ole10Native']).read()\n"
        "size, = struct.unpack('<I', d[:4]); assert size == len(d) - 4, (size, len(d))\n"
        "label, rest = d[6:].split(b'\\0', 1)\n"
        "print(label.decode('cp932'))\n"
        "src, rest = rest.split(b'\\0', 1)\n"
        "rest = rest[4:]\n"
        "tn, = struct.unpack('<I', rest[:4]); rest = rest[4 + tn:]\n"
        "n, = struct.unpack('<I', rest[:4]); print(list(rest[4:4 + n]))\n",
        {path});
    // Each print ends in a newline, which would leave an empty last part. Skipping empty parts
    // also means that an empty label would give three lines and fail the count below.
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << out.toStdString();
    EXPECT_EQ(lines[0], "0003000C-0000-0000-C000-000000000046");
    // The closing quote after \x01Ole matters: without it the name \x01Ole10Native would satisfy
    // the check too.
    EXPECT_TRUE(lines[1].contains("\\x01Ole10Native") && lines[1].contains("\\x01Ole'") &&
                lines[1].contains("\\x03ObjInfo"))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString::fromUtf8("絵本の表紙.png"));
    EXPECT_EQ(lines[3], "[137, 80, 78, 71, 1, 2, 3]");
    // And back through our own reader, with the Unicode names.
    CKivelonDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path).Ok());
    ASSERT_EQ(doc.Items().size(), 1u);
    std::optional<PackagedFile> back = ReadPackage(doc.Items()[0]->Storage());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->label, file.label);
    // The script steps over the source path without printing it, so this is the check that covers
    // it here.
    EXPECT_EQ(back->sourcePath, file.sourcePath);
    EXPECT_EQ(back->data, file.data);
}

TEST(OlePackage, APackageOfTheDocumentedLayoutReads)
{
    // As another program writes it: CP932 names, no Unicode part.
    StreamBuilder native;
    const std::string label = *UnicodeToCp932(QString::fromUtf8("メモ.txt"));
    // Both paths are 11 characters and a NUL, hence the 12; the length before the temporary path
    // counts that NUL. The label is 8 bytes in CP932, two for each katakana and four for ".txt".
    native.Word(2).Raw(label.data(), label.size()).Raw("\0", 1).Raw("C:\\memo.txt\0", 12).Word(0).Word(3);
    native.Dword(12).Raw("C:\\TEMP\\m.t\0", 12).Dword(5).Raw("hello", 5);
    StreamBuilder stream;
    // The leading size leaves itself out: the native part is 52 bytes, so the stream is 56 long
    // and starts with 52.
    stream.Dword(std::uint32_t(native.bytes.size())).Raw(native.bytes.data(), native.bytes.size());
    CStorageNode storage;
    storage.isStorage = true;
    storage.children.push_back(CStorageNode{"\x01Ole10Native", false, stream.bytes, {}, {}});
    std::optional<PackagedFile> file = ReadPackage(storage);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->label, QString::fromUtf8("メモ.txt"));
    EXPECT_EQ(file->sourcePath, "C:\\memo.txt");
    EXPECT_EQ(file->data, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // A stream cut anywhere is no package, never a crash.
    for (std::size_t cut = 0; cut < stream.bytes.size(); ++cut) {
        // Each round copies afresh from the whole stream, so cuts do not add up. They run from an
        // empty stream to one lacking just its last byte, where the size still says 52 but 51
        // bytes follow.
        storage.children[0].data.assign(stream.bytes.begin(), stream.bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(ReadPackage(storage)) << cut;
    }
    // Other objects are no package.
    EXPECT_FALSE(ReadPackage(CStorageNode{}));
}

// A label comes from the document, so it may hold a path. Only the part after the last slash or
// backslash is kept, on every platform, and a leading dot survives. Where that part is empty or
// "..", the name becomes "object".
TEST(OlePackage, NamesNeverChooseWhereAFileIsWritten)
{
    struct Case {
        const char* label;
        const char* name;
    };
    for (const Case& c : {Case{"picture.png", "picture.png"}, Case{"../../.bashrc", ".bashrc"},
                          Case{"/etc/passwd", "passwd"}, Case{"C:\\Windows\\evil.exe", "evil.exe"},
                          Case{"..", "object"}, Case{"", "object"}, Case{"dir/", "object"}})
        EXPECT_EQ(SafeFileName(QString::fromUtf8(c.label)), QString::fromUtf8(c.name)) << c.label;
}

TEST(OlePackage, LongNamesAreCutToFitAFolderKeepingTheirExtension)
{
    const QString kanji(100, QChar(0x7D75));                                  // 絵, 3 bytes each
    const QString emoji = QString::fromUtf8("\xF0\x9F\x90\xB1").repeated(60);  // 4 bytes, two units each
    struct Case {
        QString label;
        QString name;
    };
    // The limit is 200 bytes of UTF-8, and ".png" leaves 196 for the stem. That holds 65 kanji of
    // 3 bytes (195), the odd byte staying unused, since a character is never split. It holds 49
    // emoji of 4 bytes, which are 98 UTF-16 units for left(). In the last case the leading dot
    // starts no extension, so the name is simply cut.
    const Case cases[] = {
        {QString(196, 'a') + ".png", QString(196, 'a') + ".png"},  // 200 bytes: as it is
        {QString(300, 'a') + ".png", QString(196, 'a') + ".png"},
        {kanji + ".png", kanji.left(65) + ".png"},
        {emoji + ".txt", emoji.left(2 * 49) + ".txt"},
        {"dir/" + QString(250, 'b') + "." + QString(40, 'x'), QString(200, 'b')},  // an extension too long to keep
        {"." + QString(300, 'c'), "." + QString(199, 'c')},
    };
    for (const Case& c : cases) {
        const QString name = SafeFileName(c.label);
        EXPECT_EQ(name, c.name) << c.label.toStdString();
        // Measured in UTF-8 because Linux limits file names in bytes, not in characters.
        EXPECT_LE(name.toUtf8().size(), 200);
    }
}

TEST(OlePackage, ForeignObjectsSurviveARoundTripByteForByte)
{
    // A storage of another program's document stands in for its embedded object.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(TestDataPath("cfb/apps/olefile_test-ole-file.doc"), kMaxDocumentFileSize, &bytes).Ok());
    CStorageNode foreign;
    ASSERT_TRUE(ReadCompoundFile(bytes, &foreign).Ok());
    // The bytes are in stored order, the first field low byte first, so this reads
    // 00020906-0000-0000-C000-000000000046. The listing prints the id last, so losing it on the
    // second save shows up in the comparison.
    foreign.clsid = {0x06, 0x09, 0x02, 0x00, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const QString first = TempDir() + "/first.kvn", second = TempDir() + "/second.kvn";
    SaveWithItem(first, foreign);
    CKivelonDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(first).Ok());
    EXPECT_FALSE(ReadPackage(doc.Items()[0]->Storage()));
    ASSERT_TRUE(doc.OnSaveDocument(second).Ok());
    const QString a = RunPython(kListStreams, {first}), b = RunPython(kListStreams, {second});
    // Guards the comparison below, which two empty listings would pass. One line is the class id,
    // so more than three lines means at least three streams.
    EXPECT_GT(a.count('\n'), 3) << a.toStdString();
    EXPECT_EQ(a, b);
}
