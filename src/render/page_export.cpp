#include "render/page_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <functional>
#include <vector>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/file_io.h"
#include "platform/font_face.h"
#include "platform/png_writer.h"
#include "render/export_progress.h"
#include "render/item_presentation.h"
#include "render/page_jobs.h"
#include "render/page_output.h"
#include "render/page_renderer.h"
#include "render/pdf_join.h"

namespace {

// Printing draws at this resolution; the PDF keeps text and figures as vectors.
constexpr int kPdfResolution = 300;

int JobsOrDefault(int jobs) { return jobs > 0 ? jobs : DefaultJobs(); }

// Every thread that draws needs the face names mapped and the icon themes
// found first; done on the calling thread, before any other starts.
void PrepareDrawing()
{
    InstallFontSubstitutions();
    PrepareItemPresentations();
}

QString PngPath(const QString& dir, UINT page)
{
    return QDir(dir).filePath(QStringLiteral("page-%1.png").arg(page, 3, 10, QLatin1Char('0')));
}

// One page: drawn, encoded in memory (the encoder cannot fail half-way into a
// file) and written atomically.
Status WritePngPage(const CPageCanvas& canvas, UINT page, const QString& path, const CRenderOptions& options)
{
    QImage image(kPageExtentWidth, kPageExtentHeight, QImage::Format_RGB32);
    if (image.isNull())
        return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
    image.fill(Qt::white);
    {
        QPainter painter;
        if (!painter.begin(&image))
            return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
        DrawPrintedPage(canvas, page, painter, options);
    }
    const QByteArray png = EncodePng(image);
    if (png.isEmpty())
        return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
    if (Status s = WriteFileAtomically(
            path, std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size())));
        !s.Ok())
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
                    const CRenderOptions& options, const QString& title, QByteArray* out, CExportProgress* progress)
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
        if (IsCancelled(progress))
            return ExportCancelled();
        if (page != std::uint64_t(first) + k && !writer.newPage())
            return Status(Status::cannotDraw);
        DrawPrintedPage(canvas, UINT(page), painter, options);
        if (progress)
            progress->StepDone();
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

Status ExportPagesToPng(const CPageCanvas& canvas, const QString& dir, const CRenderOptions& options, int jobs,
                        CExportProgress* progress)
{
    UINT first = 1, last = canvas.GetPageCount();
    bool empty = false;
    if (Status s = OutputRange(canvas, &first, &last, &empty); !s.Ok())
        return s;
    const bool made = !QFileInfo(dir).isDir();
    if (!QDir().mkpath(dir))
        return Status(Status::cannotDraw, QStringLiteral("フォルダを作れません。"), dir);
    if (empty)
        return {};
    PrepareDrawing();
    const std::size_t pages = std::size_t(last) - first + 1;
    if (progress)
        progress->SetTotal(pages);
    // One flag per page, each set by the one task that writes it.
    std::vector<char> written(pages, 0);
    Status s = RunJobs(pages, JobsOrDefault(jobs), [&](std::size_t i) {
        if (IsCancelled(progress))
            return ExportCancelled();
        const UINT page = UINT(first + i);
        Status r = WritePngPage(canvas, page, PngPath(dir, page), options);
        written[i] = r.Ok();
        if (r.Ok() && progress)
            progress->StepDone();
        return r;
    });
    if (!s.Ok()) {
        for (std::size_t i = 0; i < pages; ++i)
            if (written[i])
                QFile::remove(PngPath(dir, UINT(first + i)));
        // A folder made for the pages goes with them (only if nothing else came into it).
        if (made)
            QDir().rmdir(dir);
        s.For(dir);
    }
    return s;
}

Status WriteExportFile(const QString& path, const std::function<Status(QIODevice& file)>& write)
{
    if (QFileInfo(path).isDir())
        return Status(Status::cannotDraw, QStringLiteral("フォルダです。"), path);
    CAtomicFile file;
    if (Status s = file.Open(path); !s.Ok())
        return Status(Status::cannotDraw, s.Detail(), path);
    Status status = write(file);
    // After a failed write the file's own error says why, and Commit gives it.
    if (status.Ok() || status.GetCode() == Status::cannotWrite)
        status = file.Commit();
    if (status.GetCode() == Status::cannotWrite)
        return Status(Status::cannotDraw, status.Detail(), path);
    return status.For(path);
}

Status ExportPagesToPdf(const CPageCanvas& canvas, const QString& path, const CRenderOptions& options, int jobs,
                        CExportProgress* progress)
{
    UINT first = 1, last = canvas.GetPageCount();
    bool empty = false;
    if (Status s = OutputRange(canvas, &first, &last, &empty); !s.Ok())
        return s;
    const QString title = QFileInfo(path).completeBaseName();
    const std::size_t pages = empty ? 0 : std::size_t(last) - first + 1;
    // Pages are dealt round to as many parts as there are jobs, so that each
    // part gets its share of heavy and light pages; each part embeds its own
    // font subsets, so there are no more parts than jobs.
    const std::size_t parts = std::min<std::size_t>(pages, std::size_t(JobsOrDefault(jobs)));
    return WriteExportFile(path, [&](QIODevice& file) {
        if (parts <= 1) {
            QPdfWriter writer(&file);
            SetUpPdfWriter(writer, title);
            CPagedDeviceSink sink(&writer);
            return OutputPages(canvas, first, last, options, sink, progress);
        }
        PrepareDrawing();
        if (progress)
            progress->SetTotal(pages);
        std::vector<QByteArray> data(parts);
        Status status = RunJobs(parts, int(parts), [&](std::size_t k) {
            return WritePdfPart(canvas, first, last, k, parts, options, title, &data[k], progress);
        });
        return status.Ok() ? JoinPdfParts(data, pages, &file) : status;
    });
}
