// Writes the benchmark books into a folder: bench_make_books DIR [NAME...]
// (names: book100 convert200 transparent10k opaque10k book500; all by default).
// book100 also gets book100.fodg, the same pages as a flat drawing document for
// the peer program: A4, the page extent stretched over it as printing does.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "bench_books.h"
#include "document/page_geometry.h"
#include "platform/dib_decoder.h"

namespace {

using namespace bench_books;

// Fixed notation with four decimals, a step of one micrometre; it never gives an exponent, and
// QString::number writes a point whatever the locale.
QString Cm(double v) { return QString::number(v, 'f', 4) + "cm"; }
// Page units to centimetres across the 21 cm sheet. The offset is added before scaling, so this
// takes a position; for a length, subtract two results and the offset cancels.
double X(LONG u) { return (u + kPrintOffset) * 21.0 / kPageExtentWidth; }
double Y(LONG u) { return (u + kPrintOffset) * 29.7 / kPageExtentHeight; }
// A length, so no offset is added. It uses the vertical scale, then goes by inches to points: a
// height that comes to 1 cm gives 1 / 2.54 * 72, written as 28.3pt.
QString Pt(LONG units) { return QString::number(units * 29.7 / kPageExtentHeight / 2.54 * 72, 'f', 1) + "pt"; }

// The ampersand has to go first: replaced last, it would also change the ones that the other two
// replacements put in. Quotes are left alone, so the result suits element text, not attribute
// values.
QString Escape(QString s)
{
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

QString Frame(const RECT& r)
{
    return QString("svg:x=\"%1\" svg:y=\"%2\" svg:width=\"%3\" svg:height=\"%4\"")
        .arg(Cm(X(r.left)), Cm(Y(r.top)), Cm(X(r.right) - X(r.left)), Cm(Y(r.bottom) - Y(r.top)));
}

QString TextBox(const RECT& r, const QString& text, const char* style)
{
    // Each line becomes a paragraph of its own, and an empty one still gives an empty paragraph:
    // two breaks in a row between a and b make three paragraphs, which keeps the gap.
    QString paragraphs;
    for (const QString& line : text.split("\r\n"))
        paragraphs += QString("<text:p text:style-name=\"%1\">%2</text:p>").arg(style, Escape(line));
    // Both values go in with a single arg call, which substitutes in one pass; with chained calls,
    // a percent sign and digit in the book's text could be taken for a placeholder.
    return QString("<draw:frame draw:style-name=\"gr1\" %1><draw:text-box>%2</draw:text-box></draw:frame>\n")
        .arg(Frame(r), paragraphs);
}

// Writes the document from top to bottom in pieces, so only one page's picture is held in memory
// at a time.
bool WriteFodg(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The face and size are given twice because the format keeps separate font properties for
    // Asian text. The height is in page units and goes through Pt.
    auto textStyle = [](const char* name, const char* face, LONG height, const char* color) {
        return QString("<style:style style:name=\"%1\" style:family=\"paragraph\"><style:text-properties "
                       "fo:font-family=\"%2\" style:font-family-asian=\"%2\" fo:font-size=\"%3\" "
                       "style:font-size-asian=\"%3\" fo:color=\"%4\"/></style:style>\n")
            .arg(name, face, Pt(height), color);
    };
    // The XML declaration must be the very first bytes, hence no line break after the opening
    // parenthesis. The styles element stays open at the end for the three paragraph styles that
    // follow.
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.graphics">
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm"
 fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="21cm" fo:page-height="29.7cm"
 style:print-orientation="portrait"/></style:page-layout>
<style:style style:name="dp1" style:family="drawing-page"/>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="none"
 draw:textarea-vertical-align="top" fo:padding-top="0cm" fo:padding-bottom="0cm" fo:padding-left="0cm"
 fo:padding-right="0cm" draw:auto-grow-height="false"/></style:style>
<style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:stroke="solid"
 svg:stroke-color="#000000" svg:stroke-width="0.05cm" draw:fill="none"/></style:style>
<style:style style:name="gr3" style:family="graphic"><style:graphic-properties draw:stroke="solid"
 svg:stroke-color="#000000" svg:stroke-width="0.025cm" draw:fill="none"/></style:style>
<style:style style:name="gr4" style:family="graphic"><style:graphic-properties draw:stroke="none"
 draw:fill="none"/></style:style>
)");
    f.write(textStyle("P1", "IPAMincho", 32, "#800000").toUtf8());
    f.write(textStyle("P2", "IPAGothic", 20, "#000000").toUtf8());
    f.write(textStyle("P3", "IPAMincho", 16, "#000080").toUtf8());
    f.write(R"(</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"
 draw:style-name="dp1"/></office:master-styles>
<office:body><office:drawing>
)");
    for (UINT page = 1; page <= 100; ++page) {
        const Page100 p = Book100Page(page);
        const std::vector<std::uint8_t> dib = PhotoDib(640, 480, page);
        // A flat document has no package to hold image files, so the picture is turned into PNG in
        // memory and put inline as base64.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        DecodeDib(dib).save(&buffer, "png");
        QString out = QString("<draw:page draw:name=\"page%1\" draw:master-page-name=\"Default\">\n").arg(page);
        out += QString("<draw:frame draw:style-name=\"gr4\" %1><draw:image><office:binary-data>").arg(Frame(p.pictureRect));
        // The opening tags go out now so that the base64 can follow straight into the file without
        // passing through a QString.
        f.write(out.toUtf8());
        f.write(png.toBase64());
        out = "</office:binary-data></draw:image></draw:frame>\n";
        // Later shapes lie over earlier ones, so the picture comes first and the texts last.
        out += QString("<draw:rect draw:style-name=\"gr2\" %1/>\n").arg(Frame(p.frame));
        // The second placeholder serves both ends, making the line level at the rule's top; its
        // bottom is not used.
        out += QString("<draw:line draw:style-name=\"gr3\" svg:x1=\"%1\" svg:y1=\"%2\" svg:x2=\"%3\" svg:y2=\"%2\"/>\n")
                   .arg(Cm(X(p.rule.left)), Cm(Y(p.rule.top)), Cm(X(p.rule.right)));
        out += TextBox(p.titleRect, p.title, "P1");
        out += TextBox(p.bodyRect, p.body, "P2");
        if (!p.caption.isEmpty())
            out += TextBox(p.captionRect, p.caption, "P3");
        out += "</draw:page>\n";
        f.write(out.toUtf8());
    }
    f.write("</office:drawing></office:body></office:document>\n");
    // QFile buffers its writes; flushing here lets a failure on the last bytes reach the caller,
    // which closing in the destructor could not.
    return f.error() == QFile::NoError && f.flush();
}

// Makes one book in a fresh document; the name picks both the filler and the file name. On failure
// it prints the reason and returns false.
bool Write(const QString& dir, const QString& name)
{
    CKivelonDoc doc;
    doc.OnNewDocument();
    CPageCanvas& canvas = *doc.GetCanvas();
    if (name == "book100")
        FillBook100(canvas);
    else if (name == "convert200")
        FillConvert200(canvas);
    else if (name == "transparent10k")
        FillTenThousand(canvas, TRUE);
    else if (name == "opaque10k")
        FillTenThousand(canvas, FALSE);
    else if (name == "book500")
        FillBook500(canvas);
    else {
        std::fprintf(stderr, "unknown book %s\n", qPrintable(name));
        return false;
    }
    canvas.RebuildPageList();
    const QString path = QDir(dir).filePath(name + ".kvn");
    Status s = doc.OnSaveDocument(path);
    if (!s.Ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(s.Message()));
        return false;
    }
    // The book itself is already saved at this point and stays on disk if the drawing fails.
    if (name == "book100" && !WriteFodg(QDir(dir).filePath("book100.fodg"))) {
        std::fprintf(stderr, "cannot write book100.fodg\n");
        return false;
    }
    // Only finished books are printed to standard output; errors go to standard error.
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_make_books DIR [NAME...]\n");
        // Exit code 2 means wrong usage, 1 a book that failed.
        return 2;
    }
    // Removes the folder from the list, leaving just the book names.
    const QString dir = args.takeFirst();
    QDir().mkpath(dir);
    if (args.isEmpty())
        args = QStringList{"book100", "convert200", "transparent10k", "opaque10k", "book500"};
    // Stops at the first failure: books before it remain, those after it are not made.
    for (const QString& name : args)
        if (!Write(dir, name))
            return 1;
    return 0;
}
