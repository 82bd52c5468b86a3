#pragma once
// A frozen copy of a book, for work on other threads while the user goes on
// editing the book itself: every object (the bitmaps' immutable blocks shared,
// not copied), the pages, the display options and frame pens, and embedded
// items of its own that share the originals' storage.

#include <memory>

class CKivelonDoc;
class CPageCanvas;

class CBookSnapshot {
public:
    // Taken on the thread that owns the document.
    explicit CBookSnapshot(const CKivelonDoc& doc);
    ~CBookSnapshot();
    CBookSnapshot(const CBookSnapshot&) = delete;
    CBookSnapshot& operator=(const CBookSnapshot&) = delete;

    // Only read from then on, by any thread.
    const CPageCanvas& Canvas() const;

private:
    std::unique_ptr<CKivelonDoc> m_pCopy;
};
