#include "res/pictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <algorithm>

#include "res/command_table.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

// The picture files are compiled into an object library of their own; naming
// its initialiser here makes a program that links kv_res without them fail
// to link instead of showing empty buttons. Q_INIT_RESOURCE must stand
// outside any namespace.
static void InitPictureFiles()
{
    Q_INIT_RESOURCE(kv_pictures);
}

namespace {

constexpr QSize kSmallButton(16, 15);
constexpr QSize kLargeButton(32, 30);
constexpr QSize kSplash(532, 266);
constexpr QSize kAboutLogo(200, 56);
constexpr QSize kAboutPicture(128, 96);
// Icons up to this size are pixel art; larger ones are drawn from the SVG.
constexpr int kLargestPixelIcon = 64;

QString PicturePath(const QString& relative)
{
    static const bool registered = (InitPictureFiles(), true);
    (void)registered;
    return QStringLiteral(":/pictures/") + relative;
}

QImage Load(const QString& relative)
{
    const QImage image(PicturePath(relative));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QImage Render(const QString& relative, QSize size)
{
    QSvgRenderer svg(PicturePath(relative));
    if (!svg.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(), size));
    painter.end();
    return image;
}

// Button files are named after their command: ID_FILE_NEW is file-new.xpm.
QString ButtonPath(int commandId, QSize design)
{
    const CommandInfo* command = FindCommand(commandId);
    if (!command)
        return {};
    QString name = QString::fromLatin1(command->name);
    if (!name.startsWith(QLatin1String("ID_")))
        return {};
    name = name.mid(3).toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    return QStringLiteral("buttons/%1x%2/%3.xpm").arg(design.width()).arg(design.height()).arg(name);
}

QImage ButtonDesign(int commandId, QSize design)
{
    const QString path = ButtonPath(commandId, design);
    return path.isEmpty() ? QImage() : Load(path);
}

bool OnDrawBar(int commandId)
{
    const ToolBarResource* bar = FindToolBar(IDR_DRAWBAR);
    return std::find(bar->buttons.begin(), bar->buttons.end(), commandId) != bar->buttons.end();
}

// Whole multiples keep the pixels square and sharp; anything else is scaled
// smoothly and centred, keeping the proportions.
QImage Resized(const QImage& design, QSize size)
{
    if (design.isNull() || design.size() == size)
        return design;
    const int fx = size.width() / design.width();
    const int fy = size.height() / design.height();
    if (fx >= 1 && fx == fy && size.width() % design.width() == 0 && size.height() % design.height() == 0)
        return design.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage scaled = design.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return out;
}

// The sizes `name` is drawn at in pixel art: icons/<name>-<size>.xpm.
QList<int> PixelIconSizes(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z]+-(\\d+)\\.xpm$"));
    QList<int> sizes;
    const QStringList files = QDir(PicturePath(QStringLiteral("icons"))).entryList({name + QStringLiteral("-*.xpm")});
    for (const QString& file : files) {
        const QRegularExpressionMatch match = pattern.match(file);
        if (match.hasMatch())
            sizes << match.captured(1).toInt();
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Small icons stay pixel art: the drawing of that size, else the largest one
// the size is a whole multiple of, enlarged, else the largest smaller one,
// centred. Larger icons are drawn smoothly.
QImage Icon(const QString& name, int size)
{
    if (size < 16)
        return {};
    if (size > kLargestPixelIcon)
        return Render(QStringLiteral("icons/%1.svg").arg(name), QSize(size, size));
    const QList<int> sizes = PixelIconSizes(name);
    int multiple = 0;
    int smaller = 0;
    for (int drawn : sizes) {
        if (size % drawn == 0)
            multiple = drawn;
        if (drawn < size)
            smaller = drawn;
    }
    const int chosen = multiple ? multiple : smaller;
    if (!chosen)
        return {};
    const QImage design = Load(QStringLiteral("icons/%1-%2.xpm").arg(name).arg(chosen));
    if (design.isNull() || size % chosen == 0)
        return design.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage((size - chosen) / 2, (size - chosen) / 2, design);
    painter.end();
    return out;
}

// The hot spot follows the size in an XPM's first line: "32 32 3 1 3 5".
QPoint XpmHotSpot(const QString& relative)
{
    QFile file(PicturePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression values(QStringLiteral("\"\\s*\\d+\\s+\\d+\\s+\\d+\\s+\\d+\\s+(\\d+)\\s+(\\d+)\\s*\""));
    const QRegularExpressionMatch match = values.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint();
}

}  // namespace

bool HasToolButtonPicture(int commandId)
{
    const QString path = ButtonPath(commandId, kSmallButton);
    return !path.isEmpty() && QFile::exists(PicturePath(path));
}

QImage ToolButtonPicture(int commandId, QSize size)
{
    if (!size.isValid() || size.isEmpty())
        size = OnDrawBar(commandId) ? kLargeButton : kSmallButton;
    QImage design;
    if (size.width() >= kLargeButton.width() && size.height() >= kLargeButton.height())
        design = ButtonDesign(commandId, kLargeButton);
    if (design.isNull())
        design = ButtonDesign(commandId, kSmallButton);
    return Resized(design, size);
}

QImage CursorPicture(int cursorId, QPoint* hotSpot)
{
    QString path;
    switch (cursorId) {
    case IDC_HAND_OPEN: path = QStringLiteral("cursors/hand-open.xpm"); break;
    case IDC_HAND_GRAB: path = QStringLiteral("cursors/hand-grab.xpm"); break;
    default: return {};
    }
    if (hotSpot)
        *hotSpot = XpmHotSpot(path);
    return Load(path);
}

QImage SplashPicture()
{
    return Render(QStringLiteral("splash.svg"), kSplash);
}

QImage AboutPicture(int bitmapId)
{
    switch (bitmapId) {
    case IDB_ABOUT_LOGO: return Render(QStringLiteral("about-logo.svg"), kAboutLogo);
    case IDB_ABOUT_PICTURE: return Render(QStringLiteral("about-picture.svg"), kAboutPicture);
    default: return {};
    }
}

QImage AppIcon(int size)
{
    return Icon(QStringLiteral("app"), size);
}

QImage DocumentIcon(int size)
{
    return Icon(QStringLiteral("document"), size);
}
