/*
 * Keeps copies of a document's objects without their palettes, and rebuilds the bitmaps' palettes
 * from the DIB blocks when the copies are handed over.
 */
#include "document/undo_snapshot.h"

#include "document/dib_helper.h"
#include "res/resource.h"

void CUndoSnapshot::Take(const PageObjectList& objects)
{
    PageObjectList copies;
    copies.reserve(objects.size());
    // DIB blocks are immutable, so a copy shares them instead of duplicating bytes.
    for (const auto& obj : objects) {
        PageObjectPtr copy = obj->Clone();
        copy->SetPalette(nullptr);
        copies.push_back(std::move(copy));
    }
    // Replaced only when the copies are complete, so an exception while cloning leaves the held
    // snapshot as it was.
    m_objects = std::move(copies);
    // A separate flag, because a snapshot of an empty list is held too.
    m_bHeld = true;
}

void CUndoSnapshot::Discard()
{
    m_bHeld = false;
    m_objects.clear();
}

PageObjectList CUndoSnapshot::Release()
{
    for (auto& copy : m_objects) {
        if (copy->GetType() != OBJTYPE_BITMAP)
            continue;
        auto palette = std::make_shared<CPalette>();
        if (CDibHelper::MakeDibPalette(copy->GetDibBlock(), palette.get()))
            copy->SetPalette(palette);
    }
    PageObjectList objects = std::move(m_objects);
    Discard();
    return objects;
}
