// Listing a folder's BMP files and making their thumbnails on the worker.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <numeric>
#include <set>

#include "bmp_files.h"
#include "document/dib_helper.h"
#include "media/bmp_list_layout.h"
#include "media/bmp_list_loader.h"
#include "media/bmp_thumbnail.h"
#include "support/test_env.h"

namespace {

// Runs a listing to its end on the event loop and returns what arrived.
QList<CBmpEntry> ListAll(const QString& dir)
{
    CBmpListLoader loader;
    QList<CBmpEntry> got;
    bool done = false;
    QObject::connect(&loader, &CBmpListLoader::entriesAdded, [&](const QList<CBmpEntry>& e) { got += e; });
    QObject::connect(&loader, &CBmpListLoader::finished, [&] { done = true; });
    loader.Start(dir);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000)) << "listing did not end";
    EXPECT_FALSE(loader.IsLoading());
    return got;
}

QStringList Names(const QList<CBmpEntry>& entries)
{
    QStringList names;
    for (const CBmpEntry& e : entries)
        names << e.m_strName;
    return names;
}

// Holds the worker before a given file until released, and notes each file
// it comes to. The state is shared with the worker, which may still be
// passing the gate as the test ends.
class WorkerGate {
public:
    explicit WorkerGate(int holdAt) : m_state(std::make_shared<State>())
    {
        CBmpListLoader::SetWorkerGateForTests([state = m_state, holdAt](int index) {
            {
                QMutexLocker lock(&state->mutex);
                state->seen.push_back(index);
            }
            if (index == holdAt) {
                state->reached.release();
                state->open.acquire();
            }
        });
    }
    ~WorkerGate()
    {
        CBmpListLoader::SetWorkerGateForTests(nullptr);
        Release();
    }
    bool WaitReached() { return m_state->reached.tryAcquire(1, 30000); }
    std::vector<int> Seen()
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->seen;
    }
    void Release()
    {
        if (!m_released)
            m_state->open.release();
        m_released = true;
    }

private:
    struct State {
        QSemaphore reached;
        QSemaphore open;
        QMutex mutex;
        std::vector<int> seen;
    };
    std::shared_ptr<State> m_state;
    bool m_released = false;
};

}  // namespace

TEST(BmpListFiles, MatchesAnyCaseSkipsHiddenAndFoldersAndSortsByName)
{
    const QString dir = TempDir();
    for (const char* name : {"b.bmp", "A.BMP", "c.Bmp", "pic10.bmp", "pic2.bmp", "note.txt", ".hidden.bmp",
                             "bmp", "写真.bmp", "photo.JPG", "drawing.png"})
        WriteTestBmp(QDir(dir).filePath(QString::fromUtf8(name)), QSize(2, 2), Qt::red, Qt::blue);
    QDir(dir).mkdir(QStringLiteral("folder.bmp"));
    const QStringList names = CBmpListLoader::ListBmpFiles(dir);
    // Pictures placed as bitmaps are listed with them.
    EXPECT_EQ(names.mid(0, 7), (QStringList{"A.BMP", "b.bmp", "c.Bmp", "drawing.png", "photo.JPG", "pic2.bmp",
                                            "pic10.bmp"}));
    EXPECT_EQ(names.size(), 8);
    EXPECT_TRUE(names.contains(QStringLiteral("写真.bmp")));
    EXPECT_TRUE(CBmpListLoader::ListBmpFiles(dir + "/none").isEmpty());
    EXPECT_TRUE(CBmpListLoader::ListBmpFiles(QString()).isEmpty());
}

// The suite's "bad" folder: every file is listed; the refused ones come as
// entries without a picture, the rest as cell-sized thumbnails.
TEST(BmpListLoader, BadSuiteFilesAreListedAndRefusedOnesHaveNoPicture)
{
    const QString dir = TestDataPath("bmp/bmpsuite/b");
    const QList<CBmpEntry> entries = ListAll(dir);
    EXPECT_EQ(Names(entries), CBmpListLoader::ListBmpFiles(dir));
    ASSERT_EQ(entries.size(), 13);
    std::set<QString> withoutPicture;
    for (const CBmpEntry& e : entries) {
        EXPECT_EQ(e.m_strDir, dir);
        EXPECT_EQ(e.m_nSelected, 0);
        if (e.HasPicture())
            EXPECT_EQ(e.m_thumb.size(), QSize(bmplist::kPictureWidth, bmplist::kPictureHeight));
        else
            withoutPicture.insert(e.m_strName);
    }
    EXPECT_EQ(withoutPicture, (std::set<QString>{"badbitcount.bmp", "badheadersize.bmp", "badwidth.bmp",
                                                 "reallybig.bmp", "shortfile.bmp"}));
}

