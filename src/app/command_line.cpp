/*
 * Turns the program's arguments into a filled CCommandLineInfo. Windows spellings are first
 * rewritten as double-dash options, then QCommandLineParser separates options from operands, and
 * Parse checks which of them may stand together. The first complaint ends the work and comes back
 * as badArguments with its text, so a caller has to look at batch before it trusts action.
 * Printing shares the command table for its operand count and its conflicts, but comes out as an
 * action of the editor.
 */
#include "app/command_line.h"

#include <QCommandLineParser>

namespace {

using Batch = CCommandLineInfo::Batch;

// More threads than this only cost memory: each draws a page of its own.
constexpr int kMaxJobs = 256;

// The commands, of which one at a time, and the operands each takes.
struct Command {
    const char* option;
    Batch batch;  // none: printing, which the editor does
    int operands;
    // Fills the gap in "--info には…を指定します", so it has to read as a noun phrase.
    const char* needs;
};
// Parse registers each row as an option without a value; the files arrive as operands. Row order
// is also the order in which a conflict is reported: "--print --info" complains about --info and
// --print.
constexpr Command kCommands[] = {
    {"info", Batch::info, 1, "ファイルを一つ"},
    {"convert", Batch::convert, 2, "入力と出力のファイル"},
    {"export-png", Batch::exportPng, 2, "フォルダとファイル"},
    {"export-pdf", Batch::exportPdf, 2, "出力とファイル"},
    {"export-epub", Batch::exportEpub, 2, "出力とファイル"},
    {"print", Batch::none, 1, "ファイルを一つ"},
};

// QCommandLineParser knows neither /p nor one-dash words such as -Embedding.
QStringList Normalised(const QStringList& args)
{
    // QCommandLineParser skips the first entry as the program's name. The arguments must therefore
    // come without one, or it would count as an operand.
    QStringList out{QStringLiteral("kivelon")};
    bool options = true;
    for (const QString& a : args) {
        // What follows "--" is copied as written, so a file named "-p" can still be opened with
        // "-- -p".
        if (a == QLatin1String("--"))
            options = false;
        // Whole words are compared: "/P" becomes --print, while "/print" stays as it is and ends
        // up as an operand.
        auto is = [&](const char* word) { return options && a.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
        if (is("/p") || is("-p"))
            out << QStringLiteral("--print");
        else if (is("/Embedding") || is("-Embedding"))
            out << QStringLiteral("--embedding");
        else if (is("/Automation") || is("-Automation"))
            out << QStringLiteral("--automation");
        else
            out << a;
    }
    return out;
}

CCommandLineInfo Bad(const QString& error)
{
    // Starts from a fresh record, so no option read before the complaint reaches the caller.
    CCommandLineInfo info;
    info.batch = Batch::badArguments;
    info.error = error;
    return info;
}

// The argument as written that holds an option the parser names: "-info" for
// its unknown "i", "--bogus=1" for "bogus".
QString Written(const QStringList& args, const QString& name)
{
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        // A word with one dash is read by the parser as a row of one-letter options, so there the
        // name is searched for inside the word. After two dashes the whole name must match, up to
        // any "=".
        if (a.startsWith(QLatin1String("--")) ? a.mid(2).section('=', 0, 0) == name
                                              : a.startsWith('-') && a.mid(1).contains(name))
            return a;
    }
    return name;
}

}  // namespace

