/*
 * Shows the pages of a book as a scrolling grid of small pictures and lets the user choose, drag,
 * copy, delete and open pages there. The document's signals bring the slots, one for each listed
 * page, into line with the book. Visible slots whose picture is out of date are copied from the
 * canvas and handed to the renderer, and each result comes back through the event loop to be
 * matched by job key, slot id and version. Mouse, key and menu commands only ask the canvas to
 * change; the slots follow when the document reports it. The index from slot id to position must
 * be rebuilt whenever slots move.
 */
#include "view/page_sorter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "document/book_change.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "render/thumbnail_renderer.h"

namespace {
// A picture is a tenth of the page area, in view pixels.
constexpr int kPictureWidth = kPageAreaWidth / 10;
constexpr int kPictureHeight = kPageAreaHeight / 10;
constexpr int kPadding = 6;
// Pen width of the frame round the current page; paintEvent's offsets for that frame are worked
// out for 3.
constexpr int kCurrentFrame = 3;
// Pictures kept at most; those farthest from sight go first.
constexpr std::size_t kKeptPictures = 1000;
constexpr int kDropLine = 3;
constexpr int kAutoScrollStep = 12;
// The strip at the top and bottom edge, in pixels, where a drag starts to scroll the list.
constexpr int kAutoScrollMargin = 16;

// What of the display options the pictures show, drawn as printing draws:
// where Grid Put puts objects, how texts are set, how pictures are scaled.
std::uint32_t PrintedLook(const CPageCanvas* canvas)
{
    if (!canvas)
        return 0;
    // The bits are only compared for equality with m_nLook. Grid Put and ruby on with the other
    // two off give 1 + 4 = 5; switching ruby off gives 1, and the difference makes every picture
    // out of date.
    const CDisplayOptions& d = canvas->DisplayOptions();
    return (d.m_bGridPut ? 1u : 0u) | (d.m_bKinsoku ? 2u : 0u) | (d.m_bRuby ? 4u : 0u) |
           (d.m_bSmoothPictures ? 8u : 0u);
}
}  // namespace

CPageSorter::CPageSorter(CKivelonDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), m_pDocument(doc)
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(true);
    // A single shot of 0 ms runs once the events at hand are done, so a burst of ScheduleRequest
    // calls ends in one RequestPictures.
    m_request.setSingleShot(true);
    m_request.setInterval(0);
    connect(&m_request, &QTimer::timeout, this, &CPageSorter::RequestPictures);
    m_pRenderer = std::make_unique<CThumbnailRenderer>(
        CThumbnailRenderer::DefaultThreads(), [this](std::uint64_t key, QImage picture) {
            // The queued call makes OnPictureDrawn run on the sorter's own thread, whichever
            // thread finished the picture, so slots and jobs need no lock. With the sorter as
            // context object, calls still waiting are dropped when it is destroyed.
            QMetaObject::invokeMethod(
                this, [this, key, picture = std::move(picture)]() mutable { OnPictureDrawn(key, std::move(picture)); },
                Qt::QueuedConnection);
        });
    connect(doc, &CKivelonDoc::canvasAboutToChange, this, [this] {
        // The copies being drawn are the sorter's own; only their pictures go.
        m_pRenderer->Clear();
        // A picture already posted to the event loop may still arrive; with its key gone from
        // m_jobs, OnPictureDrawn ignores it.
        m_jobs.clear();
    });
    connect(doc, &CKivelonDoc::canvasChanged, this, &CPageSorter::OnCanvasChanged);
    connect(doc, &CKivelonDoc::bookChanged, this, &CPageSorter::OnBookChanged);
    // The signals tell only of later changes, so the canvas the document holds now is taken up by
    // hand.
    OnCanvasChanged(doc->GetCanvas());
}

CPageSorter::~CPageSorter() = default;

QSize CPageSorter::sizeHint() const
{
    // Wide enough for one column with its scroll bar and frame, and four cells high.
    const QSize cell = CellSize();
    return QSize(cell.width() + 2 * kPadding + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
                 cell.height() * 4);
}

// ---- following the document ----

CPageSorter::Slot CPageSorter::NewSlot()
{
    // Ids count up and are not started again by Reset, so a late picture can't be taken for a new
    // page's. OnBookChanged marks a slot it has moved out with id 0, so no live slot may carry
    // that id.
    Slot slot;
    slot.id = m_nNextId++;
    return slot;
}

