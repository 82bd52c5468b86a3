/*
 * Records one edit as an ordered list of operations and replays it on a CPageBook, backwards to
 * undo and forwards to redo. PagesBefore has to come first, then the recording methods as the book
 * changes, then PagesAfter, which settles the page lists that the queries read. Ownership of an
 * object passes between the book and m_out, so the plain object pointers inside the operations
 * stay valid in both states. Undo and Redo must alternate, starting with Undo, because they swap
 * the stored state with the live one.
 */
#include "document/edit_record.h"

#include <algorithm>

#include "document/cntr_item.h"

namespace {
// Joins several lambdas into one visitor, so std::visit picks the branch by operation type. A
// visitor without a generic lambda stops compiling when Op gains a type it does not handle.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;
}  // namespace

// Accepts corners in either order: left 30 and right 10 give x 10 and width 20. Left and right
// both 5 give width 1, since an empty QRect would vanish from a union.
QRect PageArea(const RECT& r)
{
    const std::int64_t l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    // The subtraction runs in 64 bits because the distance between two extreme coordinates does
    // not fit in 32.
    const std::int64_t w = std::max<std::int64_t>(1, std::int64_t(std::max(r.left, r.right)) - l);
    const std::int64_t h = std::max<std::int64_t>(1, std::int64_t(std::max(r.top, r.bottom)) - t);
    // Rectangles far outside the page are clipped to what an int holds.
    auto clamp = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -(1 << 29), 1 << 29)); };
    // With position and size each held to 2^29, their sum still fits an int when QRect works out
    // its far edge.
    return QRect(clamp(l), clamp(t), clamp(w), clamp(h));
}

CEditRecord::~CEditRecord() = default;

// Has to run before the object changes: the old rectangle is stored now, and TakeRecentArea adds
// the new one later through the pointer.
void CEditRecord::Recent(const CPageObject* obj)
{
    m_recentArea |= PageArea(obj->GetRect());
    m_recent.push_back(obj);
}

void CEditRecord::Touch(CPageObject* obj)
{
    Recent(obj);
    Dirty(obj->GetPage());
    // Later touches of a known object add no operation, as the first snapshot already leads back
    // to the start. The area and the page were still noted above, since those may differ each
    // time.
    if (!m_known.insert(obj).second)
        return;
    m_ops.push_back(TouchOp{obj, *obj});
}

// For a caller that has already changed the object and kept a copy. If the object is known,
// `before` is dropped in favour of the earlier snapshot.
void CEditRecord::TouchAs(CPageObject* obj, CPageObject before)
{
    Recent(obj);
    Dirty(obj->GetPage());
    if (m_known.insert(obj).second)
        m_ops.push_back(TouchOp{obj, std::move(before)});
}

// `indices` and `objects` run in parallel, and Undo relies on the ascending order to merge the
// objects back in one pass.
void CEditRecord::Removed(std::vector<std::size_t> indices, PageObjectList objects)
{
    RemoveOp op;
    op.indices = std::move(indices);
    for (PageObjectPtr& obj : objects) {
        Recent(obj.get());
        Dirty(obj->GetPage());
        op.objects.push_back(obj.get());
        // std::move is only a cast here, so obj.get() still yields the key; ownership passes
        // inside emplace.
        m_out.emplace(obj.get(), std::move(obj));
    }
    m_ops.push_back(std::move(op));
}

// The object must be the last in the array at this point of the edit, because Undo takes it from
// the back.
void CEditRecord::Added(CPageObject* obj)
{
    // A new object needs no earlier state: taking the edit back takes it out.
    m_known.insert(obj);
    Recent(obj);
    Dirty(obj->GetPage());
    m_ops.push_back(AddOp{obj});
}

// Returns null if the record does not hold the object. Otherwise the earlier RemoveOp stays and an
// AddOp follows it: Undo first moves the object from the back into m_out, where the RemoveOp then
// finds it and restores its old index.
PageObjectPtr CEditRecord::Reappended(CPageObject* obj)
{
    auto it = m_out.find(obj);
    if (it == m_out.end())
        return nullptr;
    PageObjectPtr owned = std::move(it->second);
    m_out.erase(it);
    Recent(obj);
    Dirty(obj->GetPage());
    m_ops.push_back(AddOp{obj});
    return owned;
}

// Starts the map as the identity over m_nCount pages, so it must run before the first page move is
// applied to it. Once the map is lost, each later call returns false.
bool CEditRecord::KeepOrigin()
{
    if (m_bOriginLost)
        return false;
    if (!m_origin.empty())
        return true;
    if (m_nCount > MAX_FOLLOWED_PAGES) {
        m_bOriginLost = true;
        return false;
    }
    m_origin.resize(std::size_t(m_nCount) + 1);
    for (std::size_t p = 0; p < m_origin.size(); ++p)
        m_origin[p] = UINT(p);
    return true;
}

