#include "document/edit_record.h"

#include <algorithm>

#include "document/cntr_item.h"

namespace {
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;
}  // namespace

QRect PageArea(const RECT& r)
{
    const std::int64_t l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    const std::int64_t w = std::max<std::int64_t>(1, std::int64_t(std::max(r.left, r.right)) - l);
    const std::int64_t h = std::max<std::int64_t>(1, std::int64_t(std::max(r.top, r.bottom)) - t);
    // Rectangles far outside the page are clipped to what an int holds.
    auto clamp = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -(1 << 29), 1 << 29)); };
    return QRect(clamp(l), clamp(t), clamp(w), clamp(h));
}

CEditRecord::~CEditRecord() = default;

void CEditRecord::Recent(const CPageObject* obj)
{
    m_recentArea |= PageArea(obj->GetRect());
    m_recent.push_back(obj);
}

void CEditRecord::Touch(CPageObject* obj)
{
    Recent(obj);
    if (!m_known.insert(obj).second)
        return;
    m_ops.push_back(TouchOp{obj, *obj});
}

void CEditRecord::TouchAs(CPageObject* obj, CPageObject before)
{
    Recent(obj);
    if (m_known.insert(obj).second)
        m_ops.push_back(TouchOp{obj, std::move(before)});
}

void CEditRecord::Removed(std::vector<std::size_t> indices, PageObjectList objects)
{
    RemoveOp op;
    op.indices = std::move(indices);
    for (PageObjectPtr& obj : objects) {
        Recent(obj.get());
        op.objects.push_back(obj.get());
        m_out.emplace(obj.get(), std::move(obj));
    }
    m_ops.push_back(std::move(op));
}

void CEditRecord::Added(CPageObject* obj)
{
    // A new object needs no earlier state: taking the edit back takes it out.
    m_known.insert(obj);
    Recent(obj);
    m_ops.push_back(AddOp{obj});
}

PageObjectPtr CEditRecord::Reappended(CPageObject* obj)
{
    auto it = m_out.find(obj);
    if (it == m_out.end())
        return nullptr;
    PageObjectPtr owned = std::move(it->second);
    m_out.erase(it);
    Recent(obj);
    m_ops.push_back(AddOp{obj});
    return owned;
}

void CEditRecord::Shifted(std::vector<CPageObject*> objects, LONG delta)
{
    if (!objects.empty())
        m_ops.push_back(ShiftOp{std::move(objects), delta});
}

void CEditRecord::StorageReplaced(CKivelonCntrItem* item)
{
    m_ops.push_back(StorageOp{item, item->SharedStorage()});
}

void CEditRecord::PagesBefore(UINT cur, UINT count)
{
    m_nCurBefore = cur;
    m_nCountBefore = count;
    m_nCurAfter = cur;
    m_nCountAfter = count;
}

void CEditRecord::PagesAfter(UINT cur, UINT count)
{
    m_nCurAfter = cur;
    m_nCountAfter = count;
}

bool CEditRecord::ChangesContent() const
{
    if (m_nCountBefore != m_nCountAfter)
        return true;
    for (const Op& op : m_ops) {
        const TouchOp* touch = std::get_if<TouchOp>(&op);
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
    if (m_nCountBefore != m_nCountAfter || m_nCurBefore != m_nCurAfter)
        return true;
    for (const Op& op : m_ops) {
        if (std::holds_alternative<ShiftOp>(op))
            return true;
        if (const TouchOp* touch = std::get_if<TouchOp>(&op); touch && touch->object->GetPage() != touch->other.GetPage())
            return true;
    }
    return false;
}

QRect CEditRecord::Area() const
{
    QRect area;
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
    for (auto it = m_ops.rbegin(); it != m_ops.rend(); ++it)
        std::visit(Overloaded{
                       [&](TouchOp& o) { o.object->SwapContent(o.other); },
                       [&](RemoveOp& o) {
                           // Back in at their places, in ascending order, in one pass.
                           PageObjectList merged;
                           merged.reserve(book.m_objects.size() + o.objects.size());
                           std::size_t kept = 0;
                           for (std::size_t k = 0; k < o.objects.size(); ++k) {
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
                           for (CPageObject* obj : o.objects)
                               obj->SetPage(UINT(obj->GetPage() - UINT(o.delta)));
                       },
                       [&](StorageOp& o) {
                           std::shared_ptr<const CStorageNode> now = o.item->SharedStorage();
                           o.item->SetSharedStorage(std::move(o.other));
                           o.other = std::move(now);
                       },
                   },
                   *it);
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
                   },
                   op);
    book.m_nPageCount = m_nCountAfter;
    book.m_nCurPage = m_nCurAfter;
    book.RebuildPageList();
}
