#include "render/page_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "document/dib_block.h"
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
#include "render/pdf_pictures.h"

namespace {

// Printing draws at this resolution; the PDF keeps text and figures as vectors.
constexpr int kPdfResolution = 300;

int JobsOrDefault(int jobs) { return jobs > 0 ? jobs : DefaultJobs(); }

// Drawing is light next to making the pictures, and each part costs its own
// writer and font subsets: a few parts draw while the other threads make the
// pictures.
constexpr std::size_t kMaxPdfParts = 4;

// Every thread that draws needs the face names mapped and the icon themes
// found first; done on the calling thread, before any other starts.
void PrepareDrawing()
{
    InstallFontSubstitutions();
    PrepareItemPresentations();
}

// The options for drawing pages first..last of a book, with every page's
// drawing list made in one pass beforehand.
struct WholeBookDrawing {
    WholeBookDrawing(const CPageCanvas& canvas, UINT last, const CRenderOptions& base)
        : lists(canvas.BuildPageLists(last)), options(base)
    {
        options.m_pageLists = &lists;
    }
    WholeBookDrawing(const WholeBookDrawing&) = delete;
    WholeBookDrawing& operator=(const WholeBookDrawing&) = delete;
    const std::vector<std::vector<int>> lists;
    CRenderOptions options;
};

QString PngPath(const QString& dir, UINT page)
{
    return QDir(dir).filePath(QStringLiteral("page-%1.png").arg(page, 3, 10, QLatin1Char('0')));
}

// A page drawn is done with its bitmaps; another page that shows one of them
// reads it again.
void ReleasePageBitmaps(const CPageCanvas& canvas, UINT page, const CRenderOptions& options, const CFileBytes& file)
{
    std::vector<int> built;
    const std::vector<int>* made = options.PageList(page);
    for (int i : made ? *made : (built = canvas.BuildPageList(page)))
        if (const HDIB& dib = canvas.Objects()[std::size_t(i)]->GetDibBlock())
            file.Release(dib->bytes());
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
                    PngWorker& worker, const CFileBytes* bitmaps)
{
    QImage& image = worker.page;
    if (image.isNull())
        image = QImage(kPageExtentWidth, kPageExtentHeight, QImage::Format_RGB888);
    if (image.isNull())
        return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
    image.fill(Qt::white);
    {
        QPainter painter;
        if (!painter.begin(&image))
            return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
        DrawPrintedPage(canvas, page, painter, options);
    }
    if (bitmaps)
        ReleasePageBitmaps(canvas, page, options, *bitmaps);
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
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setCreator(QStringLiteral("Kivelon"));
    writer.setTitle(title);
}

// A part's PDF, gathered into large writes to its scratch file.
class ScratchDevice : public QIODevice {
public:
    explicit ScratchDevice(CScratchFile& file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    // False when a write failed (the file's Error() says why).
    bool Flush()
    {
        if (!m_buffer.empty() && m_file.WriteAt(m_at, m_buffer))
            m_at += m_buffer.size();
        m_buffer.clear();
        return m_file.Error() == 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_buffer.insert(m_buffer.end(), data, data + size);
        if (m_buffer.size() >= kBuffer && !Flush())
            return -1;
        return size;
    }

private:
    static constexpr std::size_t kBuffer = 1 << 20;
    CScratchFile& m_file;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_at = 0;
};

// Part k of n: pages first + k, first + k + n, ... in a PDF of its own, with
// stand-ins for its pictures, drawn one page at a time.
class PdfPart {
public:
    PdfPart(std::size_t k, const QString& title, CScratchFile& file, CPdfPictures& pictures)
        : m_file(file), m_device(file), m_sink(pictures.NewSink(k)), m_writer(&m_device)
    {
        SetUpPdfWriter(m_writer, title);
    }

    Status DrawPage(const CPageCanvas& canvas, UINT page, const CRenderOptions& options)
    {
        if (!m_begun) {
            m_begun = true;
            if (!m_painter.begin(&m_writer))
                return Status(Status::cannotDraw);
        } else if (!m_writer.newPage()) {
            return Status(Status::cannotDraw);
        }
        m_sink->BeginPage(page);
        DrawPrintedPage(canvas, page, m_painter, options, m_sink.get());
        return {};
    }