void CPageSorter::RebuildIndex()
{
    // Must run after any change in the order or number of slots, because jobs find their slot
    // through this map. The count of kept pictures is taken afresh too, since slots that fell away
    // may have held some.
    m_indexOf.clear();
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        m_indexOf.emplace(m_slots[i].id, i);
    m_nKept =
        std::size_t(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.picture.isNull(); }));
}

UINT CPageSorter::ListedCount() const
{
    // A damaged file may claim billions of pages: the first are listed.
    return m_pCanvas ? std::min(m_pCanvas->GetPageCount(), MAX_FOLLOWED_PAGES) : 0;
}

void CPageSorter::OnCanvasChanged(CPageCanvas* canvas)
{
    m_pCanvas = canvas;
    Reset();
}

// Starts over with new slots, so old pictures and the old choice are gone. Jobs are forgotten
// first, and FollowCurrentPage then chooses the canvas's current page.
void CPageSorter::Reset()
{
    m_pRenderer->Clear();
    m_jobs.clear();
    m_slots.clear();
    for (UINT p = 0; p < ListedCount(); ++p)
        m_slots.push_back(NewSlot());
    RebuildIndex();
    m_nLook = PrintedLook(m_pCanvas);
    // No page has number 0, so FollowCurrentPage can't return early and is sure to choose, mark
    // and show the current page.
    m_nShownCurrent = 0;
    FollowCurrentPage();
    UpdateScrollBars();
    viewport()->update();
    ScheduleRequest();
}

void CPageSorter::FollowCurrentPage()
{
    // Held to the listed pages, and at least 1 even with an empty list. When the page is unchanged
    // nothing below runs, so the choice and the scroll position are left as the user set them.
    const UINT current = std::min(m_pCanvas ? m_pCanvas->GetCurPage() : 1, std::max<UINT>(ListedCount(), 1));
    if (current == m_nShownCurrent)
        return;
    UpdateCell(m_nShownCurrent);
    m_nShownCurrent = current;
    UpdateCell(current);
    // The chosen pages stay while the current page is one of them.
    if (current > m_slots.size() || !m_slots[current - 1].selected)
        SelectOnly(current);
    SetMark(current);
    m_nAnchor = current;
    EnsureVisible(current);
}

// Carries slots over to the new page order, raises the version of those whose look changed, then
// mends mark, anchor and choice. The order matters: touched pages are named by their new numbers,
// so slots must be in place before versions are raised.
void CPageSorter::OnBookChanged(const CBookChange& change)
{
    if (!m_pCanvas)
        return;
    if (change.everyPage) {
        Reset();
        return;
    }
    // A gesture under way names no page: nothing here changes until it ends.
    if (change.touchedPages.empty() && change.pageOrigin.empty() && m_slots.size() == ListedCount() &&
        m_pCanvas->GetCurPage() == m_nShownCurrent && m_nLook == PrintedLook(m_pCanvas))
        return;
    if (!change.pageOrigin.empty()) {
        // Pages that moved take their pictures and their choice with them.
        std::vector<Slot> moved;
        moved.reserve(change.pageOrigin.size());
        // The old numbers are kept aside because the loop rewrites the members while still
        // comparing. A mark whose page is gone keeps its number until it is clamped below; a
        // current page that is gone stays 0.
        const UINT mark = m_nMark, anchor = m_nAnchor, current = m_nShownCurrent;
        m_nShownCurrent = 0;
        for (std::size_t p = 1; p < change.pageOrigin.size() && moved.size() < ListedCount(); ++p) {
            // pageOrigin is indexed by new page number and holds the old one; entry 0 is not read.
            // With page 3 of three moved to the front, entries 1 to 3 are 3, 1, 2.
            const UINT was = change.pageOrigin[p];
            if (was >= 1 && was <= m_slots.size() && m_slots[was - 1].id != 0) {
                moved.push_back(std::move(m_slots[was - 1]));
                // A second new page naming the same origin finds id 0 and gets a fresh slot, so no
                // two slots share an id.
                m_slots[was - 1].id = 0;
            } else {
                moved.push_back(NewSlot());
            }
            if (was == mark)
                m_nMark = UINT(p);
            if (was == anchor)
                m_nAnchor = UINT(p);
            if (was == current)
                m_nShownCurrent = UINT(p);
        }
        m_slots = std::move(moved);
    }
    // A count changed with no word of where pages went: the pages kept keep their places.
    const bool relaid = !change.pageOrigin.empty() || m_slots.size() != ListedCount();
    if (relaid) {
        while (m_slots.size() < ListedCount())
            m_slots.push_back(NewSlot());
        // The loop has already made the list long enough, so this can only cut slots off the end.
        m_slots.resize(ListedCount());
        RebuildIndex();
    }
    for (UINT page : change.touchedPages)
        if (page >= 1 && page <= m_slots.size())
            ++m_slots[page - 1].version;
    // An option that changes how every page prints changes every picture.
    if (m_nLook != PrintedLook(m_pCanvas)) {
        m_nLook = PrintedLook(m_pCanvas);
        // Raising the version leaves the old picture on view until the new one comes; it only
        // makes shown differ from version, which is what RequestPictures looks for.
        for (Slot& slot : m_slots)
            ++slot.version;
    }
    // With the mark on page 9 and only 7 pages left, it goes to 7. The inner max keeps the upper
    // bound at 1 when the list is empty, since clamp needs its bounds in order.
    m_nMark = std::clamp<UINT>(m_nMark, 1, std::max<UINT>(ListedCount(), 1));
    m_nAnchor = std::clamp<UINT>(m_nAnchor, 1, std::max<UINT>(ListedCount(), 1));
    // When no chosen page is left, 0 keeps FollowCurrentPage, if it is called below, from
    // returning early, and it then chooses the current page.
    if (std::none_of(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.selected; }))
        m_nShownCurrent = 0;
    if (change.pagesChanged || relaid)
        FollowCurrentPage();
    if (relaid) {
        UpdateScrollBars();
        viewport()->update();
    }
    ScheduleRequest();
}

