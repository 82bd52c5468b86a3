// The "Contents" stream and the clipboard stream of a book: written from it,
// and read aside, so that a damaged stream changes nothing.
#include <cstring>

#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/page_book.h"
#include "platform/archive.h"
#include "res/resource.h"

namespace {

std::size_t RecordSizeForVersion(int version)
{
    switch (version) {
    case 1: return RECORD_SIZE_V1;
    case 2: return RECORD_SIZE_V2;
    default: return RECORD_SIZE_V3;
    }
}

void WriteString(CArchive& ar, const std::string& s)
{
    ar << DWORD(s.size());
    ar.Write(s.data(), s.size());
}

// A count larger than what is left of the stream means a damaged stream; it is
// refused before anything is allocated.
std::size_t ReadCount(CArchive& ar, const char* what)
{
    DWORD n = 0;
    ar >> n;
    if (n > ar.Remaining())
        throw CArchiveException(CArchiveException::endOfFile,
                                std::string(what) + " of " + std::to_string(n) + " bytes runs past the end");
    return n;
}

std::string ReadString(CArchive& ar)
{
    std::size_t n = ReadCount(ar, "string");
    std::string s(n, '\0');
    ar.ReadExact(s.data(), n);
    s.resize(strnlen(s.data(), n));
    return s;
}

QString ArchiveProblem(const CArchiveException& e, std::size_t position)
{
    switch (e.m_cause) {
    case CArchiveException::endOfFile:
        return QStringLiteral("データが途中で終わっています（%1 バイト目）。").arg(position);
    case CArchiveException::badSchema:
        return QStringLiteral("埋め込みオブジェクトのデータが不正です（%1 バイト目）。").arg(position);
    default:
        return QStringLiteral("データが不正です（%1 バイト目）。").arg(position);
    }
}

bool IsObjectType(int type)
{
    return type == OBJTYPE_TEXT || type == OBJTYPE_BITMAP || type == OBJTYPE_OLE || type == OBJTYPE_LINE;
}

}  // namespace

Status CPageBook::Read(CArchive& ar, int mode, CKivelonDoc* items, int pasteCount, CBookStream* out)
{
    try {
        return ReadStream(ar, mode, items, pasteCount, out);
    } catch (const CArchiveException& e) {
        return Status(Status::damaged, ArchiveProblem(e, ar.Position()));
    }
}

Status CPageBook::Store(CArchive& ar, int mode) const
{
    try {
        StoreStream(ar, mode);
        ar.Flush();
    } catch (const CArchiveException& e) {
        if (e.m_cause == CArchiveException::badIndex)
            return Status(Status::tooManyObjects, QStringLiteral("オブジェクトが %1 個あります。").arg(m_objects.size()));
        return Status(Status::cannotWrite, QString::fromStdString(e.what()));
    }
    return {};
}

void CPageBook::StoreStream(CArchive& ar, int mode) const
{
    auto written = [&](const CPageObject& obj) {
        return mode == SERIALIZE_DOCUMENT || (obj.GetPage() == m_nCurPage && obj.IsSelected());
    };
    std::size_t count = 0;
    for (const auto& obj : m_objects)
        count += written(*obj) ? 1 : 0;
    if (count > MAX_STREAM_OBJECTS)
        throw CArchiveException(CArchiveException::badIndex, "too many objects");

    ar.Write(SIGNATURE_V3, SIGNATURE_SIZE);
    ar << WORD(count);
    if (mode == SERIALIZE_DOCUMENT)
        ar << DWORD(m_nPageCount);
    for (const auto& obj : m_objects) {
        if (!written(*obj))
            continue;
        BYTE rec[RECORD_SIZE_V3];
        WriteRecord(obj->Record(), rec);
        ar.Write(rec, sizeof rec);
        switch (obj->GetType()) {
        case OBJTYPE_TEXT:
            WriteString(ar, obj->Text());
            WriteString(ar, obj->StyleName());
            break;
        case OBJTYPE_BITMAP: {
            const HDIB& dib = obj->GetDibBlock();
            DWORD size = dib ? DWORD(dib->size()) : 0;
            ar << size;
            if (dib)
                ar.Write(dib->data(), dib->size());
            break;
        }
        case OBJTYPE_OLE:
            if (CKivelonCntrItem* item = obj->GetItem())
                item->Serialize(ar);
            else
                CKivelonCntrItem::WriteEmpty(ar);
            break;
        default:
            break;
        }
    }
}

