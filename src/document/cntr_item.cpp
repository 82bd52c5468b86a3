/*
 * Holds an embedded object's storage as a shared, unchanging tree and carries the item to and from
 * an archive. In the flat form the storage travels in the archive as a compound file image;
 * otherwise only its number is written, and loading takes the storage from the container by that
 * number. A new storage drops the cached picture, while ShareFrom takes over storage and picture
 * together. Loading needs the container, which also gives out item numbers.
 */
#include "document/cntr_item.h"

#include <QLoggingCategory>

#include "document/kivelon_doc.h"
#include "platform/archive.h"

Q_LOGGING_CATEGORY(lcItem, "kivelon.item", QtWarningMsg)

namespace {
std::shared_ptr<const CStorageNode> EmptyStorage()
{
    // Built once, on first use, and shared by the items without a storage, so m_pStorage is never
    // null and Storage() can dereference it.
    static const auto empty = [] {
        CStorageNode node;
        node.isStorage = true;
        return std::make_shared<const CStorageNode>(std::move(node));
    }();
    return empty;
}
}  // namespace

CKivelonCntrItem::CKivelonCntrItem(CKivelonDoc* container) : m_pContainer(container), m_pStorage(EmptyStorage()) {}

void CKivelonCntrItem::SetStorage(CStorageNode storage)
{
    SetSharedStorage(std::make_shared<const CStorageNode>(std::move(storage)));
}

void CKivelonCntrItem::SetSharedStorage(std::shared_ptr<const CStorageNode> storage)
{
    m_pStorage = storage ? std::move(storage) : EmptyStorage();
    std::lock_guard lock(m_presentationMutex);
    // Dropped after the storage is replaced, so the next Presentation() call makes its picture
    // from the new one.
    m_pPresentation.reset();
}

void CKivelonCntrItem::ShareFrom(const CKivelonCntrItem& other)
{
    m_dwItemNumber = other.m_dwItemNumber;
    m_dwAdviseAspects = other.m_dwAdviseAspects;
    m_wMoniker = other.m_wMoniker;
    m_nDrawAspect = other.m_nDrawAspect;
    m_pStorage = other.m_pStorage;
    m_bStorageMissing = other.m_bStorageMissing;
    // Locks both mutexes without risk of deadlock when two items copy from each other; other must
    // be a different item.
    std::scoped_lock lock(m_presentationMutex, other.m_presentationMutex);
    m_pPresentation = other.m_pPresentation;
}

void CKivelonCntrItem::WriteEmpty(CArchive& ar)
{
    // The fields follow the order Serialize reads, and in the flat form a size of 0 stands for no
    // image.
    ar << OLE_ITEM_TAG << DWORD(0) << DVASPECT_CONTENT << WORD(0) << DVASPECT_CONTENT;
    if (ar.m_bForceFlat)
        ar << DWORD(0);
}

void CKivelonCntrItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << OLE_ITEM_TAG << m_dwItemNumber << m_dwAdviseAspects << m_wMoniker << m_nDrawAspect;
        if (ar.m_bForceFlat) {
            std::vector<std::uint8_t> image;
            if (Status s = WriteCompoundFile(*m_pStorage, &image); !s.Ok())
                throw CArchiveException(CArchiveException::genericException, s.Detail().toStdString());
            ar << DWORD(image.size());
            ar.Write(image.data(), image.size());
        }
        return;
    }

    DWORD tag = 0;
    ar >> tag;
    if (tag != OLE_ITEM_TAG)
        throw CArchiveException(CArchiveException::badSchema, "embedded item has a wrong tag");
    DWORD number = 0;
    ar >> number >> m_dwAdviseAspects >> m_wMoniker >> m_nDrawAspect;

    if (ar.m_bForceFlat) {
        DWORD size = 0;
        ar >> size;
        // Checked before the buffer is allocated, so a damaged size cannot demand a huge one.
        if (size > ar.Remaining())
            throw CArchiveException(CArchiveException::endOfFile, "embedded item runs past the end");
        std::vector<std::uint8_t> image(size);
        ar.ReadExact(image.data(), size);
        if (size > 0) {
            CStorageNode tree;
            if (Status s = ReadCompoundFile(image, &tree); !s.Ok())
                throw CArchiveException(CArchiveException::badSchema, "embedded item: " + s.Detail().toStdString());
            SetStorage(std::move(tree));
        }
        // The clipboard carries the copied item's number; a paste gets its own.
        m_dwItemNumber = m_pContainer->GetNewItemNumber();
        return;
    }

    // The storage is taken under the number in the file, before a clash can replace it: if 7 is in
    // use, storage 7 is still the one taken.
    if (auto stored = m_pContainer->TakeEmbedding(number)) {
        SetSharedStorage(std::move(stored));
    } else {
        m_bStorageMissing = true;
        qCDebug(lcItem) << "no storage for embedded item" << number;
    }
    // Two items must not share a number, since the number names the storage.
    if (m_pContainer->IsItemNumberUsed(number, this))
        number = m_pContainer->GetNewItemNumber();
    m_dwItemNumber = number;
    m_pContainer->RaiseNextItemNumber(number);
}