// ---- layout ----

QSize CPageSorter::CellSize() const
{
    // Two paddings across; three down, shared between the gap above the picture and the room round
    // the page number.
    return QSize(kPictureWidth + 2 * kPadding, kPictureHeight + 3 * kPadding + fontMetrics().height());
}

int CPageSorter::Columns() const
{
    // With cells 100 wide, a viewport of 326 gives (326 - 6) / 100 = 3 columns. At least 1,
    // because callers divide by it.
    return std::max(1, (viewport()->width() - kPadding) / CellSize().width());
}

int CPageSorter::LeftMargin() const
{
    // Centres the columns: 3 cells of 100 in 326 pixels leave 13 on the left. A cell wider than
    // the viewport starts at 0.
    return std::max(0, (viewport()->width() - Columns() * CellSize().width()) / 2);
}

void CPageSorter::UpdateScrollBars()
{
    const QSize cell = CellSize();
    const int columns = Columns();
    // Rounds up: 7 pages in 3 columns make (7 + 2) / 3 = 3 rows. Heights are reckoned in 64 bits
    // and cut to what the scroll bar's int can hold.
    const std::int64_t rows = (std::int64_t(m_slots.size()) + columns - 1) / columns;
    const std::int64_t height = rows * cell.height() + kPadding;
    verticalScrollBar()->setRange(0, int(std::clamp<std::int64_t>(height - viewport()->height(), 0, INT_MAX)));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    verticalScrollBar()->setSingleStep(std::max(1, cell.height() / 4));
}

// Gives the cell in viewport coordinates, so the result holds only until the next scroll or
// resize. In 3 columns page 5 has index 4, thus row 1, column 1, counted from 0. A page not listed
// gives an empty rectangle, which callers use as "nothing to draw".
QRect CPageSorter::CellRect(UINT page) const
{
    if (page < 1 || page > m_slots.size())
        return QRect();
    const QSize cell = CellSize();
    const int columns = Columns();
    const std::int64_t index = page - 1;
    const std::int64_t y = (index / columns) * cell.height() + kPadding / 2 - verticalScrollBar()->value();
    const int x = LeftMargin() + int(index % columns) * cell.width();
    // Half the int range leaves room to add the cell's height without overflow.
    return QRect(QPoint(x, int(std::clamp<std::int64_t>(y, INT_MIN / 2, INT_MAX / 2))), cell);
}

// The reverse of CellRect; 0 means no page is there. Cells touch, so a point in the padding still
// belongs to a page.
UINT CPageSorter::PageAt(QPoint at) const
{
    const QSize cell = CellSize();
    const std::int64_t y = std::int64_t(at.y()) + verticalScrollBar()->value() - kPadding / 2;
    const int x = at.x() - LeftMargin();
    // Negative values must be caught before the division, which rounds toward zero: y = -3 would
    // otherwise count as row 0.
    if (y < 0 || x < 0 || x >= Columns() * cell.width())
        return 0;
    const std::int64_t index = (y / cell.height()) * Columns() + x / cell.width();
    return index < std::int64_t(m_slots.size()) ? UINT(index + 1) : 0;
}

