#include "render/page_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <vector>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/file_io.h"
#include "platform/font_face.h"
#include "platform/png_writer.h"
#include "render/page_jobs.h"
#include "render/page_output.h"
#include "render/page_renderer.h"
#include "render/pdf_join.h"

namespace {

// Printing draws at this resolution; the PDF keeps text and figures as vectors.
constexpr int kPdfResolution = 300;

int JobsOrDefault(int jobs) { return jobs > 0 ? jobs : DefaultJobs(); }

// Every thread that draws needs the face names mapped first; done on the
// calling thread, before any other starts.
void PrepareDrawing() { InstallFontSubstitutions(); }

QString PngPath(const QString& dir, UINT page)
{
    return QDir(dir).filePath(QStringLiteral("page-%1.png").arg(page, 3, 10, QLatin1Char('0')));
}

// What a worker keeps from one page to the next: the page's pixels and the
// encoder's buffers, so that no page takes fresh memory from the system.
struct PngWorker {
    QImage page;
    CRowEncoder encoder;
};

// One page: drawn, encoded in memory (the encoder cannot fail half-way into a
// file) and written atomically; the folder is synced once for all pages.
Status WritePngPage(const CPageCanvas& canvas, UINT page, const QString& path, const CRenderOptions& options,
                    PngWorker& worker)
{
    QImage& image = worker.page;
    if (image.isNull())
        image = QImage(kPageExtentWidth, kPageExtentHeight, QImage::Format_RGB32);
    if (image.isNull())
        return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
    image.fill(Qt::white);
    {
        QPainter painter;
        if (!painter.begin(&image))
            return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
        DrawPrintedPage(canvas, page, painter, options);
    }
    const std::span<const std::uint8_t> png = EncodePng(worker.encoder, image);
    if (png.empty())
        return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
    if (Status s = WriteFileAtomically(path, png, {.cleanFolder = false, .syncFolder = false}); !s.Ok())
        return Status(Status::cannotDraw, s.Detail(), s.Path());
    return {};
}

void SetUpPdfWriter(QPdfWriter& writer, const QString& title)
{
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Kivelon"));
    writer.setTitle(title);
}

// Part k of n: pages first + k, first + k + n, ... in a PDF of its own.
Status WritePdfPart(const CPageCanvas& canvas, UINT first, UINT last, std::size_t k, std::size_t n,
                    const CRenderOptions& options, const QString& title, QByteArray* out)
{
    QBuffer buffer(out);
    if (!buffer.open(QIODevice::WriteOnly))
        return Status(Status::cannotDraw);
    QPdfWriter writer(&buffer);
    SetUpPdfWriter(writer, title);
    QPainter painter;
    if (!painter.begin(&writer))
        return Status(Status::cannotDraw);
    for (std::uint64_t page = std::uint64_t(first) + k; page <= last; page += n) {
        if (page != std::uint64_t(first) + k && !writer.newPage())
            return Status(Status::cannotDraw);
        DrawPrintedPage(canvas, UINT(page), painter, options);
    }
    if (!painter.end())
        return Status(Status::cannotDraw);
    return {};
}

}  // namespace

CBatchDrawing::CBatchDrawing()
{
    static char name[] = "kivelon";
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    m_argv[0] = name;
    m_argv[1] = platform;
    m_argv[2] = offscreen;
    m_argv[3] = nullptr;
    if (!QCoreApplication::instance())
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
}

CBatchDrawing::~CBatchDrawing() = default;

bool CBatchDrawing::Ready() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

Status ExportPagesToPng(const CPageCanvas& canvas, const QString& dir, const CRenderOptions& options, int jobs)
{
    UINT first = 1, last = canvas.GetPageCount();
    bool empty = false;
    if (Status s = OutputRange(canvas, &first, &last, &empty); !s.Ok())
        return s;
    if (!QDir().mkpath(dir))
        return Status(Status::cannotDraw, QStringLiteral("フォルダを作れません。"), dir);
    if (empty)
        return {};
    PrepareDrawing();
    RemoveStaleTemporaryFiles(dir);
    const std::size_t pages = std::size_t(last) - first + 1;
    // One flag per page, each set by the one task that writes it.
    std::vector<char> written(pages, 0);
    std::vector<PngWorker> workers(JobThreads(pages, JobsOrDefault(jobs)));
    Status s = RunJobs(pages, int(workers.size()), [&](std::size_t worker, std::size_t i) {
        const UINT page = UINT(first + i);
        Status r = WritePngPage(canvas, page, PngPath(dir, page), options, workers[worker]);
        written[i] = r.Ok();
        return r;
    });
    workers.clear();
    if (s.Ok())
        if (Status synced = SyncFolder(dir); !synced.Ok())
            s = Status(Status::cannotDraw, synced.Detail(), synced.Path());
    if (!s.Ok()) {
        for (std::size_t i = 0; i < pages; ++i)
            if (written[i])
                QFile::remove(PngPath(dir, UINT(first + i)));
        s.For(dir);
    }
    return s;
}

Status ExportPagesToPdf(const CPageCanvas& canvas, const QString& path, const CRenderOptions& options, int jobs)
{
    if (QFileInfo(path).isDir())
        return Status(Status::cannotDraw, QStringLiteral("フォルダです。"), path);
    UINT first = 1, last = canvas.GetPageCount();
    bool empty = false;
    if (Status s = OutputRange(canvas, &first, &last, &empty); !s.Ok())
        return s;
    CAtomicFile file;
    if (Status s = file.Open(path); !s.Ok())
        return Status(Status::cannotDraw, s.Detail(), path);
    const QString title = QFileInfo(path).completeBaseName();
    const std::size_t pages = empty ? 0 : std::size_t(last) - first + 1;
    // Pages are dealt round to as many parts as there are jobs, so that each
    // part gets its share of heavy and light pages; each part embeds its own
    // font subsets, so there are no more parts than jobs.
    const std::size_t parts = std::min<std::size_t>(pages, std::size_t(JobsOrDefault(jobs)));
    Status status;
    if (parts <= 1) {
        QPdfWriter writer(&file);
        SetUpPdfWriter(writer, title);
        CPagedDeviceSink sink(&writer);
        status = OutputPages(canvas, first, last, options, sink);
    } else {
        PrepareDrawing();
        std::vector<QByteArray> data(parts);
        status = RunJobs(parts, int(parts), [&](std::size_t, std::size_t k) {
            return WritePdfPart(canvas, first, last, k, parts, options, title, &data[k]);
        });
        if (status.Ok())
            status = JoinPdfParts(data, pages, &file);
    }
    if (status.Ok() || status.GetCode() == Status::cannotWrite)
        status = file.Commit();
    if (status.GetCode() == Status::cannotWrite)
        return Status(Status::cannotDraw, status.Detail(), path);
    status.For(path);
    return status;
}
