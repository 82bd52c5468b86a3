/*
 * Turns the objects of a page into absolutely positioned XHTML and gathers the pictures, fonts and
 * style sheet that it needs. EpubPageContent goes through the objects in drawing order and hands
 * each to the function for its type, which appends to one string. On the way, CEpubParts collects
 * picture files, text classes and the characters used of each font family. AddFontsAndStyles turns
 * those classes and characters into font files and a style sheet, so it has to run after the
 * content of all pages has been made. EpubPageDocument puts the frame of a complete document
 * around one page's content.
 */
#include "render/epub_page.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/dc.h"
#include "platform/dib_decoder.h"
#include "platform/font_face.h"
#include "platform/png_writer.h"
#include "platform/qpainter_dc.h"
#include "render/font_subset.h"
#include "render/page_renderer.h"
#include "text/text_layout.h"

namespace {

// Embedded items are drawn at twice the page's units, for screens finer than it.
constexpr int kItemScale = 2;

QString Px(std::int64_t v) { return QString::number(v) + QStringLiteral("px"); }

// A COLORREF holds red in its lowest byte, the reverse of the CSS order, so the parts are taken
// one by one: 0x0000FF becomes #ff0000. Each part is padded to two digits.
QString CssColor(COLORREF c)
{
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(c), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(c), 2, 16, QLatin1Char('0'));
}

QString Placed(const RECT& r)
{
    // Sizes are taken in 64 bits, because the difference of two LONG edges may not fit in a LONG.
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(Px(r.left), Px(r.top), Px(std::int64_t(r.right) - r.left), Px(std::int64_t(r.bottom) - r.top));
}

// Where an object is drawn, in the page area's coordinates: snapped in page
// units with "Grid Put", as on every device.
RECT DrawnRect(const CPageObject& obj, const CRenderOptions& options)
{
    return options.m_bGridPut ? CPageCanvas::SnapRectToGrid(obj.GetRect()) : obj.GetRect();
}

// False for reversed rectangles as well as for empty ones.
bool HasArea(const RECT& r) { return r.right > r.left && r.bottom > r.top; }

