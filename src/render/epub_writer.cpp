/*
 * Turns a book into one EPUB package, assembled in memory and written out in a single pass at the
 * end. Drawing the pages fills the shared parts with pictures, fonts and text styles, so the order
 * matters: pages first, then the cover, then fonts and style sheet, and last the navigation and
 * the package document that list what came before. An early return on failure or cancel thus
 * happens before the output is opened. One list of entries carries everything to the ZIP writer.
 */
#include "render/epub_writer.h"

#include <QFileInfo>
#include <QPainter>
#include <QUuid>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/font_face.h"
#include "platform/png_writer.h"
#include "platform/zip_writer.h"
#include "render/epub_page.h"
#include "render/export_progress.h"
#include "render/page_export.h"
#include "render/page_output.h"
#include "render/page_renderer.h"

namespace {

// Entry names in the ZIP carry this folder, while links and the manifest leave it out, being
// relative to the package document inside it. Container() spells the folder out again, so both
// must change together.
const QString kPackage = QStringLiteral("OEBPS/");
const QString kCss = QStringLiteral("book.css");
const QString kCover = QStringLiteral("images/cover.png");
// Every package carries these files besides its pages, pictures and fonts.
constexpr std::size_t kFixedFiles = 6;

// Padded to at least three digits: page 7 is page-007.xhtml, page 1000 is page-1000.xhtml. The ZIP
// entry, the manifest and the navigation all take the name from here, which keeps their links in
// step.
QString PageHref(UINT page) { return QStringLiteral("page-%1.xhtml").arg(page, 3, 10, QLatin1Char('0')); }

QString PageLabel(UINT page) { return QStringLiteral("%1 ページ").arg(page); }

QByteArray Container()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
        "  <rootfiles>\n"
        "    <rootfile full-path=\"OEBPS/package.opf\" media-type=\"application/oebps-package+xml\"/>\n"
        "  </rootfiles>\n"
        "</container>\n");
}

// Builds two lists over the same pages: the visible contents with labels, and the hidden page list
// with bare numbers. The last arg() call fills its three places in one pass, so a title containing
// "%2" stays as typed.
QByteArray Navigation(const QString& title, UINT pages)
{
    QString items;
    for (UINT p = 1; p <= pages; ++p)
        items += QStringLiteral("      <li><a href=\"%1\">%2</a></li>\n").arg(PageHref(p), PageLabel(p));
    QString numbers;
    for (UINT p = 1; p <= pages; ++p)
        numbers += QStringLiteral("      <li><a href=\"%1\">%2</a></li>\n").arg(PageHref(p)).arg(p);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE html>\n"
               "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
               "xml:lang=\"ja\" lang=\"ja\">\n"
               "<head>\n<meta charset=\"UTF-8\"/>\n<title>%1</title>\n</head>\n"
               "<body>\n"
               "  <nav epub:type=\"toc\" id=\"toc\">\n    <h1>%1</h1>\n    <ol>\n%2    </ol>\n  </nav>\n"
               "  <nav epub:type=\"page-list\" id=\"page-list\" hidden=\"hidden\">\n    <h1>ページ</h1>\n    <ol>\n%3"
               "    </ol>\n  </nav>\n"
               "</body>\n</html>\n")
        .arg(XmlEscaped(title), items, numbers)
        .toUtf8();
}

// What the manifest needs to know of a page. The entries stand in reading order, since Package()
// derives both the ids and the spine from their position.
struct PageEntry {
    QString href;
    bool svg;
};

QByteArray Package(const CEpubOptions& options, const QString& identifier, const QDateTime& modified,
                   const std::vector<PageEntry>& pages, const std::vector<EpubFile>& files)
{
    QString manifest = QStringLiteral(
        "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n");
    QString spine;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Ids count from 1 without padding, so the first page has id page-1 but file
        // page-001.xhtml. The prefixes page- and file- keep the two groups of ids apart.
        const QString id = QStringLiteral("page-%1").arg(i + 1);
        manifest += QStringLiteral("    <item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"%3/>\n")
                        .arg(id, pages[i].href, pages[i].svg ? QStringLiteral(" properties=\"svg\"") : QString());
        // The spine refers to manifest ids, not to file names, and its order is the reading order.
        spine += QStringLiteral("    <itemref idref=\"%1\"/>\n").arg(id);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const EpubFile& f = files[i];
        manifest += QStringLiteral("    <item id=\"file-%1\" href=\"%2\" media-type=\"%3\"%4/>\n")
                        .arg(QString::number(i + 1), f.href, f.mediaType,
                             f.properties.isEmpty() ? QString() : QStringLiteral(" properties=\"%1\"").arg(f.properties));
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"book-id\" "
               "xml:lang=\"ja\">\n"
               "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
               "    <dc:identifier id=\"book-id\">%1</dc:identifier>\n"
               "    <dc:title>%2</dc:title>\n"
               "    <dc:language>ja</dc:language>\n"
               "    <meta property=\"dcterms:modified\">%3</meta>\n"
               "    <meta property=\"rendition:layout\">pre-paginated</meta>\n"
               "  </metadata>\n"
               "  <manifest>\n%4  </manifest>\n"
               "  <spine>\n%5  </spine>\n"
               "</package>\n")
        .arg(XmlEscaped(identifier), XmlEscaped(options.title),
             modified.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")), manifest, spine)
        .toUtf8();
}

// Page 1 as printing draws its page area.
QByteArray CoverPicture(const CPageCanvas& canvas, const CRenderOptions& render)
{
    QImage image(kPageAreaWidth, kPageAreaHeight, QImage::Format_RGB32);
    // QImage is null when its memory can't be had; the empty result then makes the export fail.
    if (image.isNull())
        return {};
    // A new QImage holds undefined pixels, so whatever the drawing leaves uncovered needs this
    // white.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded.
        QPainter painter(&image);
        DrawPrintedPart(canvas, 1, painter, PrintedPageArea(), image.rect(), render);
    }
    return EncodePng(image);
}