// Returns first and last page, both included; an empty list gives {1, 0}, so loops from first to
// last don't run. Scrolled to 250 in a viewport 400 high, with cells 100 high in 3 columns, it
// gives pages 7 to 21. With more, a screen of 5 rows is added at either end: pages 1 to 36, if
// there are that many.
std::pair<UINT, UINT> CPageSorter::VisibleRange(bool withMore) const
{
    if (m_slots.empty())
        return {1, 0};
    const QSize cell = CellSize();
    const std::int64_t top = verticalScrollBar()->value(), height = viewport()->height();
    const std::int64_t columns = Columns();
    std::int64_t first = (top / cell.height()) * columns;
    std::int64_t last = ((top + height) / cell.height() + 1) * columns - 1;
    if (withMore) {
        const std::int64_t screen = (height / cell.height() + 1) * columns;
        first -= screen;
        last += screen;
    }
    first = std::clamp<std::int64_t>(first, 0, std::int64_t(m_slots.size()) - 1);
    last = std::clamp<std::int64_t>(last, 0, std::int64_t(m_slots.size()) - 1);
    return {UINT(first + 1), UINT(last + 1)};
}

void CPageSorter::EnsureVisible(UINT page)
{
    const QRect r = CellRect(page);
    if (r.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls no further than needed. The top is tested first, so a cell cut off at both ends
    // shows its upper part.
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top() - kPadding / 2);
    else if (r.bottom() > viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + kPadding / 2);
}

void CPageSorter::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width sets the number of columns, and with it the rows and the scroll range.
    UpdateScrollBars();
    ScheduleRequest();
}

void CPageSorter::scrollContentsBy(int dx, int dy)
{
    // What stays in sight moves; only what comes into sight is drawn.
    viewport()->scroll(dx, dy);
    ScheduleRequest();
}

void CPageSorter::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    UpdateScrollBars();
    // While hidden, RequestPictures does nothing and the size may have changed, so range, position
    // and pictures are all brought up to date here.
    EnsureVisible(m_nShownCurrent);
    ScheduleRequest();
}

// ---- pictures ----

void CPageSorter::ScheduleRequest()
{
    if (!m_request.isActive())
        m_request.start();
}

// Withdraws waiting jobs if some are for pages no longer near, lists the pages that need a
// picture, copies them from the canvas and submits the copies. It relies on m_indexOf matching
// m_slots.
void CPageSorter::RequestPictures()
{
    // Nothing is drawn for a sorter that is not seen.
    if (!m_pCanvas || !isVisible() || m_slots.empty())
        return;
    const auto [first, last] = VisibleRange(false);
    const auto [before, after] = VisibleRange(true);
    // What waits for pages now out of sight gives way to what is in sight.
    const bool away = std::any_of(m_jobs.begin(), m_jobs.end(), [&](const auto& job) {
        // A job holds slot id and version; the index is one less than the page number. A slot that
        // no longer exists counts as out of sight too.
        auto slot = m_indexOf.find(job.second.first);
        return slot == m_indexOf.end() || slot->second + 1 < before || slot->second + 1 > after;
    });
    for (std::uint64_t key : away ? m_pRenderer->Clear() : std::vector<std::uint64_t>()) {
        auto job = m_jobs.find(key);
        if (job == m_jobs.end())
            continue;
        // Only jobs the renderer hands back are forgotten. Setting queued to 0 lets the pages
        // among them that are still near be asked for again below; other jobs stay in m_jobs and
        // their pictures are still taken.
        if (auto slot = m_indexOf.find(job->second.first); slot != m_indexOf.end())
            m_slots[slot->second].queued = 0;
        m_jobs.erase(job);
    }
    std::vector<UINT> pages;
    auto want = [&](UINT page) {
        const Slot& slot = m_slots[page - 1];
        // Version 5 with 3 shown and 5 queued only has to wait; with 4 queued it is asked for
        // again, as that picture will already be out of date.
        if (slot.shown != slot.version && slot.queued != slot.version)
            pages.push_back(page);
    };
    // Pages go in order of need: those in sight, then the screen after, then the screen before.
    for (UINT p = first; p <= last; ++p)
        want(p);
    for (UINT p = last + 1; p <= after; ++p)
        want(p);
    // Runs backwards so that the nearest pages come first: with first 7 and before 4 it visits 6,
    // 5, 4.
    for (UINT p = first; p-- > before;)
        want(p);
    if (pages.empty())
        return;
    std::vector<std::unique_ptr<CPageCopy>> copies = TakePageCopies(*m_pCanvas, pages);
    std::vector<CThumbnailRenderer::Job> jobs;
    const double ratio = viewport()->devicePixelRatioF();
    for (std::unique_ptr<CPageCopy>& copy : copies) {
        // The copy's own page number finds the slot, so the copies need not match the list of
        // pages one for one.
        Slot& slot = m_slots[copy->Page() - 1];
        const std::uint64_t key = m_nNextJob++;
        // The slot id is kept rather than the page number, because pages may move before the
        // picture comes back.
        m_jobs.emplace(key, std::make_pair(slot.id, slot.version));
        slot.queued = slot.version;
        jobs.push_back(CThumbnailRenderer::Job{key, std::move(copy), QSize(kPictureWidth, kPictureHeight), ratio});
    }
    m_pRenderer->Submit(std::move(jobs));
}

