#pragma once
// Every page of a document written to PNG images or a PDF file, as printing
// draws them, without a display.

#include <QGuiApplication>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

#include "platform/file_io.h"
#include "platform/status.h"

class CExportProgress;
class CPageCanvas;
struct CRenderOptions;

// Lets batch commands draw text without a display: makes an offscreen
// application for its lifetime when the process has none.
class CBatchDrawing {
public:
    CBatchDrawing();
    ~CBatchDrawing();
    CBatchDrawing(const CBatchDrawing&) = delete;
    CBatchDrawing& operator=(const CBatchDrawing&) = delete;
    // False when the process has an application that cannot draw text.
    bool Ready() const;

private:
    int m_argc = 3;
    char* m_argv[4];
    std::unique_ptr<QGuiApplication> m_app;
};

// Both draw `jobs` pages at once (0: one per processor); the files are the same
// for any number of jobs, but for the parts of a PDF (see below). A progress,
// if given, counts the pages drawn; cancelled, it stops them as a failure does.
// `bitmaps`, if given, is the file that the bitmaps' bytes lie in, told when
// each is done with (CFileBytes::Release): a mapped book leaves memory as it goes.

// page-001.png, page-002.png ... in dir (made if missing), each 860 × 1160 pixels
// on white. After a failure the pages written by this call are gone again.
Status ExportPagesToPng(const CPageCanvas& canvas, const QString& dir, const CRenderOptions& options, int jobs = 0,
                        CExportProgress* progress = nullptr, const CFileBytes* bitmaps = nullptr);

// One A4 page for each page of the document; after a failure no file is left
// and an older file of the name stays as it was. The pages are drawn in parts
// side by side while the other jobs compress the pictures, and the parts are
// joined: the pages look the same, each part carries its own subsets of the
// fonts, and each picture is stored once, the same for any number of jobs.
Status ExportPagesToPdf(const CPageCanvas& canvas, const QString& path, const CRenderOptions& options, int jobs = 0,
                        CExportProgress* progress = nullptr, const CFileBytes* bitmaps = nullptr);

// An export's file, written by write() through a temporary file beside it:
// after a failure no file is left, and an older file of the name stays as it was.
Status WriteExportFile(const QString& path, const std::function<Status(CAtomicFile& file)>& write);
