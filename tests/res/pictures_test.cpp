#include <gtest/gtest.h>

#include <map>

#include "res/command_table.h"
#include "res/pictures.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

namespace {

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
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes());
}

}  // namespace

TEST(Pictures, EveryToolBarButtonHasItsOwnPicture)
{
    std::map<QByteArray, QString> seen;
    for (const ToolBarResource& bar : ToolBarResources()) {
        for (int id : bar.buttons) {
            if (id == ID_SEPARATOR)
                continue;
            const QString name = CommandName(id);
            EXPECT_TRUE(HasToolButtonPicture(id)) << name.toStdString();
            const QImage picture = ToolButtonPicture(id);
            ASSERT_EQ(picture.size(), bar.buttonSize) << name.toStdString();
            EXPECT_GE(OpaquePixels(picture), 12) << name.toStdString();
            EXPECT_TRUE(Crisp(picture)) << name.toStdString();
            // Menus show the draw bar's commands small as well.
            const QImage small = ToolButtonPicture(id, QSize(16, 15));
            ASSERT_EQ(small.size(), QSize(16, 15)) << name.toStdString();
            EXPECT_TRUE(Crisp(small)) << name.toStdString();

            const auto [it, fresh] = seen.emplace(Bytes(small), name);
            EXPECT_TRUE(fresh) << name.toStdString() << " looks like " << it->second.toStdString();
        }
    }
    EXPECT_FALSE(HasToolButtonPicture(ID_LINE_FREEHAND));
    EXPECT_TRUE(ToolButtonPicture(ID_LINE_FREEHAND).isNull());
    EXPECT_TRUE(ToolButtonPicture(4711, QSize(16, 15)).isNull());
}

TEST(Pictures, OtherButtonSizes)
{
    const QImage design = ToolButtonPicture(ID_FILE_NEW, QSize(16, 15));
    const QImage doubled = ToolButtonPicture(ID_FILE_NEW, QSize(32, 30));
    ASSERT_EQ(doubled.size(), QSize(32, 30));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(doubled.pixel(x, y), design.pixel(x / 2, y / 2)) << x << "," << y;
    }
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
    QByteArray previous;
    for (const auto& c : cursors) {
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
                EXPECT_TRUE(qAlpha(p) == 0 || p == 0xff000000 || p == 0xffffffff) << c.id << " " << x << "," << y;
            }
        }
        EXPECT_NE(Bytes(cursor), previous);
        previous = Bytes(cursor);
    }
    EXPECT_TRUE(CursorPicture(146).isNull());
    EXPECT_TRUE(CursorPicture(IDC_HAND_OPEN).size() == QSize(32, 32));
}

TEST(Pictures, SplashAboutAndIcons)
{
    const QImage splash = SplashPicture();
    ASSERT_EQ(splash.size(), QSize(532, 266));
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
        EXPECT_GT(OpaquePixels(app), size * size / 3) << size;
        EXPECT_GT(OpaquePixels(doc), size * size / 3) << size;
        EXPECT_NE(Bytes(app), Bytes(doc)) << size;
        if (size < 64) {
            EXPECT_TRUE(Crisp(app)) << size;
            EXPECT_TRUE(Crisp(doc)) << size;
        }
    }
    EXPECT_TRUE(AppIcon(8).isNull());
    EXPECT_TRUE(DocumentIcon(0).isNull());
}