// Takes a finished picture if its job is still known and its slot still exists; either may have
// gone while it was being drawn.
void CPageSorter::OnPictureDrawn(std::uint64_t key, QImage picture)
{
    auto job = m_jobs.find(key);
    if (job == m_jobs.end())
        return;
    const auto [id, version] = job->second;
    m_jobs.erase(job);
    auto index = m_indexOf.find(id);
    if (index == m_indexOf.end())
        return;
    Slot& slot = m_slots[index->second];
    // If a newer version has been queued meanwhile, its mark must stay, or the same version would
    // be asked for twice.
    if (slot.queued == version)
        slot.queued = 0;
    ++m_nDrawn;
    // A picture of an older state still beats none while the new one comes.
    if (version < slot.shown)
        return;
    // Only a slot that had no picture adds to the count; a replacement leaves it as it was.
    if (slot.picture.isNull())
        ++m_nKept;
    slot.picture = std::move(picture);
    slot.shown = version;
    const UINT page = UINT(index->second + 1);
    viewport()->update(CellRect(page));
    DropFarPictures();
    emit pictureShown(page);
    // The page changed again after this copy was taken.
    if (slot.shown != slot.version)
        ScheduleRequest();
}

void CPageSorter::DropFarPictures()
{
    if (m_nKept <= kKeptPictures)
        return;
    const auto [first, last] = VisibleRange(true);
    // From both ends toward what is in sight (slots first - 1 .. last - 1).
    std::size_t low = 0, high = m_slots.size();
    // Takes from the longer side, so what is kept stays centred on the view. With 2500 slots and
    // pages 1001 to 1100 in range, 1000 lie below and 1400 above, so the last slot goes first. It
    // stops at the range itself, even if that alone exceeds the limit.
    while (m_nKept > kKeptPictures) {
        const std::size_t below = first - 1 > low ? first - 1 - low : 0;
        const std::size_t above = high > last ? high - last : 0;
        if (below == 0 && above == 0)
            break;
        Slot& slot = below >= above ? m_slots[low++] : m_slots[--high];
        if (!slot.picture.isNull()) {
            slot.picture = QImage();
            // Makes the slot differ from its version again, as long as that is not 0, so the page
            // is drawn anew when it comes near.
            slot.shown = 0;
            --m_nKept;
        }
    }
}

