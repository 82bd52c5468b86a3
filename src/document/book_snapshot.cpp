/*
 * Builds a second document from the first: items, then objects, then page and display settings.
 * Items come first because the copied objects have to be pointed at their copies.
 */
#include "document/book_snapshot.h"

#include <map>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"

CBookSnapshot::CBookSnapshot(const CKivelonDoc& doc) : m_pCopy(std::make_unique<CKivelonDoc>())
{
    // From each original item to its copy, for relinking the objects below.
    std::map<const CKivelonCntrItem*, CKivelonCntrItem*> items;
    for (const auto& item : doc.Items()) {
        CKivelonCntrItem* copy = m_pCopy->AddItem();
        copy->ShareFrom(*item);
        items.emplace(item.get(), copy);
    }
    const CPageCanvas& from = *doc.GetCanvas();
    CPageCanvas& to = *m_pCopy->GetCanvas();
    for (const auto& obj : from.Objects()) {
        PageObjectPtr copy = obj->Clone();
        if (obj->GetItem()) {
            auto it = items.find(obj->GetItem());
            // An item not among the document's own becomes null, so the copy is not tied to the
            // live book.
            copy->SetItem(it != items.end() ? it->second : nullptr);
        }
        to.AddObject(std::move(copy));
    }
    to.SetPageCount(from.GetPageCount());
    to.SetCurPage(from.GetCurPage());
    to.SetGridPut(from.GetGridPut());
    to.SetGridView(from.GetGridView());
    to.SetFrameView(from.GetFrameView());
    to.SetTextRules(from.GetTextRules());
    to.SetSmoothPictures(from.GetSmoothPictures());
    to.SetFramePens(from.FramePens());
}

// Defined here because unique_ptr needs the complete CKivelonDoc to delete it.
CBookSnapshot::~CBookSnapshot() = default;

const CPageCanvas& CBookSnapshot::Canvas() const { return *m_pCopy->GetCanvas(); }
