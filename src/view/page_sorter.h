#pragma once
// The page sorter: a small picture of every page in order with its number
// under it, the current page framed. A click goes to a page, Ctrl+click and
// Shift+click choose several, the arrow keys move the mark and Enter goes
// there; dragging moves the chosen pages onto another page's place, Delete
// deletes them, and the context menu adds, copies, deletes and moves. Each
// change is one step of the book's history.
//
// The pictures are drawn on threads of their own from frozen copies of the
// pages, taken only for the pages in sight, and kept. A change of the book
// draws again only the pages it names; pages that move keep their pictures.

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win_types.h"

class CKivelonDoc;
class CPageCanvas;
class CThumbnailRenderer;
struct CBookChange;

class CPageSorter : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CPageSorter(CKivelonDoc* doc, QWidget* parent = nullptr);
    ~CPageSorter() override;

    QSize sizeHint() const override;

    // The pages chosen, ascending, and the page the mark is on.
    std::vector<UINT> SelectedPages() const;
    UINT MarkedPage() const { return m_nMark; }
    // Where a page's cell lies in the viewport; empty for a page not listed.
    QRect CellRect(UINT page) const;
    // The picture kept for a page (null until drawn), and whether it shows the
    // page as it is now.
    QImage Picture(UINT page) const;
    bool IsPictureFresh(UINT page) const;
    // Pictures drawn since the sorter began.
    std::uint64_t DrawnCount() const { return m_nDrawn; }
    // Asks for the pictures in sight now and waits until they are drawn and
    // kept, rather than when the window next has time (tests and benchmarks).
    void WaitForPictures();

    // What the context menu offers, on the chosen pages.
    void AddPage();
    void DuplicateSelected();
    void DeleteSelected();
    void MoveSelectedBy(int step);

signals:
    // A picture came for a page.
    void pictureShown(UINT page);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A page's place in the list: its picture and whether that is up to date.
    // The id stays with the page when it moves.
    struct Slot {
        std::uint64_t id = 0;
        std::uint64_t version = 1;  // grows each time the page changes
        std::uint64_t queued = 0;   // the version a waiting job draws, 0 none
        std::uint64_t shown = 0;    // the version the picture shows, 0 none
        QImage picture;
        bool selected = false;
    };
    // Where the drop goes: before or after a page, or past the last one.
    struct DropTarget {
        UINT page = 0;  // 0: no drop
        bool after = false;
    };

    void OnCanvasChanged(CPageCanvas* canvas);
    void OnBookChanged(const CBookChange& change);
    void Reset();
    Slot NewSlot();
    void RebuildIndex();
    UINT ListedCount() const;
    void FollowCurrentPage();

    // Layout, in viewport pixels.
    QSize CellSize() const;
    int Columns() const;
    int LeftMargin() const;
    void UpdateScrollBars();
    // The page whose cell holds a point, or 0.
    UINT PageAt(QPoint at) const;
    void EnsureVisible(UINT page);
    // The pages in sight, and those a screen beyond.
    std::pair<UINT, UINT> VisibleRange(bool withMore) const;

    // The pictures.
    void ScheduleRequest();
    void RequestPictures();
    void OnPictureDrawn(std::uint64_t key, QImage picture);
    void DropFarPictures();

    // Choosing.
    void SelectOnly(UINT page);
    void SelectRange(UINT from, UINT to);
    void SetMark(UINT page);
    void UpdateCell(UINT page);
    void GoTo(UINT page);
    DropTarget DropTargetAt(QPoint at) const;
    void Drop(const DropTarget& target);
    void AutoScrollDuringDrag(QPoint at);

    CKivelonDoc* m_pDocument;
    CPageCanvas* m_pCanvas = nullptr;
    std::vector<Slot> m_slots;
    std::unordered_map<std::uint64_t, std::size_t> m_indexOf;
    std::uint64_t m_nNextId = 1;
    UINT m_nMark = 1;
    UINT m_nAnchor = 1;
    UINT m_nShownCurrent = 0;
    // The display options the pictures were drawn with (PrintedLook).
    std::uint32_t m_nLook = 0;

    // The mouse.
    QPoint m_pressAt;
    UINT m_nPressPage = 0;
    bool m_bPressOnChosen = false;
    bool m_bDragging = false;
    DropTarget m_drop;

    // Jobs given to the renderer, by key: the slot and the version they draw.
    std::unordered_map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> m_jobs;
    std::uint64_t m_nNextJob = 1;
    std::uint64_t m_nDrawn = 0;
    std::size_t m_nKept = 0;
    QTimer m_request;
    // Last, so that it goes first: no picture arrives for a sorter half gone.
    std::unique_ptr<CThumbnailRenderer> m_pRenderer;
};
