#pragma once
// Small pictures of whole pages, drawn as printing draws them, on threads of
// their own, so that the window never waits for them. Each is drawn from a
// frozen copy of its page taken on the window's thread: the threads never
// read the book the user is editing.

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "document/display_options.h"
#include "document/page_book.h"

class CKivelonCntrItem;
class CPageCanvas;

// One page of a book, frozen: its objects (bitmap blocks shared, not copied),
// embedded items of its own that share the originals' storage, the pens and
// whether Grid Put snaps. Read by any thread once taken.
class CPageCopy {
public:
    CPageCopy(std::vector<std::unique_ptr<CKivelonCntrItem>> items, PageObjectList objects, UINT page, UINT count,
              const CDisplayOptions& display, const CFramePens& pens);
    ~CPageCopy();
    CPageCopy(const CPageCopy&) = delete;
    CPageCopy& operator=(const CPageCopy&) = delete;

    const CPageBook& Book() const { return m_book; }
    const CFramePens& Pens() const { return m_pens; }
    const CDisplayOptions& Display() const { return m_display; }
    UINT Page() const { return m_book.CurPage(); }

private:
    // Before the book: its objects point at them.
    std::vector<std::unique_ptr<CKivelonCntrItem>> m_items;
    CPageBook m_book;
    CDisplayOptions m_display;
    CFramePens m_pens;
};

// Frozen copies of the pages asked for (those of the book), in that order, in
// one pass over the book; on the thread that owns the canvas.
std::vector<std::unique_ptr<CPageCopy>> TakePageCopies(const CPageCanvas& canvas, const std::vector<UINT>& pages);

// The page area of a copy drawn over white paper: `size` view pixels, each
// `pixelRatio` device pixels.
QImage DrawThumbnail(const CPageCopy& copy, QSize size, double pixelRatio);

class CThumbnailRenderer {
public:
    struct Job {
        std::uint64_t key = 0;
        std::unique_ptr<CPageCopy> copy;
        QSize size;
        double pixelRatio = 1.0;
    };
    // Told of each picture drawn, on the thread that drew it.
    using Done = std::function<void(std::uint64_t key, QImage image)>;

    // The threads start at once (at least one) and wait for work.
    CThumbnailRenderer(int threads, Done done);
    // Drops what waits and waits for what is being drawn.
    ~CThumbnailRenderer();
    CThumbnailRenderer(const CThumbnailRenderer&) = delete;
    CThumbnailRenderer& operator=(const CThumbnailRenderer&) = delete;

    // Drawn in the order given, after what waits already.
    void Submit(std::vector<Job> jobs);
    // Drops what waits; returns the keys of the jobs dropped.
    std::vector<std::uint64_t> Clear();
    // Waits until nothing waits and nothing is being drawn (for tests and benchmarks).
    void WaitIdle();

    // The threads to use: leaves a processor to the window where there are few.
    static int DefaultThreads();

private:
    void Work();

    Done m_done;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    int m_nBusy = 0;
    bool m_bStop = false;
    std::vector<std::thread> m_threads;
};