// Images without an alpha channel go through the project's own encoder, the others through Qt's. A
// failed save gives an empty array, which AddPicture takes as no picture.
QByteArray PngOf(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return EncodePng(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

// A font family as style sheets name it: its own name may hold anything.
QString FontAlias(const QString& family)
{
    // The alias depends on the family name alone, so the text classes and the font-face rules
    // arrive at the same one independently. Twelve hex digits of the hash need no escaping in CSS.
    const QByteArray hash = QCryptographicHash::hash(family.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("kv-") + QString::fromLatin1(hash.toHex().left(12));
}

// The last choice in a class's font list, for readers that cannot use the embedded fonts.
QString GenericFamily(const QString& family)
{
    return family.contains(QLatin1String("Mincho"), Qt::CaseInsensitive) ? QStringLiteral("serif")
                                                                          : QStringLiteral("sans-serif");
}

// The characters of a line as they are drawn: control characters, which the
// fonts draw as blanks, become spaces. In a column, single-byte characters lie
// on their side, as drawing turns them.
struct DrawnLine {
    QString markup;               // escaped for the page
    std::u16string own, lacking;  // what the face draws, what its stand-in draws
};

// Walks the CP932 bytes character by character and collects runs that share a direction. Each run
// is escaped as a whole, and a sideways one is wrapped in a span of class s. Apart from the
// markup, the characters are sorted by the font that draws them, for the subsets made later.
DrawnLine Characters(FontFace& face, std::string_view bytes)
{
    DrawnLine line;
    std::u16string run;
    bool sideways = false;
    auto flush = [&] {
        const QString text = XmlEscaped(QString::fromStdU16String(run));
        line.markup += sideways && !text.isEmpty() ? QStringLiteral("<span class=\"s\">%1</span>").arg(text) : text;
        run.clear();
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = Cp932CharLength(bytes, i);
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        // A double-byte character has its lead byte in the high half of the code: bytes 0x82 and
        // 0xA0 give 0x82A0.
        const unsigned code = n == 2 ? (unsigned(b0) << 8 | static_cast<unsigned char>(bytes[i + 1])) : b0;
        char16_t u = Cp932CodeToUnicode(code);
        if (u < 0x20 || u == 0x7F)
            u = u' ';
        const GlyphInfo& g = face.Glyph(code);
        // Only a vertical face turns characters, and there only those whose glyph is not upright.
        const bool turned = face.Vertical() && !g.upright;
        if (turned != sideways) {
            // The run must be closed before the direction changes, since flush reads the direction
            // for the characters already collected.
            flush();
            sideways = turned;
        }
        run.push_back(u);
        (g.slot == 1 ? line.lacking : line.own).push_back(u);
        i += n;
    }
    // Writes out the last run, which no change of direction has closed.
    flush();
    return line;
}

// A font of a text, with the style sheet's class for it.
struct EpubFont {
    CFont font;
    TEXTMETRIC tm;
    QString style;
    // Creates the font, measures it and registers its class. After false the other methods must
    // not be used, as they go through the face.
    bool Make(const LOGFONT& lf, COLORREF color, CEpubParts& parts)
    {
        if (!font.CreateFontIndirect(&lf) || !font.Face())
            return false;
        std::unique_ptr<CDC> dc = CreateMeasuringDC();
        // Declared after the context, so the font is deselected before the context is destroyed.
        CSelectGuard<CFont> selected(dc.get(), &font);
        dc->GetTextMetrics(&tm);
        style = parts.TextStyle(lf, color, tm.tmHeight, Family(), Fallback());
        return true;
    }
    QString Family() const { return font.Face()->RawFont(0).familyName(); }
    // Empty when the face has no valid second font.
    QString Fallback() const { return font.Face()->RawFont(1).isValid() ? font.Face()->RawFont(1).familyName() : QString(); }
    // Returns the markup and records its characters with the families that draw them. Text has to
    // go through here to reach the page, or its characters would be missing from the embedded
    // subsets.
    DrawnLine Shown(std::string_view bytes, CEpubParts& parts) const
    {
        DrawnLine drawn = Characters(*font.Face(), bytes);
        parts.UseCharacters(Family(), drawn.own);
        if (!Fallback().isEmpty())
            parts.UseCharacters(Fallback(), drawn.lacking);
        return drawn;
    }
};

void AddText(QString& out, const CPageObject& obj, const RECT& r, const TextRules& rules, CEpubParts& parts)
{
    const OBJECTRECORD& rec = obj.Record();
    const LOGFONT& lf = rec.m_logFont;
    EpubFont base;
    if (!base.Make(lf, rec.m_crTextColor, parts))
        return;
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    // The layout measures with the font selected in this context, so it has to be the text's own.
    CSelectGuard<CFont> selected(dc.get(), &base.font);
    // Lines break where every device breaks them.
    const std::string& text = obj.Text();
    const std::vector<VisualLine> lines =
        LayoutTextBox(dc.get(), text, r.left, r.top, r.right, r.bottom, lf, rec.m_nAlign, rules);
    if (lines.empty())
        return;
    const bool vertical = IsVerticalFont(lf);
    // Only the value 1 makes a text transparent; other values give it a background.
    const bool opaque = rec.m_bTransparent != 1;
    // Made when the first run with a reading turns up, then shared by the remaining ones.
    std::unique_ptr<EpubFont> reading;
    // A piece of text at the point it is output from: a column's top-right corner
    // is its box's right edge.
    auto at = [&](const EpubFont& f, LONG x, LONG y) {
        // Output points of a column mark its right edge while CSS places the left one: at x 500
        // with a height of 20, left is 480px.
        return QStringLiteral("left:%1;top:%2")
            .arg(Px(vertical ? std::int64_t(x) - f.tm.tmHeight : x), Px(y));
    };

    out += QStringLiteral("<div class=\"text\">\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const VisualLine& v = lines[i];
        // Each opaque line backs the frame from its start up to the next line and
        // shows nothing of itself outside that.
        const RECT box = OpaqueLineBox(lines, i, r.left, r.top, r.right, r.bottom, vertical);
        if (v.runs.empty()) {
            const QString shown = base.Shown(std::string_view(text).substr(v.begin, v.end - v.begin), parts).markup;
            // A transparent line without characters needs no element. An opaque one is still
            // written, because its background shows.
            if (!opaque) {
                if (!shown.isEmpty())
                    out += QStringLiteral("<div class=\"l %1\" style=\"%2\">%3</div>\n")
                               .arg(base.style, at(base, v.x, v.y), shown);
                continue;
            }
            // The element starts at the backing box, so padding moves the text to its own start: a
            // box at 100 and text at 130 give 30px. CSS allows no negative padding, hence the
            // limit at 0. The class o sizes by the border box, so padding does not widen the
            // element.
            const QString inset = vertical ? QStringLiteral("padding-top:") + Px(std::max<std::int64_t>(0, std::int64_t(v.y) - box.top))
                                           : QStringLiteral("padding-left:") + Px(std::max<std::int64_t>(0, std::int64_t(v.x) - box.left));
            // All values go in by one arg call. In chained calls, a text that contains a mark such
            // as %1 would itself be filled in.
            out += QStringLiteral("<div class=\"l o %1\" style=\"%2;%3\">%4</div>\n")
                       .arg(base.style, Placed(box), inset, shown);
            continue;
        }
        // A line with readings: its backing, then each run where drawing puts it,
        // a spread base character by character.
        if (opaque)
            out += QStringLiteral("<div class=\"l o\" style=\"%1\"></div>\n").arg(Placed(box));
        for (const TextRun& run : v.runs) {
            if (run.reading && !reading) {
                reading = std::make_unique<EpubFont>();
                if (!reading->Make(RubyFont(lf), rec.m_crTextColor, parts))
                    return;
            }
            const EpubFont& f = run.reading ? *reading : base;
            const std::string_view bytes = std::string_view(text).substr(run.begin, run.end - run.begin);
            // Without advances of its own, the run is written as one element.
            if (run.dx.empty()) {
                out += QStringLiteral("<div class=\"l %1\" style=\"%2\">%3</div>\n")
                           .arg(f.style, at(f, run.x, run.y), f.Shown(bytes, parts).markup);
                continue;
            }
            // The position along the line: downwards in a column, to the right otherwise.
            std::int64_t along = vertical ? run.y : run.x;
            std::size_t k = 0;
            // Here b counts bytes and k characters, as the advances are per character while a
            // character takes one or two bytes.
            for (std::size_t b = 0; b < bytes.size(); ++k) {
                const std::size_t n = Cp932CharLength(bytes, b);
                const LONG x = vertical ? run.x : ClampLong(along), y = vertical ? ClampLong(along) : run.y;
                out += QStringLiteral("<div class=\"l %1\" style=\"%2\">%3</div>\n")
                           .arg(f.style, at(f, x, y), f.Shown(bytes.substr(b, n), parts).markup);
                // A start of 100 with advances 12 and 12 puts three characters at 100, 112 and
                // 124. Characters beyond the list add nothing.
                along += k < run.dx.size() ? run.dx[k] : 0;
                b += n;
            }
        }
    }
    out += QStringLiteral("</div>\n");
}

// White shows what lies below a transparent bitmap, other colours combine with
// it: readers without blending still see through the white.
QImage SeeThrough(QImage image)
{
    // The loop below needs 32-bit pixels with alpha that is not multiplied into the colours.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The comparison leaves out alpha, so only pure white is cleared; a nearly white pixel
        // such as 0xFEFEFE stays opaque.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                row[x] = 0;
    }
    return image;
}

void AddBitmap(QString& out, const CPageObject& obj, const RECT& r, CEpubParts& parts)
{
    const HDIB& dib = obj.GetDibBlock();
    if (!dib || !HasArea(r))
        return;
    // A picture with alpha keeps it; transparency combines only one without.
    const bool transparent = AndsWithBelow(obj);
    const std::span<const std::uint8_t> bytes = dib->bytes();
    // The key comes from the bitmap's bytes, so objects holding equal bitmaps have the same key.
    QByteArray key = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), QCryptographicHash::Sha1);
    // The same bytes give different pictures with and without transparency, so the treatment is
    // part of the key.
    key.prepend(transparent ? "dib-and:" : "dib:");
    const QString href = parts.Picture(key, [&] {
        // A bitmap that cannot be decoded stays a null image; AddPicture then gives no reference
        // and the object is left out.
        QImage image = transparent ? DecodeDib(bytes) : DecodeDibWithAlpha(bytes);
        return transparent && !image.isNull() ? SeeThrough(image) : image;
    });
    if (href.isEmpty())
        return;
    // The class "and" blends by the darker value of each colour channel, which lets what lies
    // below show through.
    out += QStringLiteral("<img class=\"p%1\" src=\"%2\" alt=\"\" style=\"%3\"/>\n")
               .arg(transparent ? QStringLiteral(" and") : QString(), href, Placed(r));
}

