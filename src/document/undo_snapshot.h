#pragma once
// The one level of undo: copies of every object of the document, taken just
// before an editing operation changes them.

#include "document/canvas_pages.h"

class CUndoSnapshot {
public:
    bool IsHeld() const { return m_bHeld; }
    // Replaces a held snapshot: there is only ever one.
    void Take(const PageObjectList& objects);
    void Discard();
    // Hands the copies over (with palettes made again) and holds none.
    PageObjectList Release();

private:
    PageObjectList m_objects;
    bool m_bHeld = false;
};