// Blocks until the pictures now wanted are in their slots. The timer is skipped by asking
// directly, and the results, which are queued calls, are delivered here instead of waiting for the
// event loop. Must be called on the sorter's thread; a hidden sorter asks for nothing new.
void CPageSorter::WaitForPictures()
{
    m_request.stop();
    RequestPictures();
    m_pRenderer->WaitIdle();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// May give a picture older than the page; IsPictureFresh tells whether it is up to date. A null
// image means no picture or no such page.
QImage CPageSorter::Picture(UINT page) const
{
    return page >= 1 && page <= m_slots.size() ? m_slots[page - 1].picture : QImage();
}

bool CPageSorter::IsPictureFresh(UINT page) const
{
    return page >= 1 && page <= m_slots.size() && m_slots[page - 1].shown == m_slots[page - 1].version;
}

// ---- drawing ----

void CPageSorter::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().base());
    const auto [first, last] = VisibleRange(false);
    const QColor highlight = palette().color(QPalette::Highlight);
    for (UINT page = first; page <= last && page <= m_slots.size(); ++page) {
        const QRect cell = CellRect(page);
        if (!cell.intersects(event->rect()))
            continue;
        const Slot& slot = m_slots[page - 1];
        if (slot.selected) {
            QColor chosen = highlight;
            chosen.setAlpha(70);
            p.fillRect(cell.adjusted(1, 1, -1, -1), chosen);
        }
        const QRect picture(cell.left() + kPadding, cell.top() + kPadding, kPictureWidth, kPictureHeight);
        if (slot.picture.isNull())
            p.fillRect(picture, QColor(0xE8, 0xE8, 0xE8));
        else
            p.drawImage(picture, slot.picture);
        p.setPen(QColor(0x80, 0x80, 0x80));
        // drawRect reaches one pixel past the rectangle on the right and below, so this outline
        // runs just outside the picture on all four sides.
        p.drawRect(picture.adjusted(-1, -1, 0, 0));
        if (page == m_nShownCurrent) {
            QPen frame(highlight, kCurrentFrame);
            frame.setJoinStyle(Qt::MiterJoin);
            p.setPen(frame);
            // A pen 3 wide covers one pixel either side of its line; with these offsets its inner
            // edge still lies just outside the picture.
            p.drawRect(picture.adjusted(-2, -2, 1, 1));
        }
        p.setPen(palette().color(QPalette::Text));
        const QRect label(cell.left(), picture.bottom() + kPadding / 2, cell.width(),
                          fontMetrics().height() + kPadding);
        p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, QString::number(page));
        // The dotted frame is the keyboard's mark, which may stand on a page that is neither
        // chosen nor current.
        if (page == m_nMark && hasFocus()) {
            QPen dotted(palette().color(QPalette::Text), 1, Qt::DotLine);
            p.setPen(dotted);
            p.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
    // Where dropped pages go: a line before or after the page they go onto.
    if (m_bDragging && m_drop.page != 0) {
        // In one column the line lies across, between rows; otherwise it stands upright between
        // neighbours. It is centred on the shared edge, so "after page 4" and "before page 5" look
        // the same within a row.
        const QRect cell = CellRect(m_drop.page);
        QRect line;
        if (Columns() == 1)
            line = QRect(cell.left() + kPadding, (m_drop.after ? cell.bottom() + 1 : cell.top()) - kDropLine / 2,
                         cell.width() - 2 * kPadding, kDropLine);
        else
            line = QRect((m_drop.after ? cell.right() + 1 : cell.left()) - kDropLine / 2, cell.top() + kPadding,
                         kDropLine, cell.height() - 2 * kPadding);
        p.fillRect(line, highlight);
    }
}

// ---- choosing ----

std::vector<UINT> CPageSorter::SelectedPages() const
{
    // The pages come in rising order, which DropTargetAt and AddPage need when they take the front
    // one as the first.
    std::vector<UINT> pages;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].selected)
            pages.push_back(UINT(i + 1));
    return pages;
}

void CPageSorter::SelectRange(UINT from, UINT to)
{
    // The ends may come in either order, as the anchor can lie after the page clicked. Pages
    // outside the range lose their choice.
    if (from > to)
        std::swap(from, to);
    // Only the cells whose choice changes are drawn again.
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const bool chosen = i + 1 >= from && i + 1 <= to;
        if (m_slots[i].selected != chosen) {
            m_slots[i].selected = chosen;
            UpdateCell(UINT(i + 1));
        }
    }
}

void CPageSorter::SelectOnly(UINT page)
{
    SelectRange(page, page);
}

void CPageSorter::SetMark(UINT page)
{
    UpdateCell(m_nMark);
    m_nMark = std::clamp<UINT>(page, 1, std::max<UINT>(UINT(m_slots.size()), 1));
    EnsureVisible(m_nMark);
    // Asked for after EnsureVisible, because scrolling moves the cell's rectangle.
    UpdateCell(m_nMark);
}

void CPageSorter::UpdateCell(UINT page)
{
    const QRect cell = CellRect(page);
    if (cell.intersects(viewport()->rect()))
        viewport()->update(cell);
}

void CPageSorter::GoTo(UINT page)
{
    // Only the canvas is told. m_nShownCurrent is left alone, so that FollowCurrentPage still sees
    // the change and does its work.
    if (m_pCanvas && page >= 1 && page <= m_slots.size() && page != m_pCanvas->GetCurPage())
        m_pCanvas->SetCurPage(page);
}

void CPageSorter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const UINT page = PageAt(at);
    m_pressAt = at;
    m_nPressPage = page;
    m_bPressOnChosen = false;
    m_bDragging = false;
    if (page == 0)
        return;
    // Ctrl turns one page on or off and moves the anchor there; Shift chooses from the anchor,
    // which stays put so that the range can be changed again. Neither changes the canvas's current
    // page.
    if (event->modifiers() & Qt::ControlModifier) {
        m_slots[page - 1].selected = !m_slots[page - 1].selected;
        m_nAnchor = page;
        SetMark(page);
    } else if (event->modifiers() & Qt::ShiftModifier) {
        SelectRange(m_nAnchor, page);
        SetMark(page);
    } else if (m_slots[page - 1].selected && SelectedPages().size() > 1) {
        // The chosen pages may be dragged together; a click alone chooses this one at the release.
        m_bPressOnChosen = true;
        SetMark(page);
    } else {
        SelectOnly(page);
        m_nAnchor = page;
        SetMark(page);
        // Comes last: with the page already chosen, FollowCurrentPage leaves the choice as it is.
        GoTo(page);
    }
}

