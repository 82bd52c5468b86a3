/*
 * Feeds argument lists to CCommandLineInfo::Parse and checks the record it returns, without
 * starting the editor or touching a file. An accepted list sets either an editor action with its
 * file name, or a batch command with its operands; a refused one sets Batch::badArguments and a
 * Japanese message in error. Each test is a table with one argument list per row, and the loop
 * below it parses the row afresh, so rows don't depend on each other. To cover a new option, add
 * rows for its accepted forms, its refused forms and its place among other words.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

using Batch = CCommandLineInfo::Batch;
using Info = CCommandLineInfo;

// Names the row in a failure message. The words are joined by spaces, so a word that itself
// contains a space can't be told apart there.
std::string Joined(const QStringList& args) { return args.join(' ').toStdString(); }

}  // namespace

TEST(CommandLine, EditorStarts)
{
    // An editor start has Batch::none and is described by the other three fields. fileName is
    // empty unless a file is opened or printed. Option words may stand before or after the file,
    // /p and -P count as --print, and the two automation words match in either case; they also
    // turn the splash off without --no-splash.
    struct Case {
        QStringList args;
        Info::Action action;
        const char* fileName;
        bool splash;
    } const cases[] = {
        {{}, Info::fileNew, "", true},
        {{"book.kvn"}, Info::fileOpen, "book.kvn", true},
        {{"book.kvn", "--no-splash"}, Info::fileOpen, "book.kvn", false},
        {{"--no-splash"}, Info::fileNew, "", false},
        {{"--print", "book.kvn"}, Info::filePrint, "book.kvn", true},
        {{"/p", "book.kvn"}, Info::filePrint, "book.kvn", true},
        {{"book.kvn", "-P"}, Info::filePrint, "book.kvn", true},
        {{"--no-splash", "/P", "book.kvn"}, Info::filePrint, "book.kvn", false},
        {{"-Embedding"}, Info::fileNothing, "", false},
        {{"/embedding"}, Info::fileNothing, "", false},
        {{"-AUTOMATION"}, Info::fileNothing, "", false},
        {{"/Automation"}, Info::fileNothing, "", false},
        // After -- every word is a file, even one spelt as an option.
        {{"--", "-Embedding"}, Info::fileOpen, "-Embedding", true},
        {{"--no-splash", "--", "/p"}, Info::fileOpen, "/p", false},
        // Absolute paths are not Windows switches.
        {{"/tmp/book.kvn"}, Info::fileOpen, "/tmp/book.kvn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Info info = Info::Parse(c.args);
        // Checked first and with the parser's message, since a refused row would otherwise show up
        // just as a wrong action.
        EXPECT_EQ(info.batch, Batch::none) << info.error.toStdString();
        EXPECT_EQ(info.action, c.action);
        EXPECT_EQ(info.fileName, QString::fromUtf8(c.fileName));
        EXPECT_EQ(info.showSplash, c.splash);
    }
}

TEST(CommandLine, BatchCommandsAndHelpInAnyOrder)
{
    // Operands keep the order in which they were given, with the option words taken out: "a.kvn
    // --info --no-splash" leaves a.kvn alone. The order matters to the export commands, where the
    // output comes first and the document second. Help drops the operands, so "--no-splash
    // book.kvn --help" leaves an empty list.
    struct Case {
        QStringList args;
        Batch batch;
        QStringList operands;
    } const cases[] = {
        {{"--info", "a.kvn"}, Batch::info, {"a.kvn"}},
        {{"--no-splash", "--info", "a.kvn"}, Batch::info, {"a.kvn"}},
        {{"a.kvn", "--info", "--no-splash"}, Batch::info, {"a.kvn"}},
        {{"--convert", "in.kvn", "out.kvn"}, Batch::convert, {"in.kvn", "out.kvn"}},
        {{"--export-png", "dir", "a.kvn"}, Batch::exportPng, {"dir", "a.kvn"}},
        {{"--export-pdf", "out.pdf", "a.kvn"}, Batch::exportPdf, {"out.pdf", "a.kvn"}},
        {{"--export-epub", "out.epub", "a.kvn"}, Batch::exportEpub, {"out.epub", "a.kvn"}},
        {{"--info", "--", "--a.kvn"}, Batch::info, {"--a.kvn"}},
        {{"--help"}, Batch::help, {}},
        {{"-h"}, Batch::help, {}},
        {{"--no-splash", "book.kvn", "--help"}, Batch::help, {}},
        // --help wins over arguments that are wrong.
        {{"--info", "--help"}, Batch::help, {}},
        {{"--bogus", "-h"}, Batch::help, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Info info = Info::Parse(c.args);
        EXPECT_EQ(info.batch, c.batch) << info.error.toStdString();
        EXPECT_EQ(info.operands, c.operands);
    }
}

TEST(CommandLine, WrongArgumentsSayWhatIsWrong)
{
    // Here says is a part of the message, enough to tell which rule refused the row. A wrong
    // number of operands is reported under the command's long name, so /p without a file complains
    // about --print. Unknown options and values that aren't wanted are quoted back as typed.
    struct Case {
        QStringList args;
        const char* says;
    } const cases[] = {
        {{"--info"}, "--info には"},
        {{"--info", "a.kvn", "b.kvn"}, "--info には"},
        {{"--convert", "in.kvn"}, "--convert には"},
        {{"--export-png", "dir"}, "--export-png には"},
        {{"--export-pdf", "out.pdf", "a.kvn", "b.kvn"}, "--export-pdf には"},
        {{"--print"}, "--print には"},
        {{"/p"}, "--print には"},
        {{"a.kvn", "b.kvn"}, "一つだけ"},
        {{"--bogus"}, "不明なオプションです: --bogus"},
        {{"-x", "a.kvn"}, "不明なオプションです: -x"},
        {{"-info", "a.kvn"}, "不明なオプションです: -info"},
        {{"--info", "a.kvn", "--convert", "b.kvn", "c.kvn"}, "--info と --convert は一緒に"},
        {{"--print", "a.kvn", "-Embedding"}, "一緒に"},
        {{"--no-splash=yes"}, "値は付けられません: --no-splash=yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Info info = Info::Parse(c.args);
        EXPECT_EQ(info.batch, Batch::badArguments);
        EXPECT_TRUE(info.error.contains(QString::fromUtf8(c.says))) << info.error.toStdString();
    }
}

TEST(CommandLine, ExportOptionsGoWithTheirCommands)
{
    // A row with says null must be accepted with the given jobs, booklet and title; otherwise it
    // must be refused with that text. A jobs value of 0 stands for no --jobs at all, which is why
    // "--jobs 0" can be refused: the range is 1 to 256, tried at 1, 256, 0 and 257. A title of one
    // space is refused like a missing one.
    struct Case {
        QStringList args;
        int jobs;  // with `says` null
        bool booklet;
        const char* title;
        const char* says;  // refused with this
    } const cases[] = {
        {{"--export-png", "dir", "a.kvn"}, 0, false, "", nullptr},
        {{"--export-png", "dir", "a.kvn", "--jobs", "3"}, 3, false, "", nullptr},
        {{"--jobs", "1", "--export-pdf", "out.pdf", "a.kvn"}, 1, false, "", nullptr},
        {{"--export-pdf", "--jobs=16", "out.pdf", "a.kvn"}, 16, false, "", nullptr},
        {{"--export-pdf", "out.pdf", "a.kvn", "--jobs", "256"}, 256, false, "", nullptr},
        {{"--export-png", "dir", "a.kvn", "--jobs", "0"}, 0, false, "", "--jobs には 1 から 256 までの数を指定します: 0"},
        {{"--export-png", "dir", "a.kvn", "--jobs", "257"}, 0, false, "", "--jobs には 1 から 256 までの数を指定します: 257"},
        {{"--export-png", "dir", "a.kvn", "--jobs", "-2"}, 0, false, "", "--jobs には 1 から 256 までの数を指定します"},
        {{"--export-png", "dir", "a.kvn", "--jobs", "two"}, 0, false, "", "--jobs には 1 から 256 までの数を指定します: two"},
        {{"--export-png", "dir", "a.kvn", "--jobs"}, 0, false, "", "--jobs には 1 から 256 までの数を指定します"},
        {{"--convert", "in.kvn", "out.kvn", "--jobs", "2"}, 0, false, "", "--jobs は --export-png か --export-pdf と一緒に"},
        {{"book.kvn", "--jobs", "2"}, 0, false, "", "--jobs は --export-png か --export-pdf と一緒に"},
        {{"--export-epub", "out.epub", "a.kvn", "--jobs", "2"}, 0, false, "", "--jobs は --export-png か --export-pdf"},
        {{"--export-pdf", "out.pdf", "a.kvn", "--booklet"}, 0, true, "", nullptr},
        {{"--booklet", "--export-pdf", "out.pdf", "a.kvn", "--jobs", "2"}, 2, true, "", nullptr},
        {{"--export-epub", "out.epub", "a.kvn"}, 0, false, "", nullptr},
        {{"--export-epub", "out.epub", "a.kvn", "--title", "昔話 & ももたろう"}, 0, false, "昔話 & ももたろう", nullptr},
        {{"--title=題", "--export-epub", "out.epub", "a.kvn"}, 0, false, "題", nullptr},
        {{"--export-png", "dir", "a.kvn", "--booklet"}, 0, false, "", "--booklet は --export-pdf と一緒に"},
        {{"--export-epub", "out.epub", "a.kvn", "--booklet"}, 0, false, "", "--booklet は --export-pdf と一緒に"},
        {{"--export-pdf", "out.pdf", "a.kvn", "--title", "x"}, 0, false, "", "--title は --export-epub と一緒に"},
        {{"--export-epub", "out.epub", "a.kvn", "--title"}, 0, false, "", "--title には題名を指定します"},
        {{"--export-epub", "out.epub", "a.kvn", "--title", " "}, 0, false, "", "--title には題名を指定します"},
        {{"--export-epub", "out.epub"}, 0, false, "", "--export-epub には"},
        {{"--export-pdf", "out.pdf", "a.kvn", "--booklet=yes"}, 0, false, "", "値は付けられません: --booklet=yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Info info = Info::Parse(c.args);
        // The values of a refused row are not compared; its zeros and empty titles are fillers.
        if (c.says) {
            EXPECT_EQ(info.batch, Batch::badArguments);
            EXPECT_TRUE(info.error.contains(QString::fromUtf8(c.says))) << info.error.toStdString();
        } else {
            EXPECT_NE(info.batch, Batch::badArguments) << info.error.toStdString();
            EXPECT_EQ(info.jobs, c.jobs);
            EXPECT_EQ(info.booklet, c.booklet);
            EXPECT_EQ(info.title, QString::fromUtf8(c.title));
            // Shows that an option's value is not left among the operands: "--export-png dir a.kvn
            // --jobs 3" must leave dir and a.kvn, not three words. The accepted rows are exports,
            // which take exactly two.
            EXPECT_EQ(info.operands.size(), 2);
        }
    }
}
