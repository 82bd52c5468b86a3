#include "render/page_export.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPdfWriter>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/file_io.h"
#include "render/page_output.h"
#include "render/page_renderer.h"

namespace {

// Printing draws at this resolution; the PDF keeps text and figures as vectors.
constexpr int kPdfResolution = 300;

class PngSink : public IPageSink {
public:
    explicit PngSink(const QString& dir) : m_dir(dir) {}

    QPainter* BeginPage(UINT) override
    {
        m_image = QImage(kPageExtentWidth, kPageExtentHeight, QImage::Format_RGB32);
        if (m_image.isNull())
            return nullptr;
        m_image.fill(Qt::white);
        return m_painter.begin(&m_image) ? &m_painter : nullptr;
    }

    Status EndPage(UINT page) override
    {
        m_painter.end();
        const QString path = QDir(m_dir).filePath(QStringLiteral("page-%1.png").arg(page, 3, 10, QLatin1Char('0')));
        // Encoded in memory first: the encoder cannot fail half-way into a file.
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        if (!QImageWriter(&png, "png").write(m_image))
            return Status(Status::cannotDraw, QStringLiteral("画像を作れません。"), path);
        const QByteArray& bytes = png.data();
        if (Status s = WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                           std::size_t(bytes.size())));
            !s.Ok())
            return Failed(s);
        m_written << path;
        return {};
    }

    Status Finish(bool ok) override
    {
        if (m_painter.isActive())
            m_painter.end();
        if (!ok)
            for (const QString& path : m_written)
                QFile::remove(path);
        return {};
    }

private:
    static Status Failed(Status s) { return Status(Status::cannotDraw, s.Detail(), s.Path()); }

    QString m_dir;
    QImage m_image;
    QPainter m_painter;
    QStringList m_written;
};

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

Status ExportPagesToPng(const CPageCanvas& canvas, const QString& dir, const CRenderOptions& options)
{
    if (!QDir().mkpath(dir))
        return Status(Status::cannotDraw, QStringLiteral("フォルダを作れません。"), dir);
    PngSink sink(dir);
    Status s = OutputPages(canvas, 1, canvas.GetPageCount(), options, sink);
    if (s.GetCode() != Status::tooManyPages)
        s.For(dir);
    return s;
}

Status ExportPagesToPdf(const CPageCanvas& canvas, const QString& path, const CRenderOptions& options)
{
    if (QFileInfo(path).isDir())
        return Status(Status::cannotDraw, QStringLiteral("フォルダです。"), path);
    CAtomicFile file;
    if (Status s = file.Open(path); !s.Ok())
        return Status(Status::cannotDraw, s.Detail(), path);
    Status status;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Kivelon"));
        writer.setTitle(QFileInfo(path).completeBaseName());
        CPagedDeviceSink sink(&writer);
        status = OutputPages(canvas, 1, canvas.GetPageCount(), options, sink);
    }
    if (status.Ok())
        status = file.Commit();
    if (status.GetCode() == Status::cannotWrite)
        return Status(Status::cannotDraw, status.Detail(), path);
    if (status.GetCode() != Status::tooManyPages)
        status.For(path);
    return status;
}