// An embedded item as the page shows it, drawn by the renderer.
void AddItem(QString& out, const CPageCanvas& canvas, const CPageObject& obj, const RECT& r,
             const CRenderOptions& options, CEpubParts& parts)
{
    if (!HasArea(r))
        return;
    const std::int64_t w = std::int64_t(r.right) - r.left, h = std::int64_t(r.bottom) - r.top;
    // The limit applies to the enlarged image, so an item more than 4096 units wide or high is
    // left out.
    if (w * kItemScale > 8192 || h * kItemScale > 8192)
        return;
    QImage image(int(w * kItemScale), int(h * kItemScale), QImage::Format_RGB32);
    if (image.isNull())
        return;
    // The image has no alpha, so parts that the item does not paint come out white.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        CQPainterDC dc(&painter);
        dc.SetMapMode(MM_ANISOTROPIC);
        // The renderer places the object on paper, print offset included.
        const LONG offset = options.Printing() ? kPrintOffset : 0;
        // The item's corner becomes the origin and its size fills the image. For an item at 100
        // that is 50 wide, x 125 falls on pixel 50 of 100. The origin includes the same offset as
        // the renderer's placing, so the two cancel out.
        dc.SetWindowOrg(ClampLong(std::int64_t(r.left) + offset), ClampLong(std::int64_t(r.top) + offset));
        dc.SetWindowExt(int(w), int(h));
        dc.SetViewportExt(image.width(), image.height());
        CPageRenderer(canvas, options).DrawObject(&dc, nullptr, obj, 0);
    }
    const QByteArray png = PngOf(image);
    // Hashed from the drawn result, so items that look the same share a key. The prefix keeps it
    // apart from the bitmap keys.
    const QByteArray key = "item:" + QCryptographicHash::hash(png, QCryptographicHash::Sha1);
    const QString href = parts.Picture(key, [&] { return image; });
    if (!href.isEmpty())
        out += QStringLiteral("<img class=\"p\" src=\"%1\" alt=\"\" style=\"%2\"/>\n").arg(href, Placed(r));
}

