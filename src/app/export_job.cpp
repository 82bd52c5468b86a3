/*
 * Runs one export on a worker thread and reports back through calls queued to the thread the job
 * lives on. The constructor copies the book, prepares fonts and progress and then starts the
 * worker, which draws from the copy alone. The destructor cancels and joins, so the worker cannot
 * outlive the members it uses.
 */
#include "app/export_job.h"

#include "document/book_snapshot.h"
#include "document/page_canvas.h"
#include "platform/font_face.h"
#include "render/booklet.h"
#include "render/page_export.h"
#include "render/page_renderer.h"

CExportJob::CExportJob(ExportKind kind, const CKivelonDoc& doc, const QString& target, const CEpubOptions& epub,
                       std::function<void(const CExportProgress&)> afterStep, QObject* parent)
    : QObject(parent), m_kind(kind), m_strTarget(target), m_epub(epub),
      m_pSnapshot(std::make_unique<CBookSnapshot>(doc))
{
    // Face names are mapped on this thread, before the export's threads draw.
    InstallFontSubstitutions();
    m_progress.SetListener([this, afterStep = std::move(afterStep)](std::size_t done, std::size_t total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { emit progressed(done, total); }, Qt::QueuedConnection);
        if (afterStep)
            afterStep(m_progress);
    });
    // Started last, once the snapshot, the font names and the listener that Run needs are in
    // place.
    m_thread = std::thread([this] { Run(); });
}

CExportJob::~CExportJob()
{
    m_progress.Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void CExportJob::Run()
{
    const CPageCanvas& canvas = m_pSnapshot->Canvas();
    const CRenderOptions options = CRenderOptions::ForPrint(canvas.DisplayOptions());
    Status s;
    switch (m_kind) {
    case ExportKind::pdf:
        s = ExportPagesToPdf(canvas, m_strTarget, options, 0, &m_progress);
        break;
    case ExportKind::png:
        s = ExportPagesToPng(canvas, m_strTarget, options, 0, &m_progress);
        break;
    case ExportKind::epub:
        s = ExportBookToEpub(canvas, m_strTarget, options, m_epub, &m_progress);
        break;
    case ExportKind::booklet:
        s = ExportBookletToPdf(canvas, m_strTarget, options, &m_progress);
        break;
    }
    // A cancel that comes after the export has succeeded does not count: the status is Ok, so this
    // is false.
    const bool cancelled = m_progress.Cancelled() && !s.Ok();
    QMetaObject::invokeMethod(
        this,
        [this, s, cancelled] {
            // Joined before the signal goes out, so Running() is already false for its receivers.
            if (m_thread.joinable())
                m_thread.join();
            emit finished(s, cancelled);
        },
        Qt::QueuedConnection);
}