void CEditRecord::Shifted(UINT from, std::vector<CPageObject*> objects, LONG delta)
{
    if (delta == 0)
        return;
    const bool kept = KeepOrigin();
    // Widening before the negation keeps the smallest LONG from overflowing.
    const std::uint64_t gone = delta < 0 ? std::uint64_t(-std::int64_t(delta)) : 0;
    std::set<UINT> dirty;
    for (UINT p : m_dirty) {
        if (p < from) {
            // The pages that go with a negative delta were emptied before.
            if (std::uint64_t(p) + gone < from)
                dirty.insert(p);
        } else if (delta > 0 && std::uint64_t(p) + std::uint64_t(delta) <= MAX_PAGE_COUNT) {
            dirty.insert(UINT(p + UINT(delta)));
        } else if (delta < 0 && p >= gone) {
            dirty.insert(UINT(p - gone));
        }
    }
    m_dirty = std::move(dirty);
    if (!kept) {
    } else if (delta > 0) {
        // New pages get origin 0. When `from` lies past the map there is nothing to push up, and
        // the later resize fills in the zeros.
        if (from < m_origin.size())
            m_origin.insert(m_origin.begin() + std::ptrdiff_t(from), std::size_t(delta), 0u);
    } else {
        const std::size_t last = std::min<std::size_t>(from, m_origin.size());
        // Index 0 is unused and must survive, so erasing starts at 1 or later. From 5 with two
        // pages gone erases entries 3 and 4.
        const std::size_t first = std::max<std::uint64_t>(1, from > gone ? from - gone : 1);
        if (first < last)
            m_origin.erase(m_origin.begin() + std::ptrdiff_t(first), m_origin.begin() + std::ptrdiff_t(last));
    }
    // Moving pages without objects needs no operation; the origin map and the page counts still
    // carry the change.
    if (!objects.empty())
        m_ops.push_back(ShiftOp{std::move(objects), delta});
}

// Builds both directions at once. With newOf {0, 2, 0, 1} and count 2, oldOf becomes {0, 3, 1}:
// page 2 went, and Undo sends page 1 back to 3.
void CEditRecord::Renumbered(std::vector<CPageObject*> objects, std::vector<UINT> newOf, UINT count)
{
    const bool kept = KeepOrigin() && count <= MAX_FOLLOWED_PAGES;
    std::vector<UINT> origin(kept ? std::size_t(count) + 1 : 0, 0u);
    std::vector<UINT> oldOf(std::size_t(count) + 1, 0u);
    for (std::size_t p = 1; p < newOf.size(); ++p) {
        const UINT to = newOf[p];
        if (to == 0 || to > count)
            continue;
        oldOf[to] = UINT(p);
        if (kept && p < m_origin.size())
            origin[to] = m_origin[p];
    }
    m_origin = std::move(origin);
    m_bOriginLost = !kept;
    std::set<UINT> dirty;
    for (UINT p : m_dirty) {
        // Pages beyond the table were not renumbered and keep their number.
        if (p >= newOf.size())
            dirty.insert(p);
        else if (newOf[p] != 0)
            dirty.insert(newOf[p]);
    }
    m_dirty = std::move(dirty);
    m_ops.push_back(RenumberOp{std::move(objects), std::move(newOf), std::move(oldOf)});
}

// KeepOrigin must still see the old count, so m_nCount is set last. Going from 5 to 7 pages, the
// map starts as 1 to 5 and gains two zeros for the new pages.
void CEditRecord::CountChanged(UINT count)
{
    if (count != m_nCount || !m_origin.empty()) {
        if (count > MAX_FOLLOWED_PAGES) {
            m_bOriginLost = true;
            m_origin.clear();
        } else if (KeepOrigin()) {
            m_origin.resize(std::size_t(count) + 1, 0u);
        }
    }
    m_nCount = count;
}

// Call this before the replacement, while the item still has its old storage. The item is held by
// plain pointer and must outlive the record's use.
void CEditRecord::StorageReplaced(CKivelonCntrItem* item)
{
    m_ops.push_back(StorageOp{item, item->SharedStorage()});
}

void CEditRecord::PagesBefore(UINT cur, UINT count)
{
    m_nCurBefore = cur;
    m_nCountBefore = count;
    // Until PagesAfter runs, both sides are equal, so the queries see no page change.
    m_nCurAfter = cur;
    m_nCountAfter = count;
    m_nCount = count;
}