// Up to ten significant digits without trailing zeros, with a point as decimal sign whatever the
// locale.
QString Num(double v) { return QString::number(v, 'g', 10); }

void AddLineDrawing(QString& out, const CPageObject& obj, RECT r)
{
    const OBJECTRECORD& rec = obj.Record();
    CPen pen;
    const std::int64_t dx = std::int64_t(r.right) - r.left, dy = std::int64_t(r.bottom) - r.top;
    // The pen is made first, as the result of MakeLinePen goes into the rectangle of the shape.
    r = CPageRenderer::LineShapeRect(
        r, CPageRenderer::MakeLinePen(rec.m_nLineWidth, rec.m_nLineStyle, &pen, obj.GetLineColor()));
    // A pen may report a width of 0; the stroke is then one unit.
    const int width = std::max(1, pen.Width());
    const bool thin = width <= 1;
    // Pens stroke through pixel centres; figures lie in the box half a unit inside
    // the rectangle's first and last pixels.
    const double l = r.left + 0.5, t = r.top + 0.5;
    // Edges 10 and 20 give a start of 10.5 and a width of 9, up to the centre of pixel 19. One
    // pixel gives a width of 0, which is still drawn; an empty rectangle gives -1 and is skipped
    // below.
    const double fw = double(r.right) - r.left - 1, fh = double(r.bottom) - r.top - 1;
    QString stroke = QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"").arg(CssColor(obj.GetLineColor())).arg(width);
    const QString fill = CssColor(obj.GetFillColor());
    // Wider pens are drawn solid, whatever their style says.
    if (thin && pen.Style() == PS_DASH)
        stroke += QStringLiteral(" stroke-dasharray=\"18 6\"");
    QString shape;
    switch (rec.m_nLineShape) {
    case ID_LINE_STRAIGHT: {
        // The page's y grows downwards, so a rising line starts at the bottom left.
        QPointF a(r.left, rec.m_bLineRising ? r.bottom : r.top), b(r.right, rec.m_bLineRising ? r.top : r.bottom);
        // One unit wide, a level or upright line covers the cells from its first
        // point up to its last.
        const QPointF half = thin && a.y() == b.y()   ? QPointF(0, 0.5)
                             : thin && a.x() == b.x() ? QPointF(0.5, 0)
                                                      : QPointF(0.5, 0.5);
        // A thin level line from (10,5) to (20,5) is moved to y 5.5 only. With butt ends it covers
        // the cells 10 to 19 of row 5.
        a += half;
        b += half;
        shape = QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" fill=\"none\" %5 stroke-linecap=\"%6\"/>")
                    .arg(Num(a.x()), Num(a.y()), Num(b.x()), Num(b.y()), stroke,
                         thin ? QStringLiteral("butt") : QStringLiteral("round"));
        break;
    }
    case ID_LINE_RECT:
        if (fw >= 0 && fh >= 0)
            shape = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" %5 "
                                   "stroke-linejoin=\"%6\"/>")
                        .arg(Num(l), Num(t), Num(fw), Num(fh), stroke,
                             thin ? QStringLiteral("miter") : QStringLiteral("round"));
        break;
    case ID_LINE_RECT_FILLED:
        if (fw >= 0 && fh >= 0)
            shape = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" %6/>")
                        .arg(Num(l), Num(t), Num(fw), Num(fh), fill, stroke);
        break;
    case ID_LINE_ELLIPSE:
    // Both kinds share this branch and differ only in the fill.
    case ID_LINE_ELLIPSE_FILLED:
        if (fw >= 0 && fh >= 0)
            shape = QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\" %6/>")
                        .arg(Num(l + fw / 2), Num(t + fh / 2), Num(fw / 2), Num(fh / 2),
                             rec.m_nLineShape == ID_LINE_ELLIPSE_FILLED ? fill : QStringLiteral("none"),
                             stroke);
        break;
    default:  // freehand and unknown shapes draw nothing
        break;
    }
    // EpubPageContent compares lengths to see whether SVG was written, so nothing may be appended
    // here.
    if (shape.isEmpty())
        return;
    // Room for the pen around the shape.
    const std::int64_t m = width + 2;
    // The smaller edge is taken, as the ends of a line may be exchanged.
    const std::int64_t x0 = std::int64_t(std::min(r.left, r.right)) - m;
    const std::int64_t y0 = std::int64_t(std::min(r.top, r.bottom)) - m;
    // The margin counts on both sides: a pen of 3 has a margin of 5, so a width of 100 becomes
    // 110.
    const std::int64_t bw = std::abs(dx) + 2 * m, bh = std::abs(dy) + 2 * m;
    // Width and height serve both as the element's size and as the viewBox size. One SVG unit is
    // thus one pixel, and the shape keeps its page coordinates.
    out += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"d\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"%3 %4 %1 %2\" style=\"left:%5;top:%6\">%7</svg>\n")
               .arg(bw)
               .arg(bh)
               .arg(x0)
               .arg(y0)
               .arg(Px(x0), Px(y0), shape);
}

