/*
 * Lays out and paints the visible part of a scrolled thumbnail grid and answers clicks on it.
 * Paint works out which entries the scroll position shows, draws them row by row and stores in
 * each the rectangle it was drawn in. HitTest, Select and Pick compare points with those stored
 * rectangles, so they need a Paint at the same scroll position first. Select also remembers the
 * index it hit, which PickHighlighted later turns into the chosen path.
 */
#include "media/bmp_list_pane.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "media/bmp_list_layout.h"
#include "platform/gdi.h"
#include "platform/qpainter_dc.h"

using namespace bmplist;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Line3(CDC& dc, COLORREF color, POINT a, POINT b, POINT c)
{
    CPen pen(PS_SOLID, 1, color);
    // The guard is declared after the pen and so is destroyed first, while the pen still exists.
    CSelectGuard<CPen> guard(&dc, &pen);
    const POINT points[] = {a, b, c};
    dc.Polyline(points, 3);
}

// A plain cell is a white mat; a highlighted one a blue mat with a raised
// bevel, outer edge dark grey and black, inner edge white and light grey.
void DrawCellFrame(CDC& dc, const RECT& r, bool selected)
{
    CBrush fill(selected ? kBlue : kWhite);
    dc.FillRect(r, &fill);
    const LONG l = r.left, t = r.top, rt = r.right, b = r.bottom;
    Line3(dc, selected ? kDarkGrey : kWhite, {rt, t}, {l, t}, {l, b});
    Line3(dc, kWhite, {rt - 1, t + 1}, {l + 1, t + 1}, {l + 1, b - 1});
    Line3(dc, selected ? kBlack : kWhite, {l, b}, {rt, b}, {rt, t});
    Line3(dc, selected ? kLightGrey : kWhite, {l + 1, b - 1}, {rt - 1, b - 1}, {rt - 1, t});
}

RECT PictureRect(const RECT& cell)
{
    RECT r = cell;
    InflateRect(&r, -kPictureInset, -kPictureInset);
    return r;
}

// A file without a picture: a grey card with its name, so the user sees that
// the file is there but cannot be placed.
void DrawPlaceholder(QPainter& painter, const RECT& cell, const QString& name)
{
    const RECT r = PictureRect(cell);
    const QRect box(r.left, r.top, RectWidth(r), RectHeight(r));
    // The save and restore keep this pen and font from carrying over to the next placeholder or to
    // the caller.
    painter.save();
    painter.fillRect(box, QColor(224, 224, 224));
    painter.setPen(QColor(96, 96, 96));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QRect text = box.adjusted(4, 4, -4, -4);
    const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideMiddle, text.width());
    painter.drawText(text, Qt::AlignCenter, shown + QStringLiteral("\n(読めません)"));
    painter.restore();
}

}  // namespace

void CBmpListPane::Append(const QList<CBmpEntry>& entries)
{
    // Adding at the end leaves earlier indices as they were, so m_nCurrent still names the same
    // entry.
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
}

// Rows scrolled wholly past are skipped, a partly hidden one is not: p = kRowPitch - 1 still gives
// 0, p = kRowPitch gives kColumns.
int CBmpListPane::FirstVisible(int p) { return (p / kRowPitch) * kColumns; }

// Past the end of the list this can be less than FirstVisible; the loops between the two then do
// nothing.
int CBmpListPane::EndVisible(int p) const { return std::min(GetCount(), FirstVisible(p) + kVisibleCells); }

CBmpListPane::PaintResult CBmpListPane::Paint(QPainter& painter, int h, int p)
{
    const int first = FirstVisible(p);
    const int end = EndVisible(p);
    RECT cell{kFirstLeft, kFirstTop, kFirstLeft + kCellWidth, kFirstTop + kCellHeight};
    // The whole rows in p are already skipped through first, so only the remainder moves the grid
    // up.
    OffsetRect(&cell, -h, -(p % kRowPitch));
    std::vector<int> placeholders;
    {
        CQPainterDC dc(&painter);
        for (int i = first; i < end; ++i) {
            CBmpEntry& entry = m_entries[std::size_t(i)];
            DrawCellFrame(dc, cell, entry.m_nSelected != 0);
            if (entry.HasPicture()) {
                const RECT r = PictureRect(cell);
                // Over the mat where the picture is clear.
                dc.AlphaBlend(r.left, r.top, RectWidth(r), RectHeight(r), entry.m_thumb, entry.m_thumb.rect());
            } else {
                placeholders.push_back(i);
            }
            // Stored with both scroll offsets applied, so the points given to HitTest and Select
            // must be in the painter's coordinates. The placeholder pass below reads it too.
            entry.m_rcCell = cell;
            OffsetRect(&cell, kColumnPitch, 0);
            if (cell.left > kWrapLeft) {
                cell.left = kFirstLeft - h;
                cell.right = kFirstLeft + kCellWidth - h;
                OffsetRect(&cell, 0, kRowPitch);
            }
        }
    }
    // Names are Unicode: drawn by the painter itself once the context is gone.
    for (int i : placeholders)
        DrawPlaceholder(painter, m_entries[std::size_t(i)].m_rcCell, m_entries[std::size_t(i)].m_strName);
    return {kContentWidth, BmpListScrollMaximum(GetCount())};
}

int CBmpListPane::HitTest(POINT point, int p) const
{
    // Entries outside the visible range may hold a rectangle from an earlier paint, so testing
    // them could report a cell that is no longer on screen.
    for (int i = FirstVisible(p); i < EndVisible(p); ++i) {
        if (PtInRect(m_entries[std::size_t(i)].m_rcCell, point))
            return i;
    }
    return -1;
}

bool CBmpListPane::Select(POINT point, int p)
{
    bool changed = false;
    for (int i = FirstVisible(p); i < EndVisible(p); ++i) {
        CBmpEntry& entry = m_entries[std::size_t(i)];
        const int selected = PtInRect(entry.m_rcCell, point) ? 1 : 0;
        changed = changed || selected != entry.m_nSelected;
        entry.m_nSelected = selected;
    }
    // A click beside the cells stores -1 here, which makes PickHighlighted refuse.
    m_nCurrent = HitTest(point, p);
    return changed;
}

bool CBmpListPane::Pick(POINT point, int p)
{
    const int i = HitTest(point, p);
    // The index is tested first because -1 must not reach the vector. On a refusal the earlier
    // chosen path stays as it was.
    if (i < 0 || !m_entries[std::size_t(i)].HasPicture())
        return false;
    m_strChosenPath = m_entries[std::size_t(i)].Path();
    return true;
}

bool CBmpListPane::PickHighlighted()
{
    // Highlights can remain on entries scrolled out of view, so several may be set at once;
    // m_nCurrent says which one the last click meant.
    if (m_nCurrent < 0 || m_nCurrent >= GetCount())
        return false;
    const CBmpEntry& entry = m_entries[std::size_t(m_nCurrent)];
    if (!entry.m_nSelected || !entry.HasPicture())
        return false;
    m_strChosenPath = entry.Path();
    return true;
}
