// Not a test: one side of a copy and paste between two programs on one X
// server, driven by tests/app/clipboard_x11_test.cpp.
//   clipboard_peer copy FILE    opens FILE, copies page 1, keeps the clipboard until killed
//   clipboard_peer paste OUT    pastes into a new document and saves it as OUT
//   clipboard_peer image OUT    a plain Qt program: saves the clipboard's picture as OUT
//   clipboard_peer offer PNG    a plain Qt program: offers PNG as image/png until killed
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <cstdio>

#include "app/kivelon_app.h"
#include "document/page_canvas.h"
#include "res/resource.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]), path = QString::fromLocal8Bit(argv[2]);
    if (mode == "image") {
        const QImage image = QGuiApplication::clipboard()->image();
        return !image.isNull() && image.save(path) ? 0 : 1;
    }
    if (mode == "offer") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        auto* data = new QMimeData;
        data->setData("image/png", file.readAll());
        QGuiApplication::clipboard()->setMimeData(data);
        std::printf("copied\n");
        std::fflush(stdout);
        return qt.exec();
    }
    CKivelonApp app;
    app.m_bShowDialogs = false;
    if (!app.InitInstance(mode == "copy" ? QStringList{"--no-splash", path} : QStringList{"--no-splash"}))
        return 1;
    CPageCanvas& canvas = *app.GetDocument()->GetCanvas();
    if (mode == "copy") {
        for (int index : canvas.PageList())
            canvas.SelectObject(canvas.GetObject(index), true);
        if (!app.GetRouter()->Execute(ID_EDIT_COPY))
            return 1;
        std::printf("copied\n");
        std::fflush(stdout);
        return qt.exec();
    }
    if (mode == "paste") {
        // The clipboard's owner answers through the event loop.
        qt.processEvents();
        if (!app.GetRouter()->Execute(ID_EDIT_PASTE))
            return 1;
        return app.GetDocument()->OnSaveDocument(path).Ok() ? 0 : 1;
    }
    return 2;
}
