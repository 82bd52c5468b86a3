#include "render/thumbnail_renderer.h"

#include <QPainter>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>
#include <cmath>
#include <unordered_map>

#include "document/cntr_item.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/font_face.h"
#include "platform/qpainter_dc.h"
#include "render/item_presentation.h"
#include "render/page_jobs.h"
#include "render/page_renderer.h"

namespace {
// Linux gives each thread a niceness of its own.
constexpr int kNiceness = 10;
}  // namespace

CPageCopy::CPageCopy(std::vector<std::unique_ptr<CKivelonCntrItem>> items, PageObjectList objects, UINT page,
                     UINT count, const CDisplayOptions& display, const CFramePens& pens)
    : m_items(std::move(items)), m_book(std::move(objects), page, count), m_display(display), m_pens(pens)
{
}

CPageCopy::~CPageCopy() = default;

std::vector<std::unique_ptr<CPageCopy>> TakePageCopies(const CPageCanvas& canvas, const std::vector<UINT>& pages)
{
    // Where each page asked for goes: 0 not asked, else 1 + its place.
    std::unordered_map<UINT, std::size_t> slot;
    std::vector<std::size_t> dense;
    const bool small = canvas.GetPageCount() <= MAX_FOLLOWED_PAGES;
    if (small)
        dense.assign(std::size_t(canvas.GetPageCount()) + 1, 0);
    std::size_t asked = 0;
    for (UINT page : pages) {
        if (page < 1 || page > canvas.GetPageCount())
            continue;
        if (small && dense[page] == 0)
            dense[page] = ++asked;
        else if (!small && slot.emplace(page, asked + 1).second)
            ++asked;
    }
    auto where = [&](UINT page) -> std::size_t {
        if (small)
            return page < dense.size() ? dense[page] : 0;
        auto it = slot.find(page);
        return it == slot.end() ? 0 : it->second;
    };
    // Each page's drawing list as the book builds it, in one pass for all.
    const std::size_t n = canvas.Objects().size();
    std::vector<std::vector<std::pair<LONG, int>>> entries(asked);
    for (std::size_t i = 0; i < n; ++i) {
        const CPageObject& obj = *canvas.Objects()[i];
        const std::size_t k = where(obj.GetPage());
        if (k != 0 && obj.GetZOrder() >= 0 && std::size_t(obj.GetZOrder()) < n)
            entries[k - 1].emplace_back(obj.GetZOrder(), int(i));
    }
    std::vector<std::unique_ptr<CPageCopy>> copies;
    std::vector<bool> taken(asked, false);
    for (UINT page : pages) {
        const std::size_t k = where(page);
        if (k == 0 || taken[k - 1])
            continue;
        taken[k - 1] = true;
        std::vector<std::pair<LONG, int>>& list = entries[k - 1];
        std::sort(list.begin(), list.end());
        PageObjectList objects;
        std::vector<std::unique_ptr<CKivelonCntrItem>> items;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (k > 0 && list[k].first == list[k - 1].first)
                continue;
            const CPageObject& obj = *canvas.GetObject(list[k].second);
            PageObjectPtr copy = obj.Clone();
            copy->SetZOrder(int(objects.size()));
            // The item may change its storage while the copy is drawn: the copy's own shares it.
            if (const CKivelonCntrItem* item = obj.GetItem()) {
                auto own = std::make_unique<CKivelonCntrItem>(nullptr);
                own->ShareFrom(*item);
                copy->SetItem(own.get());
                items.push_back(std::move(own));
            }
            objects.push_back(std::move(copy));
        }
        copies.push_back(std::make_unique<CPageCopy>(std::move(items), std::move(objects), page, canvas.GetPageCount(),
                                                     canvas.DisplayOptions(), canvas.FramePens()));
    }
    return copies;
}

QImage DrawThumbnail(const CPageCopy& copy, QSize size, double pixelRatio)
{
    const QSize device(std::max(1, int(std::lround(size.width() * pixelRatio))),
                       std::max(1, int(std::lround(size.height() * pixelRatio))));
    // Drawn larger and made smaller smoothly: thin lines and small text stay
    // visible as grey rather than dropping out.
    constexpr int kSupersample = 3;
    QImage image(device * kSupersample, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CQPainterDC dc(&painter);
        // The page area as printing places it, the margin left out.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(kPrintOffset, kPrintOffset);
        dc.SetWindowExt(kPageAreaWidth, kPageAreaHeight);
        dc.SetViewportExt(image.width(), image.height());
        CPageRenderer(copy.Book(), copy.Pens(), CRenderOptions::ForPrint(copy.Display()))
            .DrawPage(&dc, copy.Page(), nullptr);
    }
    QImage small = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    small.setDevicePixelRatio(pixelRatio);
    return small;
}

CThumbnailRenderer::CThumbnailRenderer(int threads, Done done) : m_done(std::move(done))
{
    // Every thread that draws needs the face names mapped and the icon themes
    // found first, as exports do.
    InstallFontSubstitutions();
    PrepareItemPresentations();
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { Work(); });
}

CThumbnailRenderer::~CThumbnailRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

int CThumbnailRenderer::DefaultThreads()
{
    return std::clamp(DefaultJobs() - 1, 1, 3);
}

void CThumbnailRenderer::Submit(std::vector<Job> jobs)
{
    const std::size_t count = jobs.size();
    {
        std::lock_guard lock(m_mutex);
        for (Job& job : jobs)
            m_queue.push_back(std::move(job));
    }
    // Only as many threads wake as there is work for.
    for (std::size_t i = 0; i < std::min(count, m_threads.size()); ++i)
        m_wake.notify_one();
}

std::vector<std::uint64_t> CThumbnailRenderer::Clear()
{
    std::deque<Job> dropped;
    bool idle = false;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
        idle = !dropped.empty() && m_nBusy == 0;
    }
    if (idle)
        m_idle.notify_all();
    std::vector<std::uint64_t> keys;
    for (const Job& job : dropped)
        keys.push_back(job.key);
    return keys;
}

void CThumbnailRenderer::WaitIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_nBusy == 0; });
}

void CThumbnailRenderer::Work()
{
    // The window's thread comes first where processors are few: the pictures
    // can wait, the hand on the mouse cannot.
    setpriority(PRIO_PROCESS, pid_t(gettid()), kNiceness);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
        if (m_bStop)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_nBusy;
        lock.unlock();
        QImage image = DrawThumbnail(*job.copy, job.size, job.pixelRatio);
        // The copy goes on this thread, before the picture is told of.
        job.copy.reset();
        m_done(job.key, std::move(image));
        lock.lock();
        --m_nBusy;
        if (m_queue.empty() && m_nBusy == 0)
            m_idle.notify_all();
    }
}
