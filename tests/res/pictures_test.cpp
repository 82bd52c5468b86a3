/*
 * Checks the program's pictures from two sides: through the functions that hand out images for
 * commands, cursors, the splash, the about box and icons, and by walking the compiled-in folder
 * :/pictures file by file. The tool-bar tables drive both sides, so a button added to a bar needs
 * a picture, and a small button file needs a command. Small helpers turn an image into something a
 * test can compare: a count of visible pixels, a check for half-covered ones, or its bytes.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <map>
#include <set>

#include "res/command_table.h"
#include "res/pictures.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"
#include "support/test_env.h"

namespace {

// Counts alpha other than 0, so half-covered pixels count too. A null image has no rows and gives
// 0, which fails the lower bounds the tests set.
int OpaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) != 0;
    }
    return n;
}

// Pixel art has no half-covered pixels: each is either painted or not.
bool Crisp(const QImage& image)
{
    // An image without pixels passes, as the loops never run. The tests therefore assert the size
    // before they ask this.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            if (a != 0 && a != 255)
                return false;
        }
    }
    return true;
}

QByteArray Bytes(const QImage& image)
{
    // One common format makes the bytes of two images comparable. At four bytes a pixel the lines
    // have no padding, whose contents could differ between equal pictures. QByteArray copies the
    // data, so the result outlives this local image.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes());
}

// The colours of palette.gpl, the one palette of the pixel art.
std::set<QRgb> Palette()
{
    // Read from the source tree, not from the compiled-in resources, so the test needs the sources
    // at hand.
    QFile file(SourcePath(QStringLiteral("src/res/pictures/palette.gpl")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Three numbers and then white space: "255 128 0 Orange" matches, header and comment lines do
    // not. A line that ends right after its third number is skipped as well, since the split took
    // its line break away.
    static const QRegularExpression swatch(QStringLiteral("^\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s"));
    std::set<QRgb> colours;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = swatch.match(line);
        // qRgb sets alpha to 255, so an entry compares equal to an opaque pixel without masking.
        if (m.hasMatch())
            colours.insert(qRgb(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    }
    return colours;
}

// "ID_FILE_NEW" is drawn in file-new.xpm.
std::string FileName(int commandId)
{
    // Cuts the three characters of "ID_" and adds no ".xpm", to match the bare names the file walk
    // cuts out of its paths.
    return CommandName(commandId).mid(3).toLower().replace(QLatin1Char('_'), QLatin1Char('-')).toStdString();
}

}  // namespace

TEST(Pictures, EveryToolBarButtonHasItsOwnPicture)
{
    // Shared by all bars and keyed by the 16 x 15 bytes. A command standing on two bars would be
    // reported as looking like itself.
    std::map<QByteArray, QString> seen;
    for (const ToolBarResource& bar : ToolBarResources()) {
        for (int id : bar.buttons) {
            if (id == ID_SEPARATOR)
                continue;
            const QString name = CommandName(id);
            EXPECT_TRUE(HasToolButtonPicture(id)) << name.toStdString();
            const QImage picture = ToolButtonPicture(id);
            // Asked without a size, a picture comes at the button size of the bar that holds its
            // command.
            ASSERT_EQ(picture.size(), bar.buttonSize) << name.toStdString();
            EXPECT_GE(OpaquePixels(picture), 12) << name.toStdString();
            EXPECT_TRUE(Crisp(picture)) << name.toStdString();
            // Menus show the draw bar's commands small as well.
            const QImage small = ToolButtonPicture(id, QSize(16, 15));
            ASSERT_EQ(small.size(), QSize(16, 15)) << name.toStdString();
            EXPECT_TRUE(Crisp(small)) << name.toStdString();

            // emplace keeps the entry already there, so on a clash the iterator names the earlier
            // command with the same pixels.
            const auto [it, fresh] = seen.emplace(Bytes(small), name);
            EXPECT_TRUE(fresh) << name.toStdString() << " looks like " << it->second.toStdString();
        }
    }
    // A command without a picture gives a null image, whether or not a size is asked for, and no
    // substitute drawing.
    EXPECT_FALSE(HasToolButtonPicture(ID_LINE_FREEHAND));
    EXPECT_TRUE(ToolButtonPicture(ID_LINE_FREEHAND).isNull());
    EXPECT_TRUE(ToolButtonPicture(4711, QSize(16, 15)).isNull());
}

TEST(Pictures, OtherButtonSizes)
{
    const QImage design = ToolButtonPicture(ID_FILE_NEW, QSize(16, 15));
    const QImage doubled = ToolButtonPicture(ID_FILE_NEW, QSize(32, 30));
    ASSERT_EQ(doubled.size(), QSize(32, 30));
    // Doubling repeats each pixel as a 2 x 2 block without blending: pixel (5, 3) must equal (2,
    // 1) of the small picture.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(doubled.pixel(x, y), design.pixel(x / 2, y / 2)) << x << "," << y;
    }
    // 24 is no whole multiple of 16 or 15, so just the size and a fair amount of paint, over 100
    // of 576 pixels, are asked for.
    const QImage odd = ToolButtonPicture(ID_TOOL_BITMAP, QSize(24, 24));
    EXPECT_EQ(odd.size(), QSize(24, 24));
    EXPECT_GT(OpaquePixels(odd), 100);
    EXPECT_EQ(ToolButtonPicture(ID_TOOL_CURSOR, QSize(64, 60)).size(), QSize(64, 60));
}

TEST(Pictures, HandCursors)
{
    const struct {
        int id;
        QPoint hotSpot;
    } cursors[] = {{IDC_HAND_OPEN, {3, 5}}, {IDC_HAND_GRAB, {2, 4}}};
    // Empty in the first round, where the comparison always holds; the second round then shows
    // that the two cursors differ.
    QByteArray previous;
    for (const auto& c : cursors) {
        // Starts outside the image, so a call that leaves the hot spot unset fails the checks
        // below.
        QPoint hot(-1, -1);
        const QImage cursor = CursorPicture(c.id, &hot);
        ASSERT_EQ(cursor.size(), QSize(32, 32)) << c.id;
        EXPECT_EQ(hot, c.hotSpot);
        EXPECT_TRUE(cursor.rect().contains(hot));
        EXPECT_NE(qAlpha(cursor.pixel(hot)), 0) << "hot spot off the hand of cursor " << c.id;
        EXPECT_GT(OpaquePixels(cursor), 200);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb p = cursor.pixel(x, y);
                // A transparent pixel may hold any colour value; a painted one must be opaque
                // black or opaque white.
                EXPECT_TRUE(qAlpha(p) == 0 || p == 0xff000000 || p == 0xffffffff) << c.id << " " << x << "," << y;
            }
        }
        EXPECT_NE(Bytes(cursor), previous);
        previous = Bytes(cursor);
    }
    EXPECT_TRUE(CursorPicture(146).isNull());
    // The hot spot argument can be left out.
    EXPECT_TRUE(CursorPicture(IDC_HAND_OPEN).size() == QSize(32, 32));
}

TEST(Pictures, SplashAboutAndIcons)
{
    const QImage splash = SplashPicture();
    ASSERT_EQ(splash.size(), QSize(532, 266));
    // The count equals the area, so the splash has no fully transparent pixel.
    EXPECT_EQ(OpaquePixels(splash), 532 * 266);

    EXPECT_EQ(AboutPicture(IDB_ABOUT_LOGO).size(), QSize(200, 56));
    EXPECT_GT(OpaquePixels(AboutPicture(IDB_ABOUT_LOGO)), 1000);
    EXPECT_EQ(AboutPicture(IDB_ABOUT_PICTURE).size(), QSize(128, 96));
    EXPECT_TRUE(AboutPicture(IDB_SPLASH).isNull());

    for (int size : {16, 24, 32, 48, 64, 256}) {
        const QImage app = AppIcon(size);
        const QImage doc = DocumentIcon(size);
        ASSERT_EQ(app.size(), QSize(size, size));
        ASSERT_EQ(doc.size(), QSize(size, size));
        // Integer division: at size 16 this asks for more than 256 / 3 = 85 painted pixels.
        EXPECT_GT(OpaquePixels(app), size * size / 3) << size;
        EXPECT_GT(OpaquePixels(doc), size * size / 3) << size;
        EXPECT_NE(Bytes(app), Bytes(doc)) << size;
        // From 64 up this test allows half-covered pixels, as smooth edges have.
        if (size < 64) {
            EXPECT_TRUE(Crisp(app)) << size;
            EXPECT_TRUE(Crisp(doc)) << size;
        }
    }
    EXPECT_TRUE(AppIcon(8).isNull());
    EXPECT_TRUE(DocumentIcon(0).isNull());
}

// The picture files are edited by hand or in paint programs: each must load,
// have the size of its kind, keep to the palette, and be found by the program
// (a misnamed button file would silently leave its command without it).
TEST(Pictures, PictureFilesAreWellFormed)
{
    const std::set<QRgb> palette = Palette();
    // Counts distinct colours: a swatch listed twice makes the set smaller, and a new colour in
    // palette.gpl means raising this number. It ends the test early, because without a palette the
    // pixel checks would say nothing.
    ASSERT_EQ(palette.size(), 24u);
    std::set<std::string> commands;
    std::set<std::string> drawBar;
    for (const ToolBarResource& bar : ToolBarResources()) {
        for (int id : bar.buttons) {
            if (id == ID_SEPARATOR)
                continue;
            commands.insert(FileName(id));
            if (bar.resourceId == IDR_DRAWBAR)
                drawBar.insert(FileName(id));
        }
    }
    // The number in the name is the side of the square: "icons/app-32.xpm" must hold 32 x 32
    // pixels.
    static const QRegularExpression iconName(QStringLiteral("^icons/(app|document)-(\\d+)\\.xpm$"));
    const std::set<QString> drawings = {
        QStringLiteral("splash.svg"), QStringLiteral("about-logo.svg"), QStringLiteral("about-picture.svg"),
        QStringLiteral("icons/app.svg"), QStringLiteral("icons/document.svg")};
    std::set<std::string> large;
    int files = 0;
    QDirIterator it(QStringLiteral(":/pictures"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(QStringLiteral(":/pictures/").size());
        const std::string where = name.toStdString();
        ++files;
        if (name.endsWith(QLatin1String(".svg"))) {
            EXPECT_TRUE(drawings.count(name)) << where << ": the program looks for no such file";
            QSvgRenderer svg(path);
            EXPECT_TRUE(svg.isValid()) << where;
            EXPECT_FALSE(svg.viewBoxF().isEmpty()) << where;
            continue;
        }
        ASSERT_TRUE(name.endsWith(QLatin1String(".xpm"))) << where << ": neither XPM nor SVG";
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << where;
        // "buttons/16x15/file-new.xpm" becomes "file-new". Cutting four characters relies on the
        // ".xpm" ending asserted above.
        const std::string base = name.section(QLatin1Char('/'), -1).chopped(4).toStdString();
        QSize expected;
        if (name.startsWith(QLatin1String("buttons/16x15/"))) {
            expected = QSize(16, 15);
            // Looks from file to command; the test of the tool-bar buttons looks from command to
            // picture.
            EXPECT_TRUE(commands.count(base)) << where << " is no tool-bar command";
        } else if (name.startsWith(QLatin1String("buttons/32x30/"))) {
            expected = QSize(32, 30);
            // Collected here and compared as a whole after the walk, which finds missing and
            // surplus files alike.
            large.insert(base);
        } else if (name.startsWith(QLatin1String("cursors/"))) {
            expected = QSize(32, 32);
        } else if (const QRegularExpressionMatch m = iconName.match(name); m.hasMatch()) {
            expected = QSize(m.captured(2).toInt(), m.captured(2).toInt());
        } else {
            ADD_FAILURE() << where << ": the program looks for no such file";
            continue;
        }
        EXPECT_EQ(image.size(), expected) << where;
        if (name.startsWith(QLatin1String("cursors/")))
            continue;  // black and white, checked with the cursors
        int offPalette = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Half-covered pixels count as off the palette, transparent ones are ignored.
                // Counting first gives one message a file instead of one a pixel.
                offPalette += qAlpha(p) != 0 && (qAlpha(p) != 255 || !palette.count(p));
            }
        }
        EXPECT_EQ(offPalette, 0) << where << ": pixels off the palette";
    }
    // On an empty folder none of the checks in the loop would run.
    EXPECT_GT(files, 0) << "no picture files compiled in";
    // Only the draw bar has large buttons, and each of its commands has one.
    EXPECT_EQ(large, drawBar);
}

// Icon sizes between the drawn ones stay crisp up to 64 and fill the square
// when they are a whole multiple of a drawing.
TEST(Pictures, IconsBetweenDrawnSizes)
{
    for (int size : {17, 40, 44, 63, 65, 100}) {
        for (auto icon : {&AppIcon, &DocumentIcon}) {
            const QImage image = icon(size);
            ASSERT_EQ(image.size(), QSize(size, size)) << size;
            // Asks for less than the third wanted at the listed sizes of the other icon test, as a
            // size that is no whole multiple need not fill its square.
            EXPECT_GT(OpaquePixels(image), size * size / 4) << size;
            if (size <= 64) {
                EXPECT_TRUE(Crisp(image)) << size;
            }
        }
    }
    // FastTransformation repeats pixels without blending, so 44 must be exactly the 22 icon with
    // each pixel doubled both ways.
    const QImage doubled = AppIcon(22).scaled(44, 44, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_EQ(Bytes(AppIcon(44)), Bytes(doubled));
}
