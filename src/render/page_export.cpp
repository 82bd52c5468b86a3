#include "render/page_export.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPdfWriter>

#include "document/page_canvas.h"
#include "platform/qpainter_dc.h"
#include "render/page_geometry.h"

namespace {

// Printing draws at this resolution; the PDF keeps text and figures as vectors.
constexpr int kPdfResolution = 300;

// Restores the canvas's current page after drawing the others.
class PageKeeper {
public:
    explicit PageKeeper(CPageCanvas& canvas) : m_canvas(canvas), m_page(canvas.GetCurPage()) {}
    ~PageKeeper() { m_canvas.SetCurPage(m_page); }
    PageKeeper(const PageKeeper&) = delete;
    PageKeeper& operator=(const PageKeeper&) = delete;

private:
    CPageCanvas& m_canvas;
    UINT m_page;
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

void DrawPrintedPage(CPageCanvas& canvas, QPainter& painter)
{
    CQPainterDC dc(&painter);
    dc.SetMapMode(MM_ANISOTROPIC);
    const int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
    dc.SetWindowExt(kPageExtentWidth, kPageExtentHeight);
    dc.SetViewportExt(w, h);
    const int mode = canvas.GetOutputMode();
    canvas.SetOutputMode(2, 100, 100);
    canvas.DrawPage(&dc, nullptr);
    canvas.SetOutputMode(mode, 100, 100);
}

void DrawScreenArea(CPageCanvas& canvas, QPainter& painter, POINT scroll, const RECT& area, bool erase)
{
    CQPainterDC dc(&painter);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(kPageExtentWidth, kPageExtentHeight);
    dc.SetViewportExt(kPageExtentWidth, kPageExtentHeight);
    dc.SetViewportOrg(-scroll.x, -scroll.y);
    canvas.SetOutputMode(1, 100, 100);
    if (erase)
        canvas.FillBackground(&dc, area);
    canvas.DrawPage(&dc, &area);
}

bool ExportPagesToPng(CPageCanvas& canvas, const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("フォルダ %1 を作れません").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    PageKeeper keep(canvas);
    for (UINT page = 1; page <= canvas.GetPageCount(); ++page) {
        canvas.SetCurPage(page);
        QImage image(kPageExtentWidth, kPageExtentHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            DrawPrintedPage(canvas, painter);
        }
        QString path = QDir(dir).filePath(QStringLiteral("page-%1.png").arg(page, 3, 10, QLatin1Char('0')));
        QImageWriter writer(path, "png");
        if (!writer.write(image)) {
            *error = QStringLiteral("%1 に書き込めません: %2")
                         .arg(QDir::toNativeSeparators(path), writer.errorString());
            return false;
        }
    }
    return true;
}

bool ExportPagesToPdf(CPageCanvas& canvas, const QString& path, QString* error)
{
    QFileInfo info(path);
    if (info.isDir() || !info.absoluteDir().exists()) {
        *error = QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Kivelon"));
    writer.setTitle(info.completeBaseName());
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path));
        return false;
    }
    PageKeeper keep(canvas);
    for (UINT page = 1; page <= canvas.GetPageCount(); ++page) {
        if (page > 1)
            writer.newPage();
        canvas.SetCurPage(page);
        DrawPrintedPage(canvas, painter);
    }
    if (!painter.end()) {
        *error = QStringLiteral("%1 に書き込めません").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}
