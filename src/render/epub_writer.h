#pragma once
// A whole book as an EPUB 3 e-book with a fixed layout: one page of the
// viewport of the page area for each book page, in order; page 1 is also the
// cover image. See epub_page.h for what a page holds.

#include <QDateTime>
#include <QString>

#include "platform/status.h"

class CExportProgress;
class CPageCanvas;
struct CRenderOptions;

struct CEpubOptions {
    QString title;        // the book's title in the metadata
    QDateTime modified;   // its modification date (UTC); invalid: now
    QString identifier;   // a URN; empty: one made from the title and date
};

// After a failure or a cancel no file is left, and an older file of the name
// stays as it was.
Status ExportBookToEpub(const CPageCanvas& canvas, const QString& path, const CRenderOptions& render,
                        const CEpubOptions& options, CExportProgress* progress = nullptr);