Status WritePackage(QIODevice* out, const QDateTime& stamp, const QList<std::pair<QString, QByteArray>>& entries)
{
    CZipWriter zip(out, stamp);
    // The media type comes first and uncompressed, so that it can be read at a fixed place.
    if (Status s = zip.AddStored(QStringLiteral("mimetype"), "application/epub+zip"); !s.Ok())
        return s;
    for (const auto& [name, data] : entries)
        if (Status s = zip.AddDeflated(name, data); !s.Ok())
            return s;
    return zip.Finish();
}

}  // namespace

Status ExportBookToEpub(const CPageCanvas& canvas, const QString& path, const CRenderOptions& render,
                        const CEpubOptions& options, CExportProgress* progress)
{
    // Checked before any drawing, so that a wrong path fails at once.
    if (QFileInfo(path).isDir())
        return Status(Status::cannotDraw, QStringLiteral("フォルダです。"), path);
    UINT first = 1, last = canvas.GetPageCount();
    bool empty = false;
    if (Status s = OutputRange(canvas, &first, &last, &empty); !s.Ok())
        return s;
    const UINT pages = empty ? 0 : last;
    // The six fixed files are mimetype, container.xml, package.opf, nav.xhtml, the style sheet and
    // the cover. The message subtracts the same six, so the limit it names is the one tested here.
    if (std::size_t(pages) + kFixedFiles > CZipWriter::kMaxEntries)
        return Status(Status::tooManyPages,
                      QStringLiteral("EPUB にできるのは %1 ページまでです。").arg(CZipWriter::kMaxEntries - kFixedFiles));
    InstallFontSubstitutions();
    // The extra step stands for writing the file: a book of 10 pages has 11 steps.
    if (progress)
        progress->SetTotal(pages + 1);

    // This one moment serves the metadata, the derived identifier and the ZIP entries, so they
    // can't disagree.
    const QDateTime modified = options.modified.isValid() ? options.modified.toUTC() : QDateTime::currentDateTimeUtc();
    QString identifier = options.identifier;
    // A version 5 UUID is a hash of the namespace and the text, so the same title and date give
    // the same identifier again. Changing the namespace would give every such book a new one.
    if (identifier.isEmpty())
        identifier = QStringLiteral("urn:uuid:") +
                     QUuid::createUuidV5(QUuid(QStringLiteral("{4f0c1f5e-2b1d-4c9a-9a58-6b1e3f2d7c10}")),
                                         options.title + modified.toString(Qt::ISODate))
                         .toString(QUuid::WithoutBraces);

    // Lives across all pages, so that a picture used on several of them is stored once.
    CEpubParts parts;
    QList<std::pair<QString, QByteArray>> entries;
    entries.append({QStringLiteral("META-INF/container.xml"), Container()});
    std::vector<PageEntry> spine;
    for (UINT page = 1; page <= pages; ++page) {
        if (IsCancelled(progress))
            return ExportCancelled();
        bool svg = false;
        const QString content = EpubPageContent(canvas, page, render, parts, &svg);
        const QString href = PageHref(page);
        entries.append({kPackage + href,
                        EpubPageDocument(QStringLiteral("%1 %2").arg(options.title, PageLabel(page)), content, kCss)});
        spine.push_back({href, svg});
        if (progress)
            progress->StepDone();
    }
    // An empty book has no page 1 to draw, so it gets no cover.
    if (pages > 0) {
        const QByteArray cover = CoverPicture(canvas, render);
        if (cover.isEmpty())
            return Status(Status::cannotDraw, QStringLiteral("表紙の画像を作れません。"), path);
        parts.AddFile(EpubFile{kCover, QStringLiteral("image/png"), cover, QStringLiteral("cover-image")});
    }
    // Has to follow the last page, as the fonts are cut down to the characters the pages recorded,
    // and precede the reading of Files() below.
    parts.AddFontsAndStyles(kCss, canvas.FramePens().BackgroundColor());
    if (IsCancelled(progress))
        return ExportCancelled();
    // Package() gets the same list, so the manifest names just the files stored here.
    for (const EpubFile& f : parts.Files())
        entries.append({kPackage + f.href, f.data});
    entries.append({kPackage + QStringLiteral("nav.xhtml"), Navigation(options.title, pages)});
    entries.append(
        {kPackage + QStringLiteral("package.opf"), Package(options, identifier, modified, spine, parts.Files())});

    // ZIP entries carry local time by convention, unlike the UTC date in the metadata.
    Status status = WriteExportFile(
        path, [&](QIODevice& file) { return WritePackage(&file, modified.toLocalTime(), entries); });
    // Counted on success alone, so the progress doesn't reach its total when writing fails.
    if (status.Ok() && progress)
        progress->StepDone();
    return status;
}
