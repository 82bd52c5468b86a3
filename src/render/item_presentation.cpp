#include "render/item_presentation.h"

#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QSvgRenderer>

#include "document/cntr_item.h"
#include "document/ole_package.h"
#include "platform/byte_order.h"
#include "platform/dib_decoder.h"
#include "platform/png_reader.h"
#include "render/self_contained_svg.h"

namespace {

// Pictures are kept at most this large (16 MB); they are drawn stretched anyway.
constexpr int kMaxPictureSide = 2048;
// Larger PNG files are read row by row into that size; beyond this many pixels
// reading takes seconds, and the item shows its icon instead.
constexpr std::uint64_t kMaxPngPixels = std::uint64_t(1) << 28;
constexpr int kIconSize = 32;
constexpr std::uint32_t CF_DIB = 8;

QSize Bounded(QSize size)
{
    if (size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide)
        return size;
    return size.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage DecodeSvg(const QByteArray& bytes)
{
    QSvgRenderer svg(SelfContainedSvg(bytes));
    if (!svg.isValid())
        return {};
    QSize size = svg.defaultSize();
    if (size.isEmpty())
        size = QSize(512, 512);
    QImage image(Bounded(size), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

QImage DecodePicture(const std::vector<std::uint8_t>& data, const QMimeType& mime)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    if (mime.inherits(QStringLiteral("image/svg+xml")))
        return DecodeSvg(bytes);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (!IsRasterFormat(format))
        return {};
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    const QSize bounded = Bounded(size);
    QImage image;
    if (bounded == size) {
        image = reader.read();
    } else if (format == "png") {
        // Decoded whole, a large PNG would pass the readers' memory limit.
        image = DecodePngScaled(data, bounded, kMaxPngPixels);
    } else {
        reader.setScaledSize(bounded);
        image = reader.read();
    }
    // Drawn over the page below, as its transparency says.
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// A foreign object's cached presentation ("\2OlePres000" ...), when it is a DIB.
QImage PresentationDib(const CStorageNode& storage)
{
    for (const CStorageNode& child : storage.children) {
        if (child.isStorage || child.name.rfind("\x02OlePres", 0) != 0)
            continue;
        const std::vector<std::uint8_t>& d = child.data;
        std::size_t at = 0;
        auto u32 = [&](std::uint32_t* v) {
            if (d.size() - at < 4)
                return false;
            *v = le::u32(d.data() + at);
            at += 4;
            return true;
        };
        std::uint32_t marker = 0, format = 0, deviceSize = 0, skip = 0, size = 0;
        if (!u32(&marker) || (marker != 0xFFFFFFFF && marker != 0xFFFFFFFE) || !u32(&format) || format != CF_DIB)
            continue;
        // Target device, then aspect, lindex, advise flags, reserved, width, height.
        if (!u32(&deviceSize) || deviceSize < 4 || d.size() - at < deviceSize - 4)
            continue;
        at += deviceSize - 4;
        bool ok = true;
        for (int i = 0; i < 6 && ok; ++i)
            ok = u32(&skip);
        if (!ok || !u32(&size) || d.size() - at < size)
            continue;
        QImage image = DecodeDib(std::span(d.data() + at, size));
        if (!image.isNull())
            return image;
    }
    return {};
}

// Where the desktop's icon themes are, asked of QIcon once: it belongs to the
// user-interface thread, and pages may be drawn on others.
struct IconThemes {
    QStringList themes;
    QStringList roots;
};

const IconThemes& Themes()
{
    static const IconThemes found = [] {
        IconThemes t;
        t.themes = QStringList{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("Adwaita"),
                               QStringLiteral("hicolor")};
        t.themes.removeAll(QString());
        t.themes.removeDuplicates();
        t.roots = QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons");
        return t;
    }();
    return found;
}

// The icon of a kind from those themes, read as a file, since pixmaps are for
// the user-interface thread too.
QImage IconFor(const QMimeType& mime)
{
    const auto& [themes, roots] = Themes();
    for (const QString& name : {mime.iconName(), mime.genericIconName(), QStringLiteral("text-x-generic")})
        for (const QString& theme : themes)
            for (const QString& root : roots) {
                QImage png(QStringLiteral("%1/%2/%3x%3/mimetypes/%4.png").arg(root, theme).arg(kIconSize).arg(name));
                if (png.isNull())
                    continue;
                // Laid on the colour of the box it is shown in.
                QImage icon(png.size(), QImage::Format_RGB32);
                icon.fill(QColor(0xF0, 0xF0, 0xF0));
                QPainter(&icon).drawImage(0, 0, png);
                return icon;
            }
    return {};
}

std::shared_ptr<const CItemPresentation> Make(const CKivelonCntrItem& item)
{
    auto p = std::make_shared<CItemPresentation>();
    const QMimeDatabase mimes;
    if (std::optional<PackagedFile> file = ReadPackage(item.Storage())) {
        const QByteArray head(reinterpret_cast<const char*>(file->data.data()),
                              qsizetype(std::min<std::size_t>(file->data.size(), 4096)));
        const QMimeType mime = mimes.mimeTypeForFileNameAndData(SafeFileName(file->label), head);
        p->name = SafeFileName(file->label);
        p->picture = DecodePicture(file->data, mime);
        if (p->picture.isNull())
            p->icon = IconFor(mime);
        return p;
    }
    p->picture = PresentationDib(item.Storage());
    p->name = QStringLiteral("埋め込みオブジェクト %1").arg(item.GetItemNumber());
    if (p->picture.isNull())
        p->icon = IconFor(mimes.mimeTypeForName(QStringLiteral("application/octet-stream")));
    return p;
}

}  // namespace

void PrepareItemPresentations()
{
    Themes();
}

std::shared_ptr<const CItemPresentation> ItemPresentation(const CKivelonCntrItem& item)
{
    return item.Presentation(Make);
}
