// Saves one of two books onto a file, again and again, until it is killed: the
// editor saving under fire. The books differ in their text ("A" or "B"); with
// a size in megabytes each also holds that many 1 MB bitmaps.
//   save_loop FILE [MEGABYTES]
// Prints "ready" once the first save is done.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/byte_order.h"

namespace {

// A 24-bit DIB of about 1 MB.
HDIB MegabyteDib()
{
    const int side = 591;
    const std::size_t stride = (side * 3 + 3) & ~std::size_t(3);
    std::vector<std::uint8_t> dib(40 + stride * side, 0x5A);
    std::fill(dib.begin(), dib.begin() + 40, 0);
    le::put32(&dib[0], 40);
    le::put32(&dib[4], side);
    le::put32(&dib[8], side);
    le::put16(&dib[12], 1);
    le::put16(&dib[14], 24);
    return MakeDibBlock(std::move(dib));
}

void Fill(CKivelonDoc& doc, const char* text, int megabytes, const HDIB& dib)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{10, 10, 200, 60});
    obj->SetPage(1);
    obj->SetText(text);
    doc.GetCanvas()->AddObject(std::move(obj));
    for (int i = 0; i < megabytes; ++i) {
        auto bmp = std::make_unique<CPageObject>();
        bmp->SetTypeAndRect(OBJTYPE_BITMAP, RECT{0, 0, 591, 591});
        bmp->SetPage(1);
        bmp->SetDib(dib, DWORD(dib->size()));
        doc.GetCanvas()->AddObject(std::move(bmp));
    }
    doc.GetCanvas()->RebuildPageList();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: save_loop FILE [MEGABYTES]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 0;
    const HDIB dib = megabytes > 0 ? MegabyteDib() : nullptr;
    CKivelonDoc books[2];
    Fill(books[0], "A", megabytes, dib);
    Fill(books[1], "B", megabytes, dib);
    for (unsigned long i = 0;; ++i) {
        if (Status s = books[i % 2].OnSaveDocument(path); !s.Ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(s.Message()));
            return 1;
        }
        if (i == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