// The table directory of a font file: the offset of a table, or -1.
qsizetype TableOffset(const QByteArray& font, const char* tag)
{
    // Reads past the end give 0, so a file cut short shows no tables instead of being read beyond
    // its data.
    auto u16 = [&](qsizetype at) {
        return at + 2 <= font.size() ? (std::uint8_t(font[at]) << 8) | std::uint8_t(font[at + 1]) : 0;
    };
    auto u32 = [&](qsizetype at) { return (std::uint32_t(u16(at)) << 16) | std::uint32_t(u16(at + 2)); };
    const int tables = u16(4);
    for (int i = 0; i < tables; ++i) {
        // The directory follows a header of 12 bytes with 16 bytes a table: tag, checksum, offset
        // and length. The offset is therefore read 8 bytes into the record.
        const qsizetype record = 12 + qsizetype(i) * 16;
        if (record + 16 > font.size())
            break;
        if (font.mid(record, 4) == QByteArray(tag, 4)) {
            const qsizetype at = qsizetype(u32(record + 8));
            // An offset beyond the file counts as a missing table.
            return at < font.size() ? at : -1;
        }
    }
    return -1;
}

// Ascent and descent of the horizontal header over the em, as the font engine
// here takes them: readers that honour them put each baseline where it is drawn.
bool FontMetrics(const QByteArray& font, double* ascent, double* descent)
{
    const qsizetype head = TableOffset(font, "head"), hhea = TableOffset(font, "hhea");
    // Checks the furthest bytes read below, as s16 does no checking of its own.
    if (head < 0 || hhea < 0 || head + 20 > font.size() || hhea + 8 > font.size())
        return false;
    auto s16 = [&](qsizetype at) { return std::int16_t((std::uint8_t(font[at]) << 8) | std::uint8_t(font[at + 1])); };
    // Units per em are unsigned, hence the cast back. With 1000 units, an ascender of 880 and a
    // descender of -120 give 0.88 and 0.12; the header stores the descender as negative.
    const double upm = std::uint16_t(s16(head + 18));
    if (upm <= 0 || s16(hhea + 4) <= 0)
        return false;
    *ascent = s16(hhea + 4) / upm;
    *descent = -s16(hhea + 6) / upm;
    return true;
}

}  // namespace

