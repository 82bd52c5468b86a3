// kivelon-pictures OUTDIR: writes every picture of the program as PNG files,
// the icons in the freedesktop icon-theme layout for installing, and a contact
// sheet that shows all of them at 1:1 and enlarged.

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>
#include <cstdio>

#include "res/command_table.h"
#include "res/pictures.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

namespace {

// Covers the five sizes drawn by hand, 64 as an enlarged drawing, and 128 and 256 rendered from
// the SVG.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Reports a failure on stderr and returns false without stopping the run. A null image counts as a
// failure too, so a tool-bar command without a picture shows up in the exit code.
bool Save(const QImage& image, const QString& path)
{
    // QImage::save does not create directories, so the target's parents are made first.
    QDir().mkpath(QFileInfo(path).path());
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "kivelon-pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage Enlarged(const QImage& image, int factor)
{
    // Repeats pixels without smoothing so that single pixels stay visible: a 16 x 15 button at
    // factor 4 becomes 64 x 60.
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Transparent areas shown on a light checkerboard, as picture editors do.
void Checker(QPainter& p, const QRect& r)
{
    p.save();
    // The cells are 8 pixels wide and high, but an area may end inside one. For a height of 60 the
    // last row starts at 56 and would reach 63; the clip cuts it at 59.
    p.setClipRect(r);
    for (int y = r.top(); y <= r.bottom(); y += 8) {
        for (int x = r.left(); x <= r.right(); x += 8)
            p.fillRect(x, y, 8, 8, ((x - r.left()) / 8 + (y - r.top()) / 8) % 2 ? QColor(0xe6, 0xe6, 0xe6) : Qt::white);
    }
    p.restore();
}

QImage ContactSheet()
{
    constexpr int kWidth = 1400;
    // The height is a working limit, cropped at the end to what was used. Everything drawn has to
    // fit within 2000 rows, so raise it when adding sections.
    QImage sheet(kWidth, 2000, QImage::Format_ARGB32);
    sheet.fill(QColor(0xf4, 0xf1, 0xea));
    QPainter p(&sheet);
    QFont label(QStringLiteral("IPAPGothic"));
    label.setPixelSize(12);
    p.setFont(label);
    p.setPen(Qt::black);

    int y = 10;
    for (const ToolBarResource& bar : ToolBarResources()) {
        p.drawText(10, y + 12, QStringLiteral("%1  %2").arg(bar.resourceId).arg(bar.Caption()));
        y += 18;
        // Both button sizes end up 64 x 60 on the sheet: 32 x 30 doubled or 16 x 15 times four.
        const int factor = bar.buttonSize.width() >= 32 ? 2 : 4;
        const QSize big = bar.buttonSize * factor;
        int x = 10;
        for (int id : bar.buttons) {
            if (id == ID_SEPARATOR) {
                x += 10;
                continue;
            }
            const QImage picture = ToolButtonPicture(id);
            Checker(p, QRect(QPoint(x, y), big));
            p.drawImage(x, y, Enlarged(picture, factor));
            p.fillRect(x, y + big.height() + 4, bar.buttonSize.width() + 4, bar.buttonSize.height() + 4,
                       QColor(0xd4, 0xd0, 0xc8));
            p.drawImage(x + 2, y + big.height() + 6, picture);
            x += big.width() + 8;
        }
        // Below the enlarged picture come a gap of 4 and a swatch 4 higher than the button. For 16
        // x 15 that is 60 + 4 + 19 = 83 of the 95 added, leaving 12 before the next caption.
        y += big.height() + bar.buttonSize.height() + 20;
        if (bar.buttonSize.width() < 32)
            continue;
        // The draw bar's buttons also come small, for menus.
        x = 10;
        for (int id : bar.buttons) {
            // A size below 32 x 30 makes ToolButtonPicture use the small drawing.
            const QImage small = ToolButtonPicture(id, QSize(16, 15));
            Checker(p, QRect(x, y, 64, 60));
            p.drawImage(x, y, Enlarged(small, 4));
            p.fillRect(x, y + 64, 20, 19, QColor(0xd4, 0xd0, 0xc8));
            p.drawImage(x + 2, y + 66, small);
            x += 72;
        }
        y += 95;
    }

    p.drawText(10, y + 12, QStringLiteral("cursors 144 / 145 (hot spot in red), icons"));
    y += 18;
    int x = 10;
    for (int id : {IDC_HAND_OPEN, IDC_HAND_GRAB}) {
        QPoint hot;
        const QImage cursor = CursorPicture(id, &hot);
        Checker(p, QRect(x, y, 128, 128));
        p.drawImage(x, y, Enlarged(cursor, 4));
        // Marks one cursor pixel at the sheet's scale: a hot spot of (3, 5) gives a 4 x 4 square
        // at offset (12, 20).
        p.fillRect(x + hot.x() * 4, y + hot.y() * 4, 4, 4, Qt::red);
        p.fillRect(x + 132, y, 36, 36, QColor(0x60, 0x90, 0xd0));
        p.drawImage(x + 134, y + 2, cursor);
        x += 180;
    }
    for (auto icon : {&AppIcon, &DocumentIcon}) {
        // Each row starts again at x, right of the cursors, so that document icons line up beneath
        // application icons of the same size.
        int ix = x;
        for (int size : {16, 32, 48, 64, 128}) {
            p.drawImage(ix, y, icon(size));
            ix += size + 8;
        }
        Checker(p, QRect(ix, y, 64, 64));
        p.drawImage(ix, y, Enlarged(icon(16), 4));
        ix += 72;
        Checker(p, QRect(ix, y, 128, 128));
        p.drawImage(ix, y, Enlarged(icon(32), 4));
        // The tallest picture in the row is 128 high, leaving 8 between rows.
        y += 136;
    }
    y += 10;
    p.drawImage(10, y, SplashPicture());
    p.drawImage(560, y, AboutPicture(IDB_ABOUT_LOGO));
    p.drawImage(560, y + 70, AboutPicture(IDB_ABOUT_PICTURE));
    p.drawImage(780, y, AppIcon(256));
    p.drawImage(1060, y, DocumentIcon(256));
    // Clears the splash picture, the tallest here at 266.
    y += 270;
    p.end();
    return sheet.copy(0, 0, kWidth, y + 10);
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QGuiApplication is constructed, so the default has to be set
    // first. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The list includes the program name, so 2 means exactly one argument.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kivelon-pictures OUTDIR\n");
        return 2;
    }
    const QDir out(args[1]);
    // Collected with &= and not &&, so every remaining picture is still written after a failure.
    bool ok = true;

    for (const ToolBarResource& bar : ToolBarResources()) {
        // Counts buttons only. Separators are skipped before the increment, so the two-digit
        // numbers run 00, 01, 02 without gaps.
        int index = 0;
        for (int id : bar.buttons) {
            if (id == ID_SEPARATOR)
                continue;
            const QString name = QStringLiteral("buttons/%1-%2-%3.png")
                                     .arg(bar.resourceId)
                                     .arg(index++, 2, 10, QLatin1Char('0'))
                                     .arg(CommandName(id));
            ok &= Save(ToolButtonPicture(id), out.filePath(name));
        }
    }
    for (int id : {IDC_HAND_OPEN, IDC_HAND_GRAB}) {
        QPoint hot;
        QImage cursor = CursorPicture(id, &hot);
        // PNG has no field for a hot spot, so it travels as a text entry such as "3,5".
        cursor.setText(QStringLiteral("HotSpot"), QStringLiteral("%1,%2").arg(hot.x()).arg(hot.y()));
        ok &= Save(cursor, out.filePath(QStringLiteral("cursors/cursor-%1.png").arg(id)));
    }
    for (int size : kIconSizes) {
        // One arg call fills both places, so 48 gives 48x48.
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/").arg(size);
        ok &= Save(AppIcon(size), out.filePath(dir + QStringLiteral("apps/kivelon.png")));
        ok &= Save(DocumentIcon(size), out.filePath(dir + QStringLiteral("mimetypes/application-x-kivelon.png")));
    }
    ok &= Save(SplashPicture(), out.filePath(QStringLiteral("splash-%1.png").arg(IDB_SPLASH)));
    for (int id : {IDB_ABOUT_LOGO, IDB_ABOUT_PICTURE})
        ok &= Save(AboutPicture(id), out.filePath(QStringLiteral("about-%1.png").arg(id)));
    ok &= Save(ContactSheet(), out.filePath(QStringLiteral("contact-sheet.png")));
    // 0 means every picture was written, 1 that at least one failed; wrong usage returned 2
    // earlier.
    return ok ? 0 : 1;
}
