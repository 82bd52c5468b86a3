#pragma once
// What a canvas holds, as comparable bytes: every object's record, texts, DIB
// and embedded storage. The record's DIB handle is left out: it is a value of
// the running program, not of the document.

#include <cstdint>
#include <vector>

#include "document/cntr_item.h"
#include "document/page_canvas.h"
#include "document/page_object.h"

inline std::vector<std::uint8_t> CanvasContents(const CPageCanvas& canvas)
{
    std::vector<std::uint8_t> out;
    auto add = [&out](const void* p, std::size_t n) {
        auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
        out.push_back(0xFF);
    };
    const UINT pages = canvas.GetPageCount();
    add(&pages, sizeof pages);
    for (const auto& obj : canvas.Objects()) {
        OBJECTRECORD rec = obj->Record();
        rec.m_hDib = 0;
        BYTE image[RECORD_SIZE_V3];
        WriteRecord(rec, image);
        add(image, sizeof image);
        add(obj->Text().data(), obj->Text().size());
        add(obj->StyleName().data(), obj->StyleName().size());
        if (const HDIB& dib = obj->GetDibBlock())
            add(dib->data(), dib->size());
        if (const CKivelonCntrItem* item = obj->GetItem()) {
            const DWORD number = item->GetItemNumber();
            add(&number, sizeof number);
            std::vector<std::uint8_t> storage;
            if (WriteCompoundFile(item->Storage(), &storage).Ok())
                add(storage.data(), storage.size());
        }
    }
    return out;
}