// Qt's function covers the ampersand, the angle brackets and the double quote; the apostrophe is
// added here.
QString XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// Stores a new picture file and returns its reference, or an empty string, with nothing stored,
// when there is no image or it cannot be encoded.
QString CEpubParts::AddPicture(const QByteArray& key, const QImage& image)
{
    if (image.isNull())
        return {};
    const QByteArray png = PngOf(image);
    if (png.isEmpty())
        return {};
    // Numbered from the count of keys before this one is added, so the first is picture-001.png.
    // The key must be new: a repeated one would not raise the count, and the next picture would
    // get the same name.
    const QString href = QStringLiteral("images/picture-%1.png").arg(m_pictures.size() + 1, 3, 10, QLatin1Char('0'));
    m_pictures.insert(key, href);
    m_files.push_back(EpubFile{href, QStringLiteral("image/png"), png, QString()});
    return href;
}

QString CEpubParts::TextStyle(const LOGFONT& lf, COLORREF color, LONG lineHeight, const QString& family,
                              const QString& fallback)
{
    // A negative height gives the character size, so -24 becomes 24px. Zero stands for a default
    // of 16.
    const LONG size = lf.lfHeight < 0 ? -lf.lfHeight : (lf.lfHeight == 0 ? 16 : lf.lfHeight);
    QString families = QStringLiteral("\"%1\"").arg(FontAlias(family));
    if (!fallback.isEmpty() && fallback != family)
        families += QStringLiteral(",\"%1\"").arg(FontAlias(fallback));
    families += QLatin1Char(',') + GenericFamily(family);
    QString css = QStringLiteral("font-family:%1;font-size:%2;line-height:%3").arg(families, Px(size), Px(lineHeight));
    if (lf.lfWeight >= 600)
        css += QStringLiteral(";font-weight:bold");
    if (lf.lfItalic)
        css += QStringLiteral(";font-style:italic");
    // With only one of the two set, the join leaves a blank at one end, which is trimmed off.
    if (lf.lfUnderline || lf.lfStrikeOut)
        css += QStringLiteral(";text-decoration:%1")
                   .arg(QStringList{lf.lfUnderline ? QStringLiteral("underline") : QString(),
                                    lf.lfStrikeOut ? QStringLiteral("line-through") : QString()}
                            .join(QLatin1Char(' '))
                            .trimmed());
    css += QStringLiteral(";color:") + CssColor(color);
    // Columns right to left; the lines' single-byte characters are turned by a
    // class of their own.
    if (IsVerticalFont(lf))
        css += QStringLiteral(";writing-mode:vertical-rl;text-orientation:mixed");
    // Only looks the family up, which creates an empty entry. Families that gain no characters are
    // passed over when the fonts are written.
    m_characters[family];
    if (!fallback.isEmpty())
        m_characters[fallback];
    // The declarations themselves are the key, so texts that look alike share a class. Numbers
    // start at 1 in order of first use.
    auto it = m_styleIndex.find(css);
    if (it == m_styleIndex.end())
        it = m_styleIndex.emplace(css, int(m_styleIndex.size()) + 1).first;
    return QStringLiteral("t%1").arg(it->second);
}

