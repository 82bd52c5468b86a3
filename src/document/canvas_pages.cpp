// Pages as a whole: moved, copied and deleted, each one step. The pages get
// new numbers in one go, so that Undo puts every object back on its page.
#include <algorithm>
#include <numeric>

#include "document/cntr_item.h"
#include "document/document_edit.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"

namespace {

// The pages of the book among `pages`, ascending, each once; none in a book
// too large to renumber.
std::vector<UINT> BookPages(std::vector<UINT> pages, UINT count)
{
    if (count > MAX_FOLLOWED_PAGES)
        return {};
    std::erase_if(pages, [count](UINT p) { return p < 1 || p > count; });
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

// Page p -> its place in `order` (the old pages in their new order).
std::vector<UINT> NewNumbers(const std::vector<UINT>& order, UINT count)
{
    std::vector<UINT> newOf(std::size_t(count) + 1, 0u);
    for (std::size_t k = 0; k < order.size(); ++k)
        newOf[order[k]] = UINT(k + 1);
    return newOf;
}

bool IsIdentity(const std::vector<UINT>& order)
{
    for (std::size_t k = 0; k < order.size(); ++k)
        if (order[k] != k + 1)
            return false;
    return true;
}

// The pages in the order after each of `moving` passes its neighbour.
std::vector<UINT> OrderAfterStep(const std::vector<UINT>& moving, UINT count, int step)
{
    std::vector<UINT> order(count);
    std::iota(order.begin(), order.end(), 1u);
    std::vector<bool> among(std::size_t(count) + 1, false);
    for (UINT p : moving)
        among[p] = true;
    // A run of moving pages passes its neighbour as a whole.
    if (step < 0) {
        for (std::size_t k = 1; k < order.size(); ++k)
            if (among[order[k]] && !among[order[k - 1]])
                std::swap(order[k], order[k - 1]);
    } else {
        for (std::size_t k = order.size() - 1; k-- > 0;)
            if (among[order[k]] && !among[order[k + 1]])
                std::swap(order[k], order[k + 1]);
    }
    return order;
}

}  // namespace

void CPageCanvas::MovePages(std::vector<UINT> pages, UINT to, const QString& stepName)
{
    const UINT count = GetPageCount();
    pages = BookPages(std::move(pages), count);
    if (pages.empty())
        return;
    std::vector<bool> among(std::size_t(count) + 1, false);
    for (UINT p : pages)
        among[p] = true;
    std::vector<UINT> order;
    order.reserve(count);
    for (UINT p = 1; p <= count; ++p)
        if (!among[p])
            order.push_back(p);
    const std::size_t at = std::min<std::size_t>(std::max<UINT>(to, 1) - 1, order.size());
    order.insert(order.begin() + std::ptrdiff_t(at), pages.begin(), pages.end());
    ReorderPages(order, stepName);
}

BOOL CPageCanvas::ReorderPages(const std::vector<UINT>& order, const QString& stepName)
{
    if (IsIdentity(order))
        return FALSE;
    CDocumentEdit edit(*this, stepName);
    const std::vector<UINT> newOf = NewNumbers(order, UINT(order.size()));
    m_book.RenumberPages(newOf, UINT(order.size()));
    m_book.SetCurPage(newOf[GetCurPage()]);
    RebuildPageList();
    edit.RepaintAll();
    edit.Commit();
    return TRUE;
}

BOOL CPageCanvas::CanMovePagesBy(std::vector<UINT> pages, int step) const
{
    const UINT count = GetPageCount();
    pages = BookPages(std::move(pages), count);
    return !pages.empty() && !IsIdentity(OrderAfterStep(pages, count, step));
}

BOOL CPageCanvas::MovePagesBy(std::vector<UINT> pages, int step)
{
    const UINT count = GetPageCount();
    pages = BookPages(std::move(pages), count);
    if (pages.empty())
        return FALSE;
    return ReorderPages(OrderAfterStep(pages, count, step),
                        step < 0 ? QStringLiteral("ﾍﾟｰｼﾞを前へ移動") : QStringLiteral("ﾍﾟｰｼﾞを後ろへ移動"));
}

void CPageCanvas::DuplicatePages(std::vector<UINT> pages)
{
    const UINT count = GetPageCount();
    pages = BookPages(std::move(pages), count);
    if (pages.empty() || std::uint64_t(count) + pages.size() > MAX_PAGE_COUNT)
        return;
    CDocumentEdit edit(*this, QStringLiteral("ﾍﾟｰｼﾞの複製"));
    // Each page moves down by the copies before it; its copy comes right after it.
    std::vector<UINT> newOf(std::size_t(count) + 1, 0u);
    std::vector<UINT> copyOf(std::size_t(count) + 1, 0u);
    std::size_t copies = 0;
    for (UINT p = 1; p <= count; ++p) {
        newOf[p] = UINT(p + copies);
        if (copies < pages.size() && pages[copies] == p)
            copyOf[p] = UINT(p + ++copies);
    }
    // The copies are made before the renumbering, in array order, each from its original.
    std::vector<PageObjectPtr> made;
    for (const PageObjectPtr& obj : Objects()) {
        const UINT page = obj->GetPage();
        if (page < 1 || page > count || copyOf[page] == 0)
            continue;
        PageObjectPtr copy = obj->Clone();
        copy->SetPage(copyOf[page]);
        if (CKivelonCntrItem* item = obj->GetItem(); item && m_pDocument)
            copy->SetItem(m_pDocument->CopyItem(*item));
        made.push_back(std::move(copy));
    }
    m_book.RenumberPages(newOf, UINT(count + pages.size()));
    for (PageObjectPtr& copy : made)
        m_book.Append(std::move(copy));
    m_book.SetCurPage(copyOf[pages.front()]);
    RebuildPageList();
    edit.RepaintAll();
    edit.Commit();
}

void CPageCanvas::DeletePages(std::vector<UINT> pages)
{
    const UINT count = GetPageCount();
    pages = BookPages(std::move(pages), count);
    if (pages.empty())
        return;
    std::vector<bool> going(std::size_t(count) + 1, false);
    for (UINT p : pages)
        going[p] = true;
    CDocumentEdit edit(*this, QStringLiteral("ページ削除"));
    // An embedded item stays with the document, as when its object is deleted.
    m_book.Remove([&](const CPageObject& obj) {
        const UINT p = obj.GetPage();
        return p >= 1 && p <= count && going[p];
    });
    std::vector<UINT> newOf(std::size_t(count) + 1, 0u);
    UINT kept = 0;
    for (UINT p = 1; p <= count; ++p)
        if (!going[p])
            newOf[p] = ++kept;
    // The current page, if it went, is the next page that stays, else the last.
    UINT cur = 0;
    for (UINT p = GetCurPage(); p <= count && cur == 0; ++p)
        cur = newOf[p];
    m_book.RenumberPages(newOf, std::max<UINT>(kept, 1));
    m_book.SetCurPage(cur != 0 ? cur : std::max<UINT>(kept, 1));
    RebuildPageList();
    edit.RepaintAll();
    edit.Commit();
}
