#pragma once
// An embedded object of the document. Its storage is kept as it came, so it
// survives loading and saving unchanged even though it cannot be shown here.

#include <memory>
#include <mutex>

#include "platform/compound_file.h"
#include "platform/win_types.h"

class CArchive;
class CKivelonDoc;
struct CItemPresentation;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD OLE_ITEM_TAG = 0x00000100;

class CKivelonCntrItem {
public:
    explicit CKivelonCntrItem(CKivelonDoc* container);

    // The item's bytes in the "Contents" stream; on the clipboard the embedded
    // object's whole compound file image follows. Damage raises CArchiveException.
    void Serialize(CArchive& ar);
    // For an item object that lost its item: a header naming no storage.
    static void WriteEmpty(CArchive& ar);

    DWORD GetItemNumber() const { return m_dwItemNumber; }
    void SetItemNumber(DWORD n) { m_dwItemNumber = n; }
    // Storages are never changed here, so copies of an item share one.
    const CStorageNode& Storage() const { return *m_pStorage; }
    void SetStorage(CStorageNode storage);
    // The storage as shared, for edit steps that put an earlier one back.
    const std::shared_ptr<const CStorageNode>& SharedStorage() const { return m_pStorage; }
    void SetSharedStorage(std::shared_ptr<const CStorageNode> storage);
    // The file named the item, but held no storage for it.
    bool IsStorageMissing() const { return m_bStorageMissing; }
    DWORD GetDrawAspect() const { return m_nDrawAspect; }
    // Becomes a copy of another item that shares its storage and picture, for a
    // frozen copy of the book.
    void ShareFrom(const CKivelonCntrItem& other);

    // What drawing shows of the item, made once per change of its storage by
    // whoever draws (which may be several threads at once).
    template <typename Make>
    std::shared_ptr<const CItemPresentation> Presentation(Make make) const
    {
        std::lock_guard lock(m_presentationMutex);
        if (!m_pPresentation)
            m_pPresentation = make(*this);
        return m_pPresentation;
    }

    CKivelonDoc* m_pContainer;

private:
    DWORD m_dwItemNumber = 0;
    DWORD m_dwAdviseAspects = DVASPECT_CONTENT;
    WORD m_wMoniker = 0;
    DWORD m_nDrawAspect = DVASPECT_CONTENT;
    std::shared_ptr<const CStorageNode> m_pStorage;
    bool m_bStorageMissing = false;
    mutable std::mutex m_presentationMutex;
    mutable std::shared_ptr<const CItemPresentation> m_pPresentation;
};
