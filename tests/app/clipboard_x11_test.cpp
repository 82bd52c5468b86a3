// Copy in one running editor, paste in another, through the real clipboard of
// an X server of the test's own.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "support/test_env.h"

namespace {

// Runs an Xvfb of its own and learns the display from it: with -displayfd 1 the server picks a
// free number and writes it to its standard output, so a line reading 7 gives ":7". If Xvfb is not
// installed, or writes nothing within 20 seconds, display stays empty; a test checks that before
// it starts a peer.
struct XServer {
    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        if (!server.waitForReadyRead(20000))
            return;
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    }
    ~XServer()
    {
        server.kill();
        server.waitForFinished();
    }
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        // Set over whatever the test run uses: under a platform such as offscreen the peer would
        // keep its clipboard to itself and the X server would not see it.
        env.insert("QT_QPA_PLATFORM", "xcb");
        // The X libraries keep what they allocate until the process ends.
        const QString asan = env.value("ASAN_OPTIONS");
        // Appended last so that it overrides an inherited setting: "verbosity=1" becomes
        // "verbosity=1:detect_leaks=0".
        env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "detect_leaks=0");
        return env;
    }
    QProcess server;
    QString display;
};

// Drops the last three parts of the editor's path to reach the build directory:
// "/b/src/app/kivelon" gives "/b/tests/app/clipboard_peer".
QString Peer() { return KivelonBinary().section('/', 0, -4) + "/tests/app/clipboard_peer"; }

// A program that holds the clipboard until it goes.
struct Owner {
    Owner(const XServer& x, const QStringList& args)
    {
        process.setProcessEnvironment(x.Env());
        process.start(Peer(), args);
        // The peer prints its line after it has taken the clipboard. Going on without waiting for
        // it, a second peer could read a clipboard that nobody owns yet.
        EXPECT_TRUE(process.waitForReadyRead(60000)) << process.readAllStandardError().toStdString();
        EXPECT_TRUE(process.readLine().startsWith("copied"));
    }
    ~Owner()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

// A red disc on a clear ground.
QImage RedDisc()
{
    QImage image(60, 60, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRect(0, 0, 60, 60));
    return image;
}

int RunPeer(const XServer& x, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(x.Env());
    p.start(Peer(), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.exitCode();
}

}  // namespace

TEST(ClipboardBetweenPrograms, CopiedObjectsPasteInAnotherEditorAndAsAPicture)
{
    XServer x;
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
    QString book = TempDir() + "/source.kvn";
    {
        CKivelonDoc doc;
        doc.OnNewDocument();
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_LINE, RECT{10, 20, 110, 70});
        obj->SetLine(ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID);
        obj->SetPage(1);
        doc.GetCanvas()->AddObject(std::move(obj));
        ASSERT_TRUE(doc.OnSaveDocument(book).Ok());
    }
    // An X clipboard lives in the program that owns it, so this process has to keep running
    // through both RunPeer calls below.
    QProcess owner;
    owner.setProcessEnvironment(x.Env());
    owner.start(Peer(), {"copy", book});
    ASSERT_TRUE(owner.waitForReadyRead(60000)) << owner.readAllStandardError().toStdString();
    ASSERT_TRUE(owner.readLine().startsWith("copied"));

    QString pasted = TempDir() + "/pasted.kvn";
    EXPECT_EQ(RunPeer(x, {"paste", pasted}), 0);
    CKivelonDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(pasted).Ok());
    ASSERT_EQ(doc.GetCanvas()->GetObjectCount(), 1);
    // Pasting moves the object by 20 in both directions and keeps its size: 10,20,110,70 becomes
    // 30,40,130,90.
    EXPECT_EQ(doc.GetCanvas()->GetObject(0)->GetRect(), (RECT{30, 40, 130, 90}));

    QString png = TempDir() + "/picture.png";
    EXPECT_EQ(RunPeer(x, {"image", png}), 0);
    QImage picture(png);
    // The picture is as large as the copied object: 110 - 10 by 70 - 20.
    EXPECT_EQ(picture.size(), QSize(100, 50));
    EXPECT_EQ(picture.pixel(50, 25) & 0xFFFFFF, 0u);  // the filled rectangle is black
    owner.kill();
    owner.waitForFinished();
}

TEST(ClipboardBetweenPrograms, PicturesKeepTheirTransparencyBothWays)
{
    XServer x;
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
    // Another program's PNG pasted: a picture with its alpha.
    const QString png = TempDir() + "/disc.png";
    ASSERT_TRUE(RedDisc().save(png));
    const QString pasted = TempDir() + "/disc.kvn";
    {
        // The block ends this owner before the editor copies, so the picture read at the end can't
        // be the one offered here.
        Owner other(x, {"offer", png});
        EXPECT_EQ(RunPeer(x, {"paste", pasted}), 0);
    }
    CKivelonDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(pasted).Ok());
    ASSERT_EQ(doc.GetCanvas()->GetObjectCount(), 1);
    const HDIB& dib = doc.GetCanvas()->GetObject(0)->GetDibBlock();
    ASSERT_TRUE(dib);
    EXPECT_EQ(CDibHelper::GetDibBitCount(dib->bytes()), 32);
    EXPECT_TRUE(dib->HasAlpha());

    // Copied again, other programs get a PNG with the transparency.
    Owner editor(x, {"copy", pasted});
    const QString copied = TempDir() + "/copied.png";
    EXPECT_EQ(RunPeer(x, {"image", copied}), 0);
    const QImage picture = QImage(copied).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(60, 60));
    // The disc has a radius of 30 around the middle; this pixel is about 40 away from it, so it
    // must have stayed clear.
    EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0);
    EXPECT_EQ(picture.pixel(30, 30), qRgba(255, 0, 0, 255));
}
