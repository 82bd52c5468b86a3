// Small pictures of whole pages: frozen copies of pages that draw as the book
// does, drawn on several threads while the book is edited (make tsan runs
// this too), and a queue that gives way to newer wishes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <map>
#include <mutex>

#include "document/document_edit.h"
#include "fixture.h"
#include "platform/qpainter_dc.h"
#include "render/page_renderer.h"
#include "render/thumbnail_renderer.h"

namespace {

// Four pages with every kind of object between them: texts, pictures (one
// transparent over a filled rectangle), lines and embedded items.
struct Book {
    Book()
    {
        ResetProfile();
        doc.OnNewDocument();
        CPageCanvas& c = canvas();
        for (UINT page = 1; page <= 4; ++page) {
            const LONG d = LONG(page) * 40;
            AddText(c, RECT{40, 40, 700, 120}, Sjis("ページ") + std::to_string(page), page, TextFont("ＭＳ 明朝", -48));
            AddLine(c, RECT{100, 300, 300 + d, 420}, ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID, FALSE, page);
            AddBitmap(c, RECT{150 + d, 330, 277 + d, 394}, "bmpsuite/g/rgb24.bmp", page, page % 2 == 0);
            AddLine(c, RECT{100, 500, 600, 900 - d}, ID_LINE_ELLIPSE, ID_LINE_WIDTH4, ID_LINE_DASHED, FALSE, page);
            AddEmbedded(doc, RECT{400, 600, 600, 700}, PackageOf("notes.bin", QByteArray("\1\2\3")), page);
        }
        c.SetPageCount(4);
        c.History().Clear();
    }
    CPageCanvas& canvas() { return *doc.GetCanvas(); }
    CKivelonDoc doc;
};

// A page of the book itself drawn as the thumbnails draw their copies.
QImage DrawnFromTheBook(const CPageCanvas& canvas, UINT page, QSize size)
{
    QImage image(size * 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CQPainterDC dc(&painter);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(50, 50);
        dc.SetWindowExt(760, 1060);
        dc.SetViewportExt(image.width(), image.height());
        CPageRenderer(canvas, CRenderOptions::ForPrint(canvas.DisplayOptions())).DrawPage(&dc, page, nullptr);
    }
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

TEST(Thumbnails, ACopyOfAPageDrawsAsTheBookAndOwnsWhatItReads)
{
    Book b;
    CPageCanvas& c = b.canvas();
    const std::vector<std::unique_ptr<CPageCopy>> copies = TakePageCopies(c, {3, 9, 1});
    ASSERT_EQ(copies.size(), 2u);  // no page 9
    EXPECT_EQ(copies[0]->Page(), 3u);
    EXPECT_EQ(copies[1]->Page(), 1u);
    const CPageBook& copy = copies[0]->Book();
    ASSERT_EQ(copy.PageList().size(), 5u);
    const std::vector<int> list = c.BuildPageList(3);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const CPageObject& mine = *copy.Object(std::size_t(copy.PageList()[k]));
        const CPageObject& theirs = *c.GetObject(list[k]);
        EXPECT_EQ(mine.GetRect(), theirs.GetRect());
        // Bitmap blocks shared, items of its own sharing the storage.
        EXPECT_EQ(mine.GetDibBlock(), theirs.GetDibBlock());
        if (theirs.GetItem()) {
            ASSERT_TRUE(mine.GetItem());
            EXPECT_NE(mine.GetItem(), theirs.GetItem());
            EXPECT_EQ(&mine.GetItem()->Storage(), &theirs.GetItem()->Storage());
        }
    }
    for (UINT page : {1u, 3u}) {
        SCOPED_TRACE(page);
        const CPageCopy& one = *copies[page == 3 ? 0 : 1];
        const QImage picture = DrawThumbnail(one, QSize(76, 106), 1.0);
        ASSERT_EQ(picture.size(), QSize(76, 106));
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), DrawnFromTheBook(c, page, QSize(76, 106)));
    }
    // At a device pixel ratio of 2 the picture has twice the pixels.
    const QImage sharp = DrawThumbnail(*copies[1], QSize(76, 106), 2.0);
    EXPECT_EQ(sharp.size(), QSize(152, 212));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
}

TEST(Thumbnails, ThreadsDrawFrozenCopiesWhileTheBookIsEdited)
{
    Book b;
    CPageCanvas& c = b.canvas();
    std::mutex mutex;
    std::map<std::uint64_t, QImage> drawn;
    CThumbnailRenderer renderer(4, [&](std::uint64_t key, QImage image) {
        std::lock_guard lock(mutex);
        drawn.emplace(key, std::move(image));
    });
    // The pictures each copy must give, drawn here first.
    std::map<std::uint64_t, QImage> expected;
    std::vector<CThumbnailRenderer::Job> jobs;
    for (std::uint64_t key = 1; key <= 32; ++key) {
        const UINT page = UINT(1 + key % 4);
        auto copies = TakePageCopies(c, {page});
        expected[key] = DrawThumbnail(*copies.front(), QSize(76, 106), 1.0);
        jobs.push_back({key, std::move(copies.front()), QSize(76, 106), 1.0});
    }
    renderer.Submit(std::move(jobs));
    // Meanwhile the book changes under them: objects move, pages go, storages change.
    for (int i = 0; i < 20; ++i) {
        CDocumentEdit edit(c, QString());
        for (const PageObjectPtr& obj : c.Objects()) {
            RECT r = obj->GetRect();
            OffsetRect(&r, 1, 1);
            c.Book().Change(obj.get())->SetRect(r);
        }
        edit.Commit();
    }
    c.ReplaceItemStorage(b.doc.Items().front().get(),
                         std::make_shared<const CStorageNode>(PackageOf("other.bin", QByteArray("x"))), QString());
    c.MovePages({4}, 1, QString());
    c.DeletePages({2});
    renderer.WaitIdle();
    std::lock_guard lock(mutex);
    ASSERT_EQ(drawn.size(), expected.size());
    for (const auto& [key, image] : expected)
        EXPECT_EQ(drawn[key], image) << key;
}

TEST(Thumbnails, ClearDropsWhatWaitsAndTellsWhich)
{
    Book b;
    std::atomic<int> done{0};
    std::mutex gate;
    std::unique_lock hold(gate);
    // The one thread waits on the first job, so the others stay queued.
    CThumbnailRenderer renderer(1, [&](std::uint64_t, QImage) {
        std::lock_guard lock(gate);
        ++done;
    });
    std::vector<CThumbnailRenderer::Job> jobs;
    for (std::uint64_t key = 1; key <= 5; ++key)
        jobs.push_back({key, std::move(TakePageCopies(b.canvas(), {1}).front()), QSize(20, 28), 1.0});
    renderer.Submit(std::move(jobs));
    // The first is taken by the thread at once or dropped with the rest.
    const std::vector<std::uint64_t> dropped = renderer.Clear();
    ASSERT_GE(dropped.size(), 4u);
    hold.unlock();
    renderer.WaitIdle();
    EXPECT_EQ(int(dropped.size()) + done, 5);
    EXPECT_EQ(dropped.back(), 5u);
    EXPECT_LE(done, 1);
}
