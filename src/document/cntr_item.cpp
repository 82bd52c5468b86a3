#include "document/cntr_item.h"

#include <QLoggingCategory>

#include "document/kivelon_doc.h"
#include "platform/archive.h"

Q_LOGGING_CATEGORY(lcItem, "kivelon.item", QtWarningMsg)

CKivelonCntrItem::CKivelonCntrItem(CKivelonDoc* container) : m_pContainer(container)
{
    m_storage.isStorage = true;
}

void CKivelonCntrItem::WriteEmpty(CArchive& ar)
{
    ar << OLE_ITEM_TAG << DWORD(0) << DVASPECT_CONTENT << WORD(0) << DVASPECT_CONTENT;
    if (ar.m_bForceFlat)
        ar << DWORD(0);
}

void CKivelonCntrItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << OLE_ITEM_TAG << m_dwItemNumber << m_dwAdviseAspects << m_wMoniker << m_nDrawAspect;
        if (ar.m_bForceFlat) {
            QString error;
            auto image = WriteCompoundFile(m_storage, &error);
            if (!image)
                throw CArchiveException(CArchiveException::genericException, error.toStdString());
            ar << DWORD(image->size());
            ar.Write(image->data(), image->size());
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
        if (size > ar.Remaining())
            throw CArchiveException(CArchiveException::endOfFile, "embedded item runs past the end");
        std::vector<std::uint8_t> image(size);
        ar.ReadExact(image.data(), size);
        if (size > 0) {
            QString error;
            auto tree = ReadCompoundFile(image, &error);
            if (!tree)
                throw CArchiveException(CArchiveException::badSchema, "embedded item: " + error.toStdString());
            m_storage = std::move(*tree);
        }
        // The clipboard carries the copied item's number; a paste gets its own.
        m_dwItemNumber = m_pContainer->GetNewItemNumber();
        return;
    }

    const CStorageNode* stored = m_pContainer->FindEmbedding(number);
    if (stored) {
        m_storage = *stored;
    } else {
        qCWarning(lcItem) << "no storage for embedded item" << number;
    }
    // Two items must not share a number, since the number names the storage.
    if (m_pContainer->IsItemNumberUsed(number, this))
        number = m_pContainer->GetNewItemNumber();
    m_dwItemNumber = number;
    m_pContainer->RaiseNextItemNumber(number);
}
