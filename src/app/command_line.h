#pragma once
// kivelon's command line: what the editor should do at start, or the command
// that runs without a display and exits.

#include <QString>
#include <QStringList>

struct CCommandLineInfo {
    // The editor's start: an empty document, a file to open or print, or
    // nothing at all when started by automation.
    enum Action { fileNew, fileOpen, filePrint, fileNothing };
    // Commands that end the program before any window exists.
    enum class Batch { none, info, convert, exportPng, exportPdf, exportEpub, help, badArguments };

    Action action = fileNew;
    QString fileName;
    bool showSplash = true;

    Batch batch = Batch::none;
    QStringList operands;  // the batch command's, in the order given
    int jobs = 0;          // --jobs N of the export commands: pages drawn at once; 0: one per processor
    bool booklet = false;  // --booklet of --export-pdf: the pages as a booklet to fold
    QString title;         // --title of --export-epub; empty: the file's name
    QString error;         // for badArguments: what is wrong, in Japanese

    // Options may come in any order. Also takes the Windows words /p FILE,
    // -p FILE and -Embedding, /Automation ... in any case.
    static CCommandLineInfo Parse(const QStringList& args);
    // The usage text of --help, ending in a newline.
    static QString Usage();
};