TEST(BmpListLoader, GoodSuiteFilesAllHavePictures)
{
    for (const char* folder : {"bmp/bmpsuite/g", "bmp/bmptestsuite/valid"}) {
        const QList<CBmpEntry> entries = ListAll(TestDataPath(folder));
        EXPECT_GE(entries.size(), 18) << folder;
        for (const CBmpEntry& e : entries)
            EXPECT_TRUE(e.HasPicture()) << folder << "/" << e.m_strName.toStdString();
    }
}

TEST(BmpListLoader, FolderWithoutBmpFilesOrMissingFolderEndsEmpty)
{
    EXPECT_TRUE(ListAll(TempDir()).isEmpty());
    EXPECT_TRUE(ListAll(TempDir() + "/gone").isEmpty());
}

// The thumbnail fills the picture area whatever the file's proportions, with
// the file's top at the top, for bottom-up and top-down files alike.
TEST(BmpThumbnail, StretchesToThePictureAreaTopUp)
{
    const QString path = TempDir() + "/wide.bmp";
    ASSERT_TRUE(WriteTestBmp(path, QSize(300, 20), Qt::red, Qt::green));
    const QImage thumb = MakeBmpThumbnail(path);
    ASSERT_EQ(thumb.size(), QSize(106, 110));
    EXPECT_EQ(thumb.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(105, 40), qRgb(255, 0, 0));
    EXPECT_EQ(thumb.pixel(0, 109), qRgb(0, 255, 0));
    EXPECT_EQ(thumb.pixel(105, 70), qRgb(0, 255, 0));

    const QImage bottomUp = MakeBmpThumbnail(TestDataPath("bmp/bmptestsuite/valid/24bpp-imagesize-zero.bmp"));
    const QImage topDown = MakeBmpThumbnail(TestDataPath("bmp/bmptestsuite/valid/24bpp-topdown-320x240.bmp"));
    ASSERT_FALSE(bottomUp.isNull());
    EXPECT_EQ(bottomUp, topDown);
}

TEST(BmpThumbnail, RefusedFileSaysWhy)
{
    Status status;
    EXPECT_TRUE(MakeBmpThumbnail(TestDataPath("bmp/bmpsuite/b/badwidth.bmp"), &status).isNull());
    EXPECT_FALSE(status.Ok());
    EXPECT_TRUE(MakeBmpThumbnail(TestDataPath("bmp/bmpsuite/q/rgb24jpeg.bmp"), &status).isNull());
    EXPECT_FALSE(status.Ok());
    EXPECT_FALSE(MakeBmpThumbnail(TestDataPath("bmp/bmpsuite/g/pal8-0.bmp"), &status).isNull());
    EXPECT_TRUE(status.Ok());
}

TEST(BmpThumbnail, APictureWithAlphaKeepsItForTheMat)
{
    const QImage thumb = MakeBmpThumbnail(TestDataPath("bmp/bmpsuite/q/rgba32-1.bmp"));
    ASSERT_TRUE(thumb.hasAlphaChannel());
    int clear = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x)
            clear += qAlpha(thumb.pixel(x, y)) == 0;
    EXPECT_GT(clear, 0);
    EXPECT_FALSE(MakeBmpThumbnail(TestDataPath("bmp/bmpsuite/g/rgb32.bmp")).hasAlphaChannel());
}

// While the worker is held in the middle of a folder, the entries before it
// have arrived and the event loop runs; a new listing then drops the old one.
TEST(BmpListLoader, EntriesArriveWhileListingAndANewListingDropsTheOld)
{
    const QString big = TempDir();
    WriteBmpFolder(big, 300);
    const QString small = TempDir();
    WriteBmpFolder(small, 3, QSize(8, 8));

    CBmpListLoader loader;
    QList<CBmpEntry> got;
    int finished = 0;
    QObject::connect(&loader, &CBmpListLoader::entriesAdded, [&](const QList<CBmpEntry>& e) { got += e; });
    QObject::connect(&loader, &CBmpListLoader::finished, [&] { ++finished; });
    {
        WorkerGate gate(200);
        loader.Start(big);
        ASSERT_TRUE(gate.WaitReached());
        EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= 100; }, 30000));
        EXPECT_TRUE(loader.IsLoading());
        EXPECT_LE(got.size(), 200);
        for (const CBmpEntry& e : got)
            EXPECT_EQ(e.m_strDir, big);

        got.clear();
        loader.Start(small);
        EXPECT_EQ(loader.Directory(), small);
        gate.Release();
    }
    // The old listing ran on the same worker before the new one, so its batches
    // came before the new listing's end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 30000));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Names(got), (QStringList{"pic0001.bmp", "pic0002.bmp", "pic0003.bmp"}));
    for (const CBmpEntry& e : got)
        EXPECT_EQ(e.m_strDir, small);
}