// Checks run in a fixed order: help, the parser's errors, conflicting commands, the options of a
// command, then operands. With several mistakes the earliest check decides the message: "--jobs 4
// a b" complains about --jobs, not about two files.
CCommandLineInfo CCommandLineInfo::Parse(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption noSplash(QStringLiteral("no-splash"));
    const QCommandLineOption embedding(QStringLiteral("embedding"));
    const QCommandLineOption automation(QStringLiteral("automation"));
    // Naming a value is what makes --jobs and --title take one; the other options are plain flags.
    // Descriptions stay empty because Usage has its own text.
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    const QCommandLineOption booklet(QStringLiteral("booklet"));
    const QCommandLineOption title(QStringLiteral("title"), QString(), QStringLiteral("TITLE"));
    parser.addOptions({help, noSplash, embedding, automation, jobs, booklet, title});
    for (const Command& c : kCommands)
        parser.addOption(QCommandLineOption(QString::fromLatin1(c.option)));

    // The parser reads every argument even past an error, so --help wins anywhere.
    const QStringList normalised = Normalised(args);
    // Unlike process(), parse() neither prints nor exits; it reports failure and leaves the
    // message to the code below.
    const bool parsed = parser.parse(normalised);
    if (parser.isSet(help)) {
        CCommandLineInfo info;
        info.batch = Batch::help;
        return info;
    }
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return Bad(QStringLiteral("不明なオプションです: %1").arg(Written(normalised, unknown.front())));
        // The other complaints possible: a value given to an option that takes
        // none, and --jobs without its number.
        for (const QString& a : normalised.mid(1)) {
            if (a == QLatin1String("--"))
                break;
            if (a.startsWith(QLatin1String("--")) && a.contains('=') && !a.startsWith(QLatin1String("--jobs=")) &&
                !a.startsWith(QLatin1String("--title=")))
                return Bad(QStringLiteral("オプションに値は付けられません: %1").arg(a));
        }
        // A value can be missing only at the very end, because the parser takes whatever argument
        // follows: "--jobs --booklet" reads "--booklet" as the number, which the conversion
        // further down refuses.
        if (normalised.last() == QLatin1String("--jobs"))
            return Bad(QStringLiteral("--jobs には 1 から %1 までの数を指定します").arg(kMaxJobs));
        if (normalised.last() == QLatin1String("--title"))
            return Bad(QStringLiteral("--title には題名を指定します"));
        return Bad(QStringLiteral("コマンドラインが正しくありません: %1").arg(parser.errorText()));
    }

    const Command* command = nullptr;
    for (const Command& c : kCommands) {
        if (!parser.isSet(QString::fromLatin1(c.option)))
            continue;
        // The same command given twice is no conflict, as each row is tested once.
        if (command)
            return Bad(QStringLiteral("--%1 と --%2 は一緒に指定できません").arg(command->option, c.option));
        command = &c;
    }
    const bool automated = parser.isSet(embedding) || parser.isSet(automation);
    // Printing and automation both decide the action, and fileNothing would overwrite filePrint at
    // the end. The other commands return before that point, so they need no such check.
    if (automated && command && command->batch == Batch::none)
        return Bad(QStringLiteral("--print は -Embedding や -Automation と一緒に指定できません"));

    CCommandLineInfo info;
    if (parser.isSet(jobs)) {
        if (!command || (command->batch != Batch::exportPng && command->batch != Batch::exportPdf))
            return Bad(QStringLiteral("--jobs は --export-png か --export-pdf と一緒に指定します"));
        bool number = false;
        const QString value = parser.value(jobs);
        info.jobs = value.toInt(&number);
        // 0 is refused because in the record it means one thread per processor. "+4" would
        // convert, hence the extra test; a number too large for int fails the conversion.
        if (!number || info.jobs < 1 || info.jobs > kMaxJobs || value.startsWith('+'))
            return Bad(QStringLiteral("--jobs には 1 から %1 までの数を指定します: %2").arg(kMaxJobs).arg(value));
    }
    if (parser.isSet(booklet)) {
        if (!command || command->batch != Batch::exportPdf)
            return Bad(QStringLiteral("--booklet は --export-pdf と一緒に指定します"));
        info.booklet = true;
    }
    if (parser.isSet(title)) {
        if (!command || command->batch != Batch::exportEpub)
            return Bad(QStringLiteral("--title は --export-epub と一緒に指定します"));
        info.title = parser.value(title);
        // An empty title in the record stands for the file's name, so a blank one is refused here.
        // An accepted title keeps its outer spaces.
        if (info.title.trimmed().isEmpty())
            return Bad(QStringLiteral("--title には題名を指定します"));
    }
    const QStringList operands = parser.positionalArguments();
    if (command) {
        // The count must match exactly: --convert with one file or with three is refused.
        if (operands.size() != command->operands)
            return Bad(
                QStringLiteral("--%1 には%2を指定します").arg(command->option, QString::fromUtf8(command->needs)));
        // Batch commands leave here with action still at its default; only --print goes on to set
        // the editor's start.
        if (command->batch != Batch::none) {
            info.batch = command->batch;
            info.operands = operands;
            return info;
        }
        info.action = filePrint;
        info.fileName = operands.front();
    } else if (operands.size() > 1) {
        return Bad(QStringLiteral("開くファイルは一つだけ指定できます"));
    } else if (!operands.isEmpty()) {
        info.action = fileOpen;
        info.fileName = operands.front();
    }
    info.showSplash = !parser.isSet(noSplash);
    // Started by automation: no splash and no document of its own.
    if (automated) {
        // Must come after the operands are handled, since it overrides their choice: "-Embedding
        // a" ends with fileNothing, though fileName is still "a".
        info.showSplash = false;
        info.action = fileNothing;
    }
    return info;
}

// Written by hand, not generated by the parser, so a change to kCommands or to the options in
// Parse has to be repeated here.
QString CCommandLineInfo::Usage()
{
    return QStringLiteral(
        "使い方:\n"
        "  kivelon [ファイル]              エディタを起動する\n"
        "  kivelon --no-splash [ファイル]  起動画面と音なしでエディタを起動する\n"
        "  kivelon --print ファイル        既定のプリンタで印刷して終わる (/p ファイル も可)\n"
        "  kivelon --info ファイル         文書の内容を JSON で表示する\n"
        "  kivelon --convert 入力 出力     文書を最新の形式で保存し直す\n"
        "  kivelon --export-png フォルダ ファイル\n"
        "                                  各ページを page-001.png ... に書き出す\n"
        "  kivelon --export-pdf 出力 ファイル\n"
        "                                  全ページを A4 の PDF に書き出す\n"
        "    --booklet                     二つ折りの小冊子の順に A4 横の両面へ 2 ページずつ並べる\n"
        "  kivelon --export-epub 出力 ファイル\n"
        "                                  固定レイアウトの EPUB 3 電子書籍に書き出す\n"
        "    --title 題名                  電子書籍の題名 (既定: ファイル名)\n"
        "    --jobs N                      PNG と PDF の書き出しで同時に描くページの数 (既定: CPU の数)\n"
        "  kivelon --help                  この説明を表示する (-h も可)\n");
}