// A set, so a character used many times is kept once.
void CEpubParts::UseCharacters(const QString& family, const std::u16string& text)
{
    std::set<char32_t>& set = m_characters[family];
    for (char16_t c : text)
        set.insert(c);
}

// Writes one font subset for each family used, then the style sheet that names them. It works from
// what the pages have registered so far; characters added later would be in no font.
void CEpubParts::AddFontsAndStyles(const QString& cssHref, COLORREF background)
{
    QString css;
    int n = 0;
    for (const auto& [family, characters] : m_characters) {
        if (characters.empty())
            continue;
        // Without a file, or when no subset can be made, the family gets no font-face rule and its
        // text falls back to the next name in its class.
        const FontFileRef file = FindFontFile(family);
        if (file.path.isEmpty())
            continue;
        const QByteArray font = SubsetFont(file, characters);
        if (font.isEmpty())
            continue;
        // Counted only here, so skipped families leave no gaps in the numbers.
        const QString href = QStringLiteral("fonts/font-%1.ttf").arg(++n);
        m_files.push_back(EpubFile{href, QStringLiteral("font/ttf"), font, QString()});
        css += QStringLiteral("@font-face {\n  font-family: \"%1\";\n  src: url(\"%2\") format(\"truetype\");\n")
                   .arg(FontAlias(family), href);
        double ascent = 0, descent = 0;
        // Fonts whose tables cannot be read keep the reader's own line metrics.
        if (FontMetrics(font, &ascent, &descent))
            css += QStringLiteral("  ascent-override: %1%;\n  descent-override: %2%;\n  line-gap-override: 0%;\n")
                       .arg(Num(ascent * 100), Num(descent * 100));
        css += QStringLiteral("}\n");
    }
    // The page is the positioned parent, so the left and top of each element count from its
    // corner, and whatever reaches beyond the page is cut off.
    css += QStringLiteral(
               "html, body { margin: 0; padding: 0; }\n"
               ".page { position: relative; width: %1px; height: %2px; overflow: hidden; background-color: #ffffff; }\n"
               ".l { position: absolute; margin: 0; padding: 0; white-space: pre; font-kerning: none; "
               "font-variant-ligatures: none; }\n"
               ".o { overflow: hidden; box-sizing: border-box; background-color: %3; }\n"
               ".s { text-orientation: sideways; }\n"
               ".p, .d { position: absolute; }\n"
               ".and { mix-blend-mode: darken; }\n")
               .arg(kPageAreaWidth)
               .arg(kPageAreaHeight)
               .arg(CssColor(background));
    // The index is keyed by declarations; pairs with the number in front sort the classes by
    // number instead.
    std::vector<std::pair<int, QString>> styles;
    for (const auto& [declarations, index] : m_styleIndex)
        styles.emplace_back(index, declarations);
    std::sort(styles.begin(), styles.end());
    for (const auto& [index, declarations] : styles)
        css += QStringLiteral(".t%1 { %2; }\n")
                   .arg(index)
                   .arg(QString(declarations).replace(QLatin1Char(';'), QStringLiteral("; ")));
    // Added after the fonts, once the rules for all of them are in the text.
    m_files.push_back(EpubFile{cssHref, QStringLiteral("text/css"), css.toUtf8(), QString()});
}