void CEditRecord::PagesAfter(UINT cur, UINT count)
{
    m_nCurAfter = cur;
    m_nCountAfter = count;
    // Objects changed or added may have gone to another page since.
    for (const Op& op : m_ops) {
        const CPageObject* obj = nullptr;
        if (const TouchOp* touch = std::get_if<TouchOp>(&op))
            obj = touch->object;
        else if (const AddOp* add = std::get_if<AddOp>(&op))
            obj = add->object;
        // Objects now held by the record are skipped: their page was noted on removal, and their
        // number may belong to an older numbering.
        if (obj && !m_out.count(obj))
            Dirty(obj->GetPage());
    }
    m_touchedAfter.clear();
    for (UINT p : m_dirty)
        if (p >= 1 && p <= count)
            m_touchedAfter.push_back(p);
    m_originAfter.clear();
    if (!m_origin.empty() && !m_bOriginLost) {
        m_origin.resize(std::size_t(count) + 1, 0u);
        // The count matters too: cutting 5 pages to 3 at the end leaves 1, 2, 3 in place, yet
        // pages are gone.
        bool same = count == m_nCountBefore;
        for (std::size_t p = 1; same && p < m_origin.size(); ++p)
            same = m_origin[p] == p;
        if (!same)
            m_originAfter = m_origin;
    }
}

std::vector<UINT> CEditRecord::TouchedBefore() const
{
    if (m_originAfter.empty())
        return m_touchedAfter;
    // Mapping back can disturb the order, so the set sorts again. Pages new in this edit have
    // origin 0 and are left out.
    std::set<UINT> before;
    for (UINT p : m_touchedAfter)
        if (m_originAfter[p] != 0)
            before.insert(m_originAfter[p]);
    return std::vector<UINT>(before.begin(), before.end());
}

// Inverts the map: {0, 1, 4, 5} with 5 pages before gives {0, 1, 0, 0, 2, 3}, where pages 2 and 3
// had no successor.
std::vector<UINT> CEditRecord::OriginBefore() const
{
    if (m_originAfter.empty())
        return {};
    std::vector<UINT> origin(std::size_t(m_nCountBefore) + 1, 0u);
    for (std::size_t p = 1; p < m_originAfter.size(); ++p)
        if (const UINT was = m_originAfter[p]; was != 0 && was <= m_nCountBefore)
            origin[was] = UINT(p);
    return origin;
}

bool CEditRecord::ChangesContent() const
{
    if (m_nCountBefore != m_nCountAfter)
        return true;
    for (const Op& op : m_ops) {
        const TouchOp* touch = std::get_if<TouchOp>(&op);
        // Any operation other than a touch counts as a change, even if a later one cancels it.
        if (!touch || !touch->object->SameContent(touch->other, true))
            return true;
    }
    return false;
}

bool CEditRecord::ChangesSelection() const
{
    for (const Op& op : m_ops) {
        const TouchOp* touch = std::get_if<TouchOp>(&op);
        if (!touch || touch->object->IsSelected() != touch->other.IsSelected())
            return true;
    }
    return false;
}

bool CEditRecord::ChangesPages() const
{
    if (m_nCountBefore != m_nCountAfter || m_nCurBefore != m_nCurAfter || !m_originAfter.empty() || m_bOriginLost)
        return true;
    for (const Op& op : m_ops) {
        if (std::holds_alternative<ShiftOp>(op) || std::holds_alternative<RenumberOp>(op))
            return true;
        if (const TouchOp* touch = std::get_if<TouchOp>(&op); touch && touch->object->GetPage() != touch->other.GetPage())
            return true;
    }
    return false;
}

QRect CEditRecord::Area() const
{
    QRect area;
    // Shift, storage and renumber operations fall to the generic lambda and add no area.
    for (const Op& op : m_ops)
        std::visit(Overloaded{
                       [&](const TouchOp& o) {
                           area |= PageArea(o.object->GetRect());
                           area |= PageArea(o.other.GetRect());
                       },
                       [&](const RemoveOp& o) {
                           for (const CPageObject* obj : o.objects)
                               area |= PageArea(obj->GetRect());
                       },
                       [&](const AddOp& o) { area |= PageArea(o.object->GetRect()); },
                       [&](const auto&) {},
                   },
                   op);
    return area;
}

QRect CEditRecord::TakeRecentArea()
{
    QRect area = m_recentArea;
    for (const CPageObject* obj : m_recent)
        area |= PageArea(obj->GetRect());
    m_recentArea = QRect();
    m_recent.clear();
    return area;
}

