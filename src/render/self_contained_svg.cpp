#include "render/self_contained_svg.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QStringView LocalName(QStringView qualified) { return qualified.mid(qualified.lastIndexOf(u':') + 1); }

// A picture in a data: URL, read as the renderer reads it: what follows the
// last "base64,".
bool IsRasterDataUrl(QStringView value)
{
    if (!value.startsWith(u"data:"))
        return false;
    const qsizetype at = value.lastIndexOf(u"base64,");
    if (at < 0)
        return false;
    QByteArray bytes = QByteArray::fromBase64(value.mid(at + 7).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return IsRasterFormat(QImageReader(&buffer).format());
}

bool KeepLink(QStringView element, QStringView value)
{
    // The renderer takes what an <image> names for a file, "#..." too.
    if (LocalName(element) == u"image")
        return IsRasterDataUrl(value);
    return value.startsWith(u'#');
}

}  // namespace

bool IsRasterFormat(const QByteArray& format)
{
    return format == "png" || format == "jpeg" || format == "gif" || format == "bmp";
}

QByteArray SelfContainedSvg(const QByteArray& svg)
{
    QXmlStreamReader in(svg);
    // As the renderer reads it: names as written, prefixes and all.
    in.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString element = in.qualifiedName().isEmpty() ? in.name().toString() : in.qualifiedName().toString();
            QXmlStreamAttributes kept;
            bool cut = false;
            for (const QXmlStreamAttribute& a : in.attributes()) {
                const QStringView name = a.qualifiedName().isEmpty() ? a.name() : a.qualifiedName();
                if (LocalName(name) == u"href" && !KeepLink(element, a.value()))
                    cut = true;
                else
                    kept.append(name.toString(), a.value().toString());
            }
            // An image without its picture shows nothing: it goes whole.
            if (cut && LocalName(element) == u"image") {
                in.skipCurrentElement();
                break;
            }
            writer.writeStartElement(element);
            writer.writeAttributes(kept);
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (in.isCDATA())
                writer.writeCDATA(in.text().toString());
            else
                writer.writeCharacters(in.text().toString());
            break;
        default:
            // The document type, processing instructions, comments and entities
            // that were not expanded stay out.
            break;
        }
    }
    if (in.hasError())
        return {};
    return out;
}