void CPageSorter::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_nPressPage == 0 || !m_slots[m_nPressPage - 1].selected)
        return;
    const QPoint at = event->position().toPoint();
    // Small movements during a click don't start a drag. Once it has started the distance no
    // longer counts, so the pointer may return to where it was pressed.
    if (!m_bDragging && (at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bDragging = true;
    // Scrolls before the target is looked up, since PageAt depends on the scroll position.
    AutoScrollDuringDrag(at);
    const DropTarget drop = DropTargetAt(at);
    if (drop.page != m_drop.page || drop.after != m_drop.after) {
        m_drop = drop;
        viewport()->update();
    }
}

void CPageSorter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool dragged = m_bDragging;
    m_bDragging = false;
    // The drag's state is copied and cleared before Drop changes the book, so whatever that sets
    // off finds no drag under way.
    const DropTarget drop = m_drop;
    m_drop = DropTarget{};
    viewport()->update();
    if (dragged) {
        Drop(drop);
    } else if (m_bPressOnChosen && m_nPressPage != 0) {
        // The choice put off at the press: a click without a drag on one of several chosen pages
        // now leaves only that page.
        SelectOnly(m_nPressPage);
        m_nAnchor = m_nPressPage;
        GoTo(m_nPressPage);
    }
    m_nPressPage = 0;
    m_bPressOnChosen = false;
}

CPageSorter::DropTarget CPageSorter::DropTargetAt(QPoint at) const
{
    const std::vector<UINT> chosen = SelectedPages();
    if (chosen.empty() || m_slots.empty())
        return {};
    UINT page = PageAt(at);
    if (page == 0) {
        // Below the last picture: the end of the book.
        const QRect lastCell = CellRect(UINT(m_slots.size()));
        // The empty rest of the last row counts as the end as well: with 7 pages in 3 columns,
        // right of page 7 means after page 7.
        if (at.y() > lastCell.bottom() || (at.y() >= lastCell.top() && at.x() > lastCell.right()))
            return DropTarget{UINT(m_slots.size()), true};
        return {};
    }
    // The chosen pages can't be dropped onto one of themselves; page 0 in the result means
    // nowhere.
    if (m_slots[page - 1].selected)
        return {};
    // The pages take the place of the page they go onto: after it when they come from before.
    return DropTarget{page, chosen.front() < page};
}

void CPageSorter::Drop(const DropTarget& target)
{
    const std::vector<UINT> chosen = SelectedPages();
    if (!m_pCanvas || target.page == 0 || chosen.empty())
        return;
    // Pages 2 and 3 dropped after page 5: two of them lie before it, so the place is 5 - 2 + 1 =
    // 4, and the order becomes 1, 4, 5, 2, 3, 6.
    const UINT before = UINT(std::count_if(chosen.begin(), chosen.end(), [&](UINT p) { return p < target.page; }));
    // The first chosen page goes to where the line shows, among the pages not chosen.
    const UINT to = target.page - before + (target.after ? 1 : 0);
    m_pCanvas->MovePages(chosen, to, QStringLiteral("ﾍﾟｰｼﾞの移動"));
}

void CPageSorter::AutoScrollDuringDrag(QPoint at)
{
    // Near an edge the list scrolls on, so that every place can be reached.
    QScrollBar* bar = verticalScrollBar();
    if (at.y() < kAutoScrollMargin)
        bar->setValue(bar->value() - kAutoScrollStep);
    else if (at.y() >= viewport()->height() - kAutoScrollMargin)
        bar->setValue(bar->value() + kAutoScrollStep);
}

