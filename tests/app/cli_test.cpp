/*
 * Runs the built program as a child process and judges it by its exit status, standard output and
 * standard error. Input books are either built as bytes with StreamBuilder, for old or damaged
 * files, or saved through CKivelonDoc. Most runs go through Kivelon(), which takes the display
 * away; tests that need a special output or limit start QProcess themselves. A converted book is
 * checked by reading it back. Status 0 is success, 1 a file of another format, and 2 wrong
 * arguments or a file that cannot be read or written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

#include "../document/stream_builder.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "support/test_env.h"
#include "support/test_fonts.h"

namespace {

struct CliRun {
    int status = -1;
    QByteArray out, err;
};

// Run where no display could be opened: batch commands must not need one.
CliRun Kivelon(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xcb is named outright because the test's own environment may choose a platform that needs no
    // display, such as offscreen, which would hide a command that opens one. With both display
    // variables gone, such a command fails to start.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(KivelonBinary(), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return CliRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The file is closed when f goes out of scope, so the bytes are written out before the path
// reaches the program.
QString Write(const QString& name, const std::vector<std::uint8_t>& bytes)
{
    QString path = TempDir() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

// Version 1 stream: a Japanese text box and a bitmap on page 2 of 2.
std::vector<std::uint8_t> VersionOne()
{
    auto dib = SmallDib();
    OBJECTRECORD bmp;
    bmp.m_nType = OBJTYPE_BITMAP;
    bmp.m_rect = RECT{0, 0, 2, 2};
    bmp.m_nPage = 2;
    bmp.m_bTransparent = 1;
    StreamBuilder s;
    OBJECTRECORD text = TextRecord(RECT{10, 20, 310, 120}, 1, 0);
    text.m_bSelected = 1;
    // The word is the number of objects, the double word the number of pages. Each record is
    // written at the length of version 1 and followed by its own data: a text by two strings, a
    // bitmap by its size and bytes.
    s.Sig("KVN FILE").Word(2).Dword(2);
    // The text is in CP932: 82 A0 and 82 A2 are あ and い, 88 EA is 一. The program has to give them
    // back as UTF-8.
    s.Record(text, RECORD_SIZE_V1).Str("\x82\xa0\x82\xa2\r\n\x88\xea").Str("Regular");
    s.Record(bmp, RECORD_SIZE_V1).Dword(std::uint32_t(dib.size())).Raw(dib.data(), dib.size());
    return s.bytes;
}

}  // namespace

TEST(Cli, InfoDescribesEveryObjectInFileOrder)
{
    CliRun r = Kivelon({"--info", Write("v1.kvn", VersionOne())});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonObject info = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(info["version"].toInt(), 1);
    EXPECT_EQ(info["pageCount"].toInt(), 2);
    QJsonArray objects = info["objects"].toArray();
    ASSERT_EQ(objects.size(), 2);
    QJsonObject text = objects[0].toObject();
    EXPECT_EQ(text["type"].toString(), "text");
    EXPECT_EQ(text["text"].toString(), QString::fromUtf8("あい\r\n一"));
    EXPECT_EQ(text["rect"].toArray(), (QJsonArray{10, 20, 310, 120}));
    EXPECT_TRUE(text["selected"].toBool());
    EXPECT_EQ(text["align"].toInt(), 0);
    EXPECT_EQ(text["font"].toObject()["face"].toString(), QString::fromUtf8("ＭＳ 明朝"));
    EXPECT_EQ(text["font"].toObject()["height"].toInt(), -16);
    EXPECT_EQ(text["color"].toInt(), 0x123456);
    QJsonObject bmp = objects[1].toObject();
    EXPECT_EQ(bmp["type"].toString(), "bitmap");
    EXPECT_EQ(bmp["page"].toInt(), 2);
    EXPECT_TRUE(bmp["transparent"].toBool());
    EXPECT_EQ(bmp["dib"].toObject()["bitCount"].toInt(), 8);
    EXPECT_EQ(bmp["dib"].toObject()["width"].toInt(), 2);
    // Japanese as UTF-8, not escaped.
    EXPECT_TRUE(r.out.contains("ＭＳ 明朝")) << r.out.toStdString();
}

// Texts with everything JSON escapes and everything it leaves as it is, a line
// drawing and a bitmap: the output is what QJsonDocument writes for the same
// values, byte for byte; an empty book too.
TEST(Cli, InfoIsLaidOutAsQtLaysOutJson)
{
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& c = *doc.GetCanvas();
    const QString texts[] = {QString::fromUtf8("引用\"符\\と\t\r\n改行\x01\x1f\x7f ①～ ｶﾅ"), QString()};
    for (int i = 0; i < 2; ++i) {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{10, 20 + i, 310, 120});
        // The result is dereferenced at once, so a text added here must hold only characters that
        // CP932 has.
        obj->SetText(*UnicodeToCp932(texts[i]));
        LOGFONT lf = TestLogFont("ＭＳ ゴシック", -20);
        obj->SetFont(&lf, "\"Bold\"", 0x123456);
        obj->SetPage(1);
        obj->SetZOrder(i);
        c.AddObject(std::move(obj));
    }
    auto line = std::make_unique<CPageObject>();
    line->SetTypeAndRect(OBJTYPE_LINE, RECT{-5, 0, 40, -30});
    line->SetLine(ID_LINE_ELLIPSE, ID_LINE_WIDTH3, ID_LINE_DASHED);
    line->SetPage(2);
    c.AddObject(std::move(line));
    auto bmp = std::make_unique<CPageObject>();
    bmp->SetTypeAndRect(OBJTYPE_BITMAP, RECT{0, 0, 2, 2});
    HDIB dib = MakeDibBlock(SmallDib());
    bmp->SetDib(dib, DWORD(dib->size()));
    bmp->SetPage(2);
    c.AddObject(std::move(bmp));
    c.SetPageCount(2);
    const QString book = TempDir() + "/escapes.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(book).Ok());
    CKivelonDoc empty;
    empty.OnNewDocument();
    const QString none = TempDir() + "/empty.kvn";
    ASSERT_TRUE(empty.OnSaveDocument(none).Ok());
    for (const QString& file : {book, none}) {
        CliRun r = Kivelon({"--info", file});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(r.out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        // Parsing the output and writing it again makes Qt's own layout the yardstick. QJsonObject
        // keeps its keys sorted, so the program has to print them in that order as well, with the
        // same indents and escapes.
        EXPECT_EQ(r.out, parsed.toJson(QJsonDocument::Indented));
    }
    // The comparison above has the program's output on both sides, so a wrong but well formed text
    // would pass it; here the text is held against what was saved.
    EXPECT_EQ(QJsonDocument::fromJson(Kivelon({"--info", book}).out)["objects"][0]["text"].toString(),
              QString::fromUtf8("引用\"符\\と\t\r\n改行\x01\x1f\x7f ①～ ｶﾅ"));
}

TEST(Cli, InfoThatCannotBeWrittenFails)
{
    QProcess p;
    // Writes to /dev/full fail for lack of space, so the program has to notice the error on its
    // output before it exits.
    p.setStandardOutputFile("/dev/full");
    p.start(KivelonBinary(), {"--info", Write("v1.kvn", VersionOne())});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
}

TEST(Cli, OptionsInAnyOrder)
{
    QString file = Write("v1.kvn", VersionOne());
    CliRun plain = Kivelon({"--info", file});
    for (const QStringList& args : {QStringList{"--no-splash", "--info", file}, QStringList{file, "--info"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        CliRun r = Kivelon(args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, plain.out);
    }
    // Help wins over the other arguments: --info with no file is an error with status 2, but with
    // -h beside it the status is 0 and the usage goes to standard output.
    for (const QStringList& args : {QStringList{"--no-splash", file, "--help"}, QStringList{"--info", "-h"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        CliRun help = Kivelon(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith("使い方:")) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--export-pdf"));
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    }
}

TEST(Cli, WrongArgumentsExitWithTwoAndTheUsage)
{
    struct Case {
        QStringList args;
        const char* says;
    } const cases[] = {
        {{"--info"}, "--info には"},
        {{"--convert", "a.kvn", "b.kvn", "c.kvn"}, "--convert には"},
        {{"--no-splash", "--bogus"}, "--bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        CliRun r = Kivelon(c.args);
        EXPECT_EQ(r.status, 2);
        QString err = QString::fromUtf8(r.err);
        EXPECT_TRUE(err.startsWith("kivelon: ") && err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8("使い方:")));
        // The usage goes to standard error here, so a script that reads standard output gets
        // nothing it could take for a result.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(Cli, ConvertWritesVersionThree)
{
    QString in = Write("old.kvn", VersionOne());
    QString out = TempDir() + "/new.kvn";
    CliRun r = Kivelon({"--convert", in, out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    CliRun info = Kivelon({"--info", out});
    ASSERT_EQ(info.status, 0);
    QJsonObject j = QJsonDocument::fromJson(info.out).object();
    EXPECT_EQ(j["version"].toInt(), 3);
    EXPECT_EQ(j["objects"].toArray().size(), 2);
    EXPECT_EQ(j["objects"].toArray()[0].toObject()["text"], QString::fromUtf8("あい\r\n一"));
}

TEST(Cli, FailuresSayWhatIsWrongAndWriteNothing)
{
    auto good = VersionOne();
    // Status 1 stands for a file that is not a book, 2 for a book that cannot be read. other.kvn
    // differs from the signature KVNFILE3 in its first letter; cut.kvn starts as a proper version
    // 1 stream and breaks off after 40 bytes.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int status;
        const char* says;
    } const cases[] = {
        {"other.kvn", {'X', 'V', 'N', 'F', 'I', 'L', 'E', '3', 0, 0, 0}, 1, "きべろんのファイル形式ではありません"},
        {"cut.kvn", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), 2, "cut.kvn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString in = Write(c.name, c.bytes);
        QString out = TempDir() + "/never.kvn";
        CliRun r = Kivelon({"--convert", in, out});
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(Kivelon({"--info", in}).status, c.status);
    }
    CliRun missing = Kivelon({"--info", TempDir() + "/none.kvn"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.contains("none.kvn"));
    CliRun foreign = Kivelon({"--info", TestDataPath("cfb/apps/report.xls")});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_TRUE(foreign.err.contains("Contents"));
}

TEST(Cli, PipesDevicesAndHugeFilesExitWithTwoAtOnce)
{
    const QString dir = TempDir();
    const CUnreadableFiles unreadable(dir, ".kvn", kMaxDocumentFileSize);
    for (const auto& c : unreadable.Files()) {
        SCOPED_TRACE(c.path.toStdString());
        // Opening a pipe for reading blocks while it has no writer, so a program that simply
        // opened such a path would hang until the 60 seconds of Kivelon() ran out.
        for (const QStringList& args : {QStringList{"--info", c.path}, QStringList{"--convert", c.path, dir + "/out.kvn"}}) {
            const CliRun r = Kivelon(args);
            EXPECT_EQ(r.status, 2);
            const QString err = QString::fromUtf8(r.err);
            EXPECT_TRUE(err.contains(c.path) && err.contains(c.why)) << r.err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(dir + "/out.kvn"));
    }
}

TEST(Cli, AConvertThatRunsOutOfSpaceKeepsTheOldFile)
{
    // A book of 600 KB of pictures, written under a file size limit of 64 KB:
    // the write fails part of the way into the pictures.
    CKivelonDoc doc;
    doc.OnNewDocument();
    for (int i = 0; i < 3; ++i) {
        // 40 bytes of header and 200 x 1000 pixels of one byte; rows of 200 bytes need no padding
        // to a multiple of four.
        std::vector<std::uint8_t> dib(40 + 200 * 1000, std::uint8_t(i));
        std::copy_n(SmallDib().begin(), 40, dib.begin());
        // Offsets in the bitmap header: width at 4, height at 8, bits per pixel at 14, colours
        // used at 32. The other header fields are those of SmallDib().
        le::put32(&dib[4], 200);
        le::put32(&dib[8], 1000);
        le::put16(&dib[14], 8);
        le::put32(&dib[32], 0);
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{0, 0, 200, 100});
        obj->SetDib(MakeDibBlock(dib), DWORD(dib.size()));
        obj->SetPage(1);
        obj->SetZOrder(i);
        doc.GetCanvas()->AddObject(std::move(obj));
    }
    const QString dir = TempDir() + "/full";
    QDir().mkpath(dir);
    const QString in = dir + "/pictures.kvn";
    ASSERT_TRUE(doc.OnSaveDocument(in).Ok());
    // The target gets a folder of its own, so that the listing at the end shows what the convert
    // left behind and not its input.
    const QString kept = dir + "/kept";
    QDir().mkpath(kept);
    const QString target = kept + "/old.kvn";
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QProcess p;
    // Runs in the child between fork and exec; the ignored signal and the limit pass on to the
    // program, while the test's own process keeps its limits. By default SIGXFSZ would kill the
    // program at the limit; ignored, it lets the write fail with EFBIG, which the program can
    // report.
    p.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(KivelonBinary(), {"--convert", in, target});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8("ファイルが大きすぎます"))) << err.toStdString();
    // Hidden files are listed too, so a temporary file left by the failed write would show; the
    // content read below rules out a half written target.
    EXPECT_EQ(QDir(kept).entryList(QDir::Files | QDir::Hidden), QStringList{"old.kvn"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST(Cli, InfoAndConvertKeepTheColoursOfLineDrawings)
{
    auto line = [](int shape, COLORREF lineColor, COLORREF fillColor) {
        OBJECTRECORD rec;
        rec.m_nType = OBJTYPE_LINE;
        rec.m_rect = RECT{10, 10, 200, 100};
        rec.m_nPage = 1;
        rec.m_nLineShape = shape;
        rec.m_nLineWidth = ID_LINE_WIDTH2;
        rec.m_nLineStyle = ID_LINE_SOLID;
        // A line drawing has its line colour in m_crTextColor, so a change to how that field is
        // read or written affects drawings too.
        rec.m_crTextColor = lineColor;
        rec.m_crFillColor = fillColor;
        return rec;
    };
    StreamBuilder s;
    s.Sig("KVNFILE3").Word(2).Dword(1);
    // RGB() puts red in the lowest byte, so RGB(255, 0, 0) is 0x0000FF, the number --info has to
    // print; green is 0x00FF00.
    s.Record(line(ID_LINE_RECT_FILLED, RGB(255, 0, 0), RGB(0, 255, 0)));
    s.Record(line(ID_LINE_STRAIGHT, 0, 0));  // as every older file has it
    const QString in = Write("colours.kvn", s.bytes), out = TempDir() + "/colours-out.kvn";
    ASSERT_EQ(Kivelon({"--convert", in, out}).status, 0);
    // Both files get the same checks: the input shows that the colours are read, the output that
    // converting keeps them.
    for (const QString& file : {in, out}) {
        SCOPED_TRACE(file.toStdString());
        CliRun r = Kivelon({"--info", file});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QJsonArray objects = QJsonDocument::fromJson(r.out).object()["objects"].toArray();
        ASSERT_EQ(objects.size(), 2);
        EXPECT_EQ(objects[0].toObject()["lineColor"].toInt(), 0x0000FF);
        EXPECT_EQ(objects[0].toObject()["fillColor"].toInt(), 0x00FF00);
        EXPECT_EQ(objects[1].toObject()["lineColor"].toInt(), 0);
        EXPECT_EQ(objects[1].toObject()["fillColor"].toInt(), 0);
    }
    // The records themselves: the colours at 104 and 112.
    CKivelonDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(out).Ok());
    const OBJECTRECORD& rec = doc.GetCanvas()->GetObject(0)->Record();
    BYTE image[RECORD_SIZE_V3];
    // Turns the record of the converted book back into version 3 bytes, so that the places of the
    // colours in the record are checked and not only their values in the JSON.
    WriteRecord(rec, image);
    EXPECT_EQ(le::u32(image + 104), RGB(255, 0, 0));
    EXPECT_EQ(le::u32(image + 112), RGB(0, 255, 0));
}