    Status Finish()
    {
        if (!m_begun || !m_painter.end())
            return Status(Status::cannotDraw);
        if (!m_device.Flush())
            return Status(Status::cannotWrite, SystemErrorText(m_file.Error()));
        return {};
    }

private:
    CScratchFile& m_file;
    ScratchDevice m_device;
    std::unique_ptr<CPdfPictures::Sink> m_sink;
    QPdfWriter m_writer;
    QPainter m_painter;
    bool m_begun = false;
};

// Drawing task t of d: the parts t, t + d, ... of n, their pages taken in the
// book's order, so that the order of the pictures settles as the pages go.
Status DrawPdfParts(const CPageCanvas& canvas, UINT first, UINT last, std::size_t t, std::size_t d, std::size_t n,
                    const CRenderOptions& options, const QString& title, std::vector<CScratchFile>& files,
                    CPdfPictures& pictures, CExportProgress* progress)
{
    std::vector<std::unique_ptr<PdfPart>> parts(n);
    for (std::size_t k = t; k < n; k += d)
        parts[k] = std::make_unique<PdfPart>(k, title, files[k], pictures);
    Status s;
    for (std::uint64_t page = first; page <= last && s.Ok(); ++page) {
        const std::size_t k = std::size_t(page - first) % n;
        if (!parts[k])
            continue;
        if (IsCancelled(progress)) {
            s = ExportCancelled();
            break;
        }
        s = parts[k]->DrawPage(canvas, UINT(page), options);
        if (s.Ok() && progress)
            progress->StepDone();
    }
    for (std::size_t k = t; k < n; k += d) {
        if (s.Ok())
            s = parts[k]->Finish();
        parts[k].reset();
    }
    if (!s.Ok())
        pictures.Stop();
    for (std::size_t k = t; k < n; k += d)
        pictures.PartDone(k);
    return s;
}

// Scratch files go beside the output, on the disk it is written to.
Status OpenScratch(const QString& path, CScratchFile* file)
{
    Status s = file->Open(QFileInfo(path).absolutePath());
    return s.Ok() ? s : file->Open(QDir::tempPath());
}

// The pages drawn in parts side by side while the other threads make the
// pictures met so far, and one more writes them into `file` in their order;
// then every thread makes what is left, and the parts are joined after them.
// The scratch files are closed by `closing` while the file is flushed: letting
// go of a hundred megabytes of cached pages takes a while.
Status WritePdfInParts(const CPageCanvas& canvas, UINT first, UINT last, const CRenderOptions& options,
                       const QString& title, std::size_t parts, std::size_t jobs, const QString& path,
                       CAtomicFile* file, CExportProgress* progress, const CFileBytes* bitmaps, std::thread* closing)
{
    PrepareDrawing();
    if (progress)
        progress->SetTotal(std::size_t(last) - first + 1);
    const WholeBookDrawing whole(canvas, last, options);
    const CRenderOptions& drawing = whole.options;
    struct Scratch {
        explicit Scratch(std::size_t parts) : parts(parts) {}
        CScratchFile store;
        std::vector<CScratchFile> parts;
    };
    auto scratch = std::make_unique<Scratch>(parts);
    CScratchFile& store = scratch->store;
    std::vector<CScratchFile>& partFiles = scratch->parts;
    Status status = OpenScratch(path, &store);
    for (CScratchFile& part : partFiles)
        if (status.Ok())
            status = OpenScratch(path, &part);
    if (!status.Ok())
        return Status(Status::cannotDraw, status.Detail(), path);
    CPdfPictures pictures(store, bitmaps);
    // More threads than parts make pictures beside them from the start.
    const std::size_t threads = jobs;
    {
        std::deque<CRowEncoder> encoders;
        for (std::size_t t = 0; t < threads; ++t)
            encoders.emplace_back(kPdfPictureLevel, kPdfPictureDeflater);
        pictures.ExpectParts(parts);
        Status written;
        std::thread writer([&] { written = pictures.WriteInOrder(file); });
        // However this block is left, the writer is told and waited for.
        struct Joined {
            CPdfPictures& pictures;
            std::thread& writer;
            ~Joined()
            {
                if (writer.joinable()) {
                    pictures.Stop();
                    writer.join();
                }
            }
        } joined{pictures, writer};
        // Fewer threads than parts each draw several, page by page.
        const std::size_t drawers = std::min(parts, threads);
        std::atomic<std::size_t> begun{0};
        status = RunJobs(threads, int(threads), [&](std::size_t worker, std::size_t task) {
            if (task >= drawers) {
                pictures.MakeQueued(encoders[worker]);
                return Status();
            }
            ++begun;
            Status s = DrawPdfParts(canvas, first, last, task, drawers, parts, drawing, title, partFiles, pictures,
                                    progress);
            // Its parts drawn, the thread makes pictures: until the other parts
            // are drawn once they all have a thread, else only what is there,
            // as a part may be waiting for this thread.
            pictures.MakeQueued(encoders[worker], begun == drawers);
            return s;
        });
        if (status.Ok())
            status = RunJobs(pictures.Left(), int(threads), [&](std::size_t worker, std::size_t k) {
                if (IsCancelled(progress))
                    return ExportCancelled();
                pictures.MakeLeft(k, encoders[worker]);
                return Status();
            });
        if (!status.Ok())
            pictures.Stop();
        writer.join();
        if (status.Ok())
            status = written;
    }
    if (status.Ok())
        status = pictures.GetStatus();
    if (!status.Ok())
        return status;
    std::vector<const CScratchFile*> from;
    for (const CScratchFile& part : partFiles)
        from.push_back(&part);
    status = JoinPdfParts(from, std::size_t(last) - first + 1, pictures, file);
    *closing = std::thread([done = std::move(scratch)]() mutable { done.reset(); });
    return status;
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
    // The PDF writer lists its fonts in hash order: a seed of its own for each
    // run would make the same book give a different file each time.
    QHashSeed::setDeterministicGlobalSeed();
    if (!QCoreApplication::instance())
        m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
}

CBatchDrawing::~CBatchDrawing() = default;

bool CBatchDrawing::Ready() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

Status ExportPagesToPng(const CPageCanvas& canvas, const QString& dir, const CRenderOptions& options, int jobs,
                        CExportProgress* progress, const CFileBytes* bitmaps)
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
    RemoveStaleTemporaryFiles(dir);
    const std::size_t pages = std::size_t(last) - first + 1;
    const WholeBookDrawing whole(canvas, last, options);
    const CRenderOptions& drawing = whole.options;
    if (progress)
        progress->SetTotal(pages);
    // One flag per page, each set by the one task that writes it.
    std::vector<char> written(pages, 0);
    std::vector<PngWorker> workers(JobThreads(pages, JobsOrDefault(jobs)));
    Status s = RunJobs(pages, int(workers.size()), [&](std::size_t worker, std::size_t i) {
        if (IsCancelled(progress))
            return ExportCancelled();
        const UINT page = UINT(first + i);
        Status r = WritePngPage(canvas, page, PngPath(dir, page), drawing, workers[worker], bitmaps);
        written[i] = r.Ok();
        if (r.Ok() && progress)
            progress->StepDone();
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
        // A folder made for the pages goes with them (only if nothing else came into it).
        if (made)
            QDir().rmdir(dir);
        s.For(dir);
    }
    return s;
}

Status WriteExportFile(const QString& path, const std::function<Status(CAtomicFile& file)>& write)
{
    if (QFileInfo(path).isDir())
        return Status(Status::cannotDraw, QStringLiteral("フォルダです。"), path);
    CAtomicFile file;
    if (Status s = file.Open(path); !s.Ok())
        return Status(Status::cannotDraw, s.Detail(), path);
    Status status = write(file);
    // After a failed write the file's own error says why, and Commit gives it;
    // a failure elsewhere (a scratch file) keeps its own reason.
    if (status.Ok() || (status.GetCode() == Status::cannotWrite && file.Failed()))
        status = file.Commit();
    if (status.GetCode() == Status::cannotWrite)
        return Status(Status::cannotDraw, status.Detail(), path);
    return status.For(path);
}

Status ExportPagesToPdf(const CPageCanvas& canvas, const QString& path, const CRenderOptions& options, int jobs,
                        CExportProgress* progress, const CFileBytes* bitmaps)
{
    UINT first = 1, last = canvas.GetPageCount();
    bool empty = false;
    if (Status s = OutputRange(canvas, &first, &last, &empty); !s.Ok())
        return s;
    const QString title = QFileInfo(path).completeBaseName();
    const std::size_t pages = empty ? 0 : std::size_t(last) - first + 1;
    // Pages are dealt round to the parts, so that each part gets its share of
    // heavy and light pages; each part embeds its own font subsets. How many
    // parts depends on the pages alone, so the file is the same for any --jobs.
    const std::size_t parts = std::min(pages, kMaxPdfParts);
    std::thread closing;
    Status status = WriteExportFile(path, [&](CAtomicFile& file) {
        if (parts == 0) {
            QPdfWriter writer(&file);
            SetUpPdfWriter(writer, title);
            CPagedDeviceSink sink(&writer);
            return OutputPages(canvas, first, last, options, sink, progress);
        }
        return WritePdfInParts(canvas, first, last, options, title, parts, std::size_t(JobsOrDefault(jobs)), path,
                               &file, progress, bitmaps, &closing);
    });
    if (closing.joinable())
        closing.join();
    return status;
}