Status CPageBook::ReadStream(CArchive& ar, int mode, CKivelonDoc* items, int pasteCount, CBookStream* out)
{
    char sig[SIGNATURE_SIZE + 1] = {};
    ar.Read(sig, SIGNATURE_SIZE);
    int version = 0;
    if (std::strcmp(sig, SIGNATURE_V3) == 0)
        version = 3;
    else if (std::strcmp(sig, SIGNATURE_V2) == 0)
        version = 2;
    else if (std::strcmp(sig, SIGNATURE_V1) == 0)
        version = 1;
    if (version == 0)
        return Status(Status::unknownSignature);
    // Only what an editor of ours puts on the clipboard is pasted: records of
    // an older version or of no kind we know would stay on the page as nothing.
    if (mode == SERIALIZE_CLIPBOARD && version != 3)
        return Status(Status::damaged, QStringLiteral("古い形式のデータです。"));

    WORD count = 0;
    ar >> count;
    DWORD pageCount = 0;
    if (mode == SERIALIZE_DOCUMENT)
        ar >> pageCount;

    // Everything is read aside first, so a damaged stream changes nothing.
    PageObjectList read;
    std::vector<CKivelonCntrItem*> newItems;
    const std::size_t recordSize = RecordSizeForVersion(version);
    QString refused;
    try {
        for (WORD i = 0; i < count; ++i) {
            BYTE rec[RECORD_SIZE_V3] = {};
            ar.ReadExact(rec, recordSize);
            auto obj = std::make_unique<CPageObject>();
            obj->Record() = ReadRecord(rec, recordSize);
            if (mode == SERIALIZE_CLIPBOARD && !IsObjectType(obj->GetType())) {
                refused = QStringLiteral("種類の分からないオブジェクトがあります（種類 %1）。").arg(obj->GetType());
                break;
            }
            if (mode == SERIALIZE_CLIPBOARD) {
                const RECT& r = obj->GetRect();
                const std::int64_t step = 20 * std::int64_t(pasteCount);
                obj->SetRect(RECT{ClampLong(r.left + step), ClampLong(r.top + step), ClampLong(r.right + step),
                                  ClampLong(r.bottom + step)});
            }
            DWORD storedSize = obj->Record().m_dwDibSize;
            switch (obj->GetType()) {
            case OBJTYPE_TEXT:
                obj->SetText(ReadString(ar));
                obj->SetStyleName(ReadString(ar));
                obj->SetDib(nullptr, storedSize);
                break;
            case OBJTYPE_BITMAP: {
                std::size_t size = ReadCount(ar, "bitmap");
                HDIB dib;
                if (ar.Owner()) {
                    // The file's bytes stay where they were read; the block refers to them.
                    dib = MakeDibBlockView(ar.Owner(), ar.ReadShared(size));
                } else {
                    std::vector<std::uint8_t> bytes(size);
                    ar.ReadExact(bytes.data(), size);
                    dib = MakeDibBlock(std::move(bytes));
                }
                obj->SetDib(dib, DWORD(size));
                auto palette = std::make_shared<CPalette>();
                if (CDibHelper::MakeDibPalette(dib, palette.get()))
                    obj->SetPalette(palette);
                break;
            }
            case OBJTYPE_OLE: {
                if (!items)
                    throw CArchiveException(CArchiveException::genericException, "embedded item without a document");
                CKivelonCntrItem* item = items->AddItem();
                newItems.push_back(item);
                item->Serialize(ar);
                obj->SetItem(item);
                obj->SetDib(nullptr, storedSize);
                break;
            }
            default:
                obj->SetDib(nullptr, storedSize);
                break;
            }
            read.push_back(std::move(obj));
        }
        if (refused.isEmpty() && mode == SERIALIZE_CLIPBOARD && ar.Remaining() != 0)
            refused = QStringLiteral("オブジェクトの後に余分なデータがあります（%1 バイト目から）。").arg(ar.Position());
    } catch (...) {
        for (CKivelonCntrItem* item : newItems)
            items->RemoveItem(item);
        throw;
    }
    if (!refused.isEmpty()) {
        for (CKivelonCntrItem* item : newItems)
            items->RemoveItem(item);
        return Status(Status::damaged, refused);
    }

    out->version = version;
    // A page count of 0 would let the page operations wrap around.
    out->pageCount = pageCount == 0 ? 1 : pageCount;
    out->objects = std::move(read);
    return {};
}