QString EpubPageContent(const CPageCanvas& canvas, UINT page, const CRenderOptions& options, CEpubParts& parts,
                        bool* svg)
{
    *svg = false;
    QString out;
    // Elements are written in drawing order, and later ones cover earlier ones where they overlap.
    for (const CPageObject* obj : DrawingOrder(canvas, canvas.BuildPageList(page))) {
        // Snapping affects only this copy; the object keeps its rectangle.
        const RECT r = DrawnRect(*obj, options);
        switch (obj->GetType()) {
        case OBJTYPE_TEXT:
            AddText(out, *obj, r, options.m_textRules, parts);
            break;
        case OBJTYPE_BITMAP:
            AddBitmap(out, *obj, r, parts);
            break;
        case OBJTYPE_OLE:
            AddItem(out, canvas, *obj, r, options, parts);
            break;
        case OBJTYPE_LINE: {
            // A shape that draws nothing leaves the length unchanged, so *svg becomes true only if
            // SVG was really written. Once true it stays so for the page.
            const qsizetype before = out.size();
            AddLineDrawing(out, *obj, r);
            *svg = *svg || out.size() != before;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// The title is plain text and is escaped here. Content and cssHref go in as they are, so they must
// already be valid markup.
QByteArray EpubPageDocument(const QString& title, const QString& content, const QString& cssHref)
{
    // Title, reference and content are filled in by one call, so a percent mark inside them is not
    // taken for a place to fill.
    const QString doc = QStringLiteral(
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE html>\n"
                            "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                            "xml:lang=\"ja\" lang=\"ja\">\n"
                            "<head>\n"
                            "<meta charset=\"UTF-8\"/>\n"
                            "<meta name=\"viewport\" content=\"width=%1, height=%2\"/>\n"
                            "<title>%3</title>\n"
                            "<link rel=\"stylesheet\" type=\"text/css\" href=\"%4\"/>\n"
                            "</head>\n"
                            "<body>\n"
                            "<div class=\"page\">\n%5</div>\n"
                            "</body>\n"
                            "</html>\n")
                            .arg(kPageAreaWidth)
                            .arg(kPageAreaHeight)
                            .arg(XmlEscaped(title), cssHref, content);
    return doc.toUtf8();
}