void CEditRecord::Undo(CPageBook& book)
{
    // Reverse order is required: each operation's indices, page numbers and back-of-array position
    // hold only for the state right after it was done.
    for (auto it = m_ops.rbegin(); it != m_ops.rend(); ++it)
        std::visit(Overloaded{
                       [&](TouchOp& o) { o.object->SwapContent(o.other); },
                       [&](RemoveOp& o) {
                           // Back in at their places, in ascending order, in one pass.
                           PageObjectList merged;
                           merged.reserve(book.m_objects.size() + o.objects.size());
                           std::size_t kept = 0;
                           for (std::size_t k = 0; k < o.objects.size(); ++k) {
                               // Fills up to the recorded index before inserting. With A, C, E
                               // left and B, D removed from 1 and 3, this yields A, B, C, D, E.
                               while (merged.size() < o.indices[k] && kept < book.m_objects.size())
                                   merged.push_back(std::move(book.m_objects[kept++]));
                               auto owned = m_out.find(o.objects[k]);
                               merged.push_back(std::move(owned->second));
                               m_out.erase(owned);
                           }
                           while (kept < book.m_objects.size())
                               merged.push_back(std::move(book.m_objects[kept++]));
                           book.m_objects = std::move(merged);
                       },
                       [&](AddOp& o) {
                           m_out.emplace(o.object, std::move(book.m_objects.back()));
                           book.m_objects.pop_back();
                       },
                       [&](ShiftOp& o) {
                           // Unsigned arithmetic wraps, so subtracting a delta of -2 turns page 3
                           // back into 5.
                           for (CPageObject* obj : o.objects)
                               obj->SetPage(UINT(obj->GetPage() - UINT(o.delta)));
                       },
                       [&](StorageOp& o) {
                           // The present storage is saved before it is replaced, then kept for
                           // Redo.
                           std::shared_ptr<const CStorageNode> now = o.item->SharedStorage();
                           o.item->SetSharedStorage(std::move(o.other));
                           o.other = std::move(now);
                       },
                       [&](RenumberOp& o) {
                           for (CPageObject* obj : o.objects)
                               if (const UINT p = obj->GetPage(); p < o.oldOf.size() && o.oldOf[p] != 0)
                                   obj->SetPage(o.oldOf[p]);
                       },
                   },
                   *it);
    // Counts and the page list come last, once objects and page numbers are back in place.
    book.m_nPageCount = m_nCountBefore;
    book.m_nCurPage = m_nCurBefore;
    book.RebuildPageList();
}

void CEditRecord::Redo(CPageBook& book)
{
    for (Op& op : m_ops)
        std::visit(Overloaded{
                       [&](TouchOp& o) { o.object->SwapContent(o.other); },
                       [&](RemoveOp& o) {
                           PageObjectList kept;
                           kept.reserve(book.m_objects.size() - o.objects.size());
                           std::size_t k = 0;
                           // `i` counts in the array before removal, as the indices do: taking 1
                           // and 3 from A, B, C, D, E keeps A, C, E.
                           for (std::size_t i = 0; i < book.m_objects.size(); ++i) {
                               if (k < o.indices.size() && o.indices[k] == i) {
                                   m_out.emplace(book.m_objects[i].get(), std::move(book.m_objects[i]));
                                   ++k;
                               } else {
                                   kept.push_back(std::move(book.m_objects[i]));
                               }
                           }
                           book.m_objects = std::move(kept);
                       },
                       [&](AddOp& o) {
                           // The object is in m_out either from Undo or from a RemoveOp redone
                           // earlier in this loop.
                           auto owned = m_out.find(o.object);
                           book.m_objects.push_back(std::move(owned->second));
                           m_out.erase(owned);
                       },
                       [&](ShiftOp& o) {
                           for (CPageObject* obj : o.objects)
                               obj->SetPage(UINT(obj->GetPage() + UINT(o.delta)));
                       },
                       [&](StorageOp& o) {
                           std::shared_ptr<const CStorageNode> now = o.item->SharedStorage();
                           o.item->SetSharedStorage(std::move(o.other));
                           o.other = std::move(now);
                       },
                       [&](RenumberOp& o) {
                           for (CPageObject* obj : o.objects)
                               if (const UINT p = obj->GetPage(); p < o.newOf.size() && o.newOf[p] != 0)
                                   obj->SetPage(o.newOf[p]);
                       },
                   },
                   op);
    book.m_nPageCount = m_nCountAfter;
    book.m_nCurPage = m_nCurAfter;
    book.RebuildPageList();
}