bool CPageSorter::event(QEvent* event)
{
    // The sorter's own keys come to it before the window's accelerators
    // (Delete would delete the selected objects of the page).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt send the key on as an ordinary key press to
        // keyPressEvent. Keys with Ctrl are left to the accelerators first.
        if (!(key->modifiers() & Qt::ControlModifier)) {
            switch (key->key()) {
                case Qt::Key_Delete:
                case Qt::Key_Left:
                case Qt::Key_Right:
                case Qt::Key_Up:
                case Qt::Key_Down:
                case Qt::Key_Home:
                case Qt::Key_End:
                case Qt::Key_PageUp:
                case Qt::Key_PageDown:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    event->accept();
                    return true;
                default:
                    break;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

void CPageSorter::keyPressEvent(QKeyEvent* event)
{
    if (m_slots.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Signed 64-bit numbers let the mark go below 1 before it is clamped: Up from page 2 in 4
    // columns gives -2, which becomes page 1.
    const std::int64_t columns = Columns();
    const std::int64_t rows = std::max(1, viewport()->height() / CellSize().height());
    std::int64_t mark = m_nMark;
    switch (event->key()) {
        case Qt::Key_Left:
            mark -= 1;
            break;
        case Qt::Key_Right:
            mark += 1;
            break;
        case Qt::Key_Up:
            mark -= columns;
            break;
        case Qt::Key_Down:
            mark += columns;
            break;
        case Qt::Key_PageUp:
            mark -= columns * rows;
            break;
        case Qt::Key_PageDown:
            mark += columns * rows;
            break;
        case Qt::Key_Home:
            mark = 1;
            break;
        case Qt::Key_End:
            mark = std::int64_t(m_slots.size());
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            GoTo(m_nMark);
            return;
        case Qt::Key_Delete:
            DeleteSelected();
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    const UINT to = UINT(std::clamp<std::int64_t>(mark, 1, std::int64_t(m_slots.size())));
    // Shift stretches the choice from the anchor, Ctrl moves the mark alone, and a plain key
    // chooses the page it reaches. The canvas changes page only on Enter.
    if (event->modifiers() & Qt::ShiftModifier) {
        SelectRange(m_nAnchor, to);
    } else if (!(event->modifiers() & Qt::ControlModifier)) {
        SelectOnly(to);
        m_nAnchor = to;
    }
    SetMark(to);
}

void CPageSorter::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_pCanvas)
        return;
    // Opened from the keyboard, the menu is for the marked page. A page outside the choice
    // replaces it, one inside keeps the whole group, and a click beside the pages changes nothing.
    const UINT page = event->reason() == QContextMenuEvent::Mouse ? PageAt(event->pos()) : m_nMark;
    if (page != 0 && !m_slots[page - 1].selected) {
        SelectOnly(page);
        m_nAnchor = page;
        SetMark(page);
    }
    // This list only decides which entries are enabled; the commands read the choice again when
    // they run.
    const std::vector<UINT> chosen = SelectedPages();
    QMenu menu(this);
    menu.addAction(QStringLiteral("ページ追加(&A)"), this, &CPageSorter::AddPage);
    menu.addAction(QStringLiteral("ﾍﾟｰｼﾞの複製(&C)"), this, &CPageSorter::DuplicateSelected)
        ->setEnabled(!chosen.empty());
    menu.addAction(QStringLiteral("ページ削除(&D)"), this, &CPageSorter::DeleteSelected)->setEnabled(!chosen.empty());
    menu.addSeparator();
    menu.addAction(QStringLiteral("ﾍﾟｰｼﾞを前へ移動(&F)"), this, [this] { MoveSelectedBy(-1); })
        ->setEnabled(m_pCanvas->CanMovePagesBy(chosen, -1));
    menu.addAction(QStringLiteral("ﾍﾟｰｼﾞを後ろへ移動(&B)"), this, [this] { MoveSelectedBy(1); })
        ->setEnabled(m_pCanvas->CanMovePagesBy(chosen, 1));
    menu.exec(event->globalPos());
}

void CPageSorter::AddPage()
{
    // Before the first chosen page, as ページ追加 adds before the current one.
    const std::vector<UINT> chosen = SelectedPages();
    if (!m_pCanvas)
        return;
    // InsertPage is given no page, so the canvas must first be on the page the new one is to go
    // before.
    if (!chosen.empty())
        GoTo(chosen.front());
    m_pCanvas->InsertPage();
}

void CPageSorter::DuplicateSelected()
{
    if (m_pCanvas)
        m_pCanvas->DuplicatePages(SelectedPages());
}

void CPageSorter::DeleteSelected()
{
    // The Delete key comes here without a test for chosen pages, so the list passed on may be
    // empty.
    if (m_pCanvas)
        m_pCanvas->DeletePages(SelectedPages());
}

// A step of -1 moves the chosen pages toward the front, 1 toward the end.
void CPageSorter::MoveSelectedBy(int step)
{
    if (m_pCanvas)
        m_pCanvas->MovePagesBy(SelectedPages(), step);
}