TEST(BmpListLoader, CancelledListingSendsNothingMore)
{
    const QString dir = TempDir();
    WriteBmpFolder(dir, 100);
    const QString next = TempDir();
    WriteBmpFolder(next, 2, QSize(8, 8));
    CBmpListLoader loader;
    QList<CBmpEntry> got;
    int finished = 0;
    QObject::connect(&loader, &CBmpListLoader::entriesAdded, [&](const QList<CBmpEntry>& e) { got += e; });
    QObject::connect(&loader, &CBmpListLoader::finished, [&] { ++finished; });
    WorkerGate gate(50);
    loader.Start(dir);
    ASSERT_TRUE(gate.WaitReached());
    loader.Cancel();
    EXPECT_FALSE(loader.IsLoading());
    gate.Release();
    // Batches sent before the cancel may still be on their way. The next
    // listing runs on the same worker once the cancelled one has stopped, and
    // its end comes after anything the cancelled one sent.
    got.clear();
    loader.Start(next);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 30000));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Names(got), (QStringList{"pic0001.bmp", "pic0002.bmp"}));
    for (const CBmpEntry& e : got)
        EXPECT_EQ(e.m_strDir, next);
    // The cancelled listing read no file after the one it was held at.
    std::vector<int> files(51);
    std::iota(files.begin(), files.end(), 0);
    files.insert(files.end(), {0, 1});
    EXPECT_EQ(gate.Seen(), files);
}

// Destroying the loader while its worker is busy waits for the worker and
// leaves nothing behind to arrive at a dead object: batches already sent are
// dropped with it.
TEST(BmpListLoader, DestroyedWhileListing)
{
    const QString dir = TempDir();
    WriteBmpFolder(dir, 200);
    // -1: at once; 0: before the first file; 50: after a batch was sent.
    for (int holdAt : {-1, 0, 50}) {
        SCOPED_TRACE(holdAt);
        struct Worker {
            QSemaphore reached, open;
            std::atomic<bool> watched{false}, ended{false};
        };
        auto worker = std::make_shared<Worker>();
        CBmpListLoader::SetWorkerGateForTests([worker, holdAt](int index) {
            if (!worker->watched.exchange(true))
                QObject::connect(QThread::currentThread(), &QThread::finished, [worker] { worker->ended = true; });
            if (index == holdAt) {
                worker->reached.release();
                worker->open.acquire();
            }
        });
        // A test that gives up early lets the worker go before its loader waits for it.
        auto ungate = qScopeGuard([&] {
            CBmpListLoader::SetWorkerGateForTests(nullptr);
            worker->open.release();
        });
        QObject receiver;
        int arrived = 0;
        auto loader = std::make_unique<CBmpListLoader>();
        QObject::connect(loader.get(), &CBmpListLoader::entriesAdded, &receiver, [&] { ++arrived; });
        QObject::connect(loader.get(), &CBmpListLoader::finished, &receiver, [&] { ++arrived; });
        loader->Start(dir);
        if (holdAt >= 0) {
            const bool reached = worker->reached.tryAcquire(1, 30000);
            // Let go before the loader goes: the worker stops at the next file.
            worker->open.release();
            ASSERT_TRUE(reached);
        }
        loader.reset();
        // A listing dropped before its worker started may never start at all.
        EXPECT_TRUE(!worker->watched || worker->ended) << "the worker outlived its loader";
        // Anything still queued from the loader would be delivered before this.
        bool marked = false;
        QMetaObject::invokeMethod(
            &receiver, [&] { marked = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(QTest::qWaitFor([&] { return marked; }, 30000));
        EXPECT_EQ(arrived, 0);
    }
}

// What is no picture file to read, or one memory cannot hold, shows as a card
// and the listing goes on to its end.
TEST(BmpListLoader, PipesDevicesHugeFilesAndMemoryRunningOutLeaveCards)
{
    const QString dir = TempDir();
    const CUnreadableFiles unreadable(dir, ".bmp", kMaxPictureFileSize);
    WriteTestBmp(dir + "/picture.bmp", QSize(4, 4), Qt::red, Qt::blue);
    WriteTestBmp(dir + "/second.bmp", QSize(4, 4), Qt::red, Qt::blue);
    const QStringList names = CBmpListLoader::ListBmpFiles(dir);
    EXPECT_TRUE(names.contains("zero.bmp") && names.contains("huge.bmp")) << names.join(' ').toStdString();
    auto pictures = [](const QList<CBmpEntry>& entries) {
        QStringList with;
        for (const CBmpEntry& e : entries)
            if (e.HasPicture())
                with << e.m_strName;
        return with;
    };
    QList<CBmpEntry> entries = ListAll(dir);
    EXPECT_EQ(Names(entries), names);
    EXPECT_EQ(pictures(entries), (QStringList{"picture.bmp", "second.bmp"}));

    const int first = int(names.indexOf("picture.bmp"));
    CBmpListLoader::SetWorkerGateForTests([first](int index) {
        if (index == first)
            throw std::bad_alloc();
    });
    entries = ListAll(dir);
    CBmpListLoader::SetWorkerGateForTests(nullptr);
    EXPECT_EQ(Names(entries), names);
    EXPECT_EQ(pictures(entries), QStringList{"second.bmp"});
}
