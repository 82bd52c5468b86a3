#include "document/kivelon_doc.h"

#include <QLoggingCategory>
#include <algorithm>

#include "document/cntr_item.h"
#include "document/page_canvas.h"
#include "platform/archive.h"
#include "platform/file_io.h"

Q_LOGGING_CATEGORY(lcDoc, "kivelon.document", QtWarningMsg)

namespace {
constexpr const char* kContents = "Contents";
}  // namespace

QString EmbeddingName(DWORD itemNumber) { return QStringLiteral("Embedding %1").arg(itemNumber); }

CKivelonDoc::CKivelonDoc(QObject* parent) : QObject(parent)
{
    ResetCanvas();
    // Nobody knew another canvas: whoever comes asks for this one.
    m_bCanvasAnnounced = true;
}

CKivelonDoc::~CKivelonDoc()
{
    // The canvas refers to items; it goes first.
    m_pCanvas.reset();
}

void CKivelonDoc::DeleteContents()
{
    m_items.clear();
    m_dwNextItemNumber = 1;
    m_missingItems.clear();
}

void CKivelonDoc::ResetCanvas()
{
    if (m_pCanvas)
        emit canvasAboutToChange();
    // Until the new canvas is announced, those who follow the book still hold
    // the old one: its changes (a book being read) are no news to them.
    m_bCanvasAnnounced = false;
    // Objects must not keep pointers to items that are about to go.
    m_pCanvas.reset();
    DeleteContents();
    m_pMappedFile.reset();
    m_pCanvas = std::make_unique<CPageCanvas>();
    m_pCanvas->SetDocument(this);
}

void CKivelonDoc::AnnounceCanvas()
{
    m_bCanvasAnnounced = true;
    emit canvasChanged(m_pCanvas.get());
    OnCanvasPagesChanged();
}

void CKivelonDoc::SetPathAndModified(const QString& path, BOOL modified)
{
    SetPathName(path);
    SetModifiedFlag(modified);
}

BOOL CKivelonDoc::OnNewDocument()
{
    ResetCanvas();
    SetPathAndModified(QString(), FALSE);
    AnnounceCanvas();
    return TRUE;
}

Status CKivelonDoc::OnOpenDocument(const QString& path, DocumentReading reading)
{
    ResetCanvas();
    Status status = [&]() -> Status {
        // The bytes read stay as they are, shared by the bitmaps that refer to
        // them, so a book is in memory once.
        std::shared_ptr<const CFileBytes> bytes;
        const bool mapped = reading != DocumentReading::copy;
        if (Status s = mapped ? MapFileBytes(path, kMaxDocumentFileSize, &bytes,
                                             reading == DocumentReading::mappedHeaders ? FileReads::sparse
                                                                                        : FileReads::whole)
                              : ReadFileBytes(path, kMaxDocumentFileSize, &bytes);
            !s.Ok())
            return s;
        if (mapped)
            m_pMappedFile = bytes;
        CStorageNode root;
        std::span<const std::uint8_t> contents = bytes->Bytes();
        std::shared_ptr<const void> owner = bytes;
        const bool compound = IsCompoundFile(bytes->Bytes());
        if (compound) {
            std::span<const std::uint8_t> inPlace;
            if (Status s = ReadCompoundFile(bytes->Bytes(), &root, kContents, &inPlace); !s.Ok())
                return s;
            CStorageNode* stream = root.Find(kContents);
            if (!stream || stream->isStorage)
                return Status(Status::noContents);
            if (!inPlace.empty()) {
                contents = inPlace;
            } else {
                // Scattered sectors: a copy of the stream, which the bitmaps then share.
                auto copy = std::make_shared<std::vector<std::uint8_t>>(std::move(stream->data));
                contents = *copy;
                owner = std::move(copy);
            }
        }
        CArchive ar(contents, std::move(owner));
        ar.ReleasePassed(m_pMappedFile.get());
        m_pLoadingRoot = compound ? &root : nullptr;
        Status s = m_pCanvas->Serialize(ar, SERIALIZE_DOCUMENT);
        m_pLoadingRoot = nullptr;
        m_takenEmbeddings.clear();
        // What was read is in the objects now; the bitmaps are read again as they are drawn.
        bytes->Release(bytes->Bytes());
        return s;
    }();
    status.For(path);
    if (!status.Ok()) {
        qCDebug(lcDoc) << "reading" << path << "failed:" << status.Detail();
        // A failed read changes nothing of the new canvas: the document is new,
        // empty and untitled.
        m_missingItems.clear();
        m_pMappedFile.reset();
        SetPathAndModified(QString(), FALSE);
    } else {
        SetPathAndModified(path, FALSE);
    }
    AnnounceCanvas();
    return status;
}

Status CKivelonDoc::StoreContents(std::vector<std::uint8_t>* contents) const
{
    CArchive ar;
    if (Status s = m_pCanvas->Serialize(ar, SERIALIZE_DOCUMENT); !s.Ok())
        return s;
    *contents = ar.TakeBuffer();
    return {};
}

Status CKivelonDoc::WriteFileImage(const PositionedWrite& out) const
{
    // The "Contents" stream is made as it is written: the bitmaps' bytes go
    // from their blocks to the file.
    std::vector<StorageEntry> entries;
    entries.reserve(m_items.size() + 1);
    entries.push_back(StorageEntry{kContents, nullptr, [this](const StreamWrite& write) {
                                       CArchive ar(write);
                                       return m_pCanvas->Serialize(ar, SERIALIZE_DOCUMENT);
                                   }});
    for (const auto& item : m_items)
        entries.push_back(StorageEntry{EmbeddingName(item->GetItemNumber()).toStdString(), &item->Storage(), {}});
    return WriteCompoundFile(entries, {}, out);
}

Status CKivelonDoc::BuildFileImage(std::vector<std::uint8_t>* image) const
{
    std::vector<std::uint8_t> bytes;
    Status s = WriteFileImage([&](std::uint64_t at, std::span<const std::uint8_t> piece) {
        if (at + piece.size() > bytes.size())
            bytes.resize(std::size_t(at + piece.size()));
        std::copy(piece.begin(), piece.end(), bytes.begin() + std::ptrdiff_t(at));
        return true;
    });
    if (s.Ok())
        *image = std::move(bytes);
    return s;
}

Status CKivelonDoc::OnSaveDocument(const QString& path)
{
    CAtomicFile file;
    file.SetSizeLimit(kMaxDocumentFileSize);
    Status s = file.Open(path);
    if (s.Ok()) {
        s = WriteFileImage([&file](std::uint64_t at, std::span<const std::uint8_t> piece) {
            return file.WriteAt(at, piece);
        });
        // After a failed write the file's own error says why, and Commit gives it.
        if (s.Ok() || file.Failed())
            s = file.Commit();
    }
    if (!s.Ok())
        return s.For(path).NoOriginal(!file.ReplacesFile());
    SetPathAndModified(path, FALSE);
    return {};
}

void CKivelonDoc::SetModifiedFlag(BOOL modified)
{
    if (m_pCanvas) {
        if (modified)
            m_pCanvas->History().ResetClean();
        else
            m_pCanvas->History().SetClean();
    }
    OnHistoryCleanChanged(!modified);
}

void CKivelonDoc::OnHistoryCleanChanged(bool clean)
{
    const BOOL modified = clean ? FALSE : TRUE;
    if (modified == m_bModified)
        return;
    m_bModified = modified;
    emit modifiedChanged(m_bModified);
}

void CKivelonDoc::OnBookChanged(const CBookChange& change)
{
    if (m_bCanvasAnnounced)
        emit bookChanged(change);
}

void CKivelonDoc::OnHistoryChanged() { emit historyChanged(); }

void CKivelonDoc::OnEditorChanged() { emit editorChanged(); }

void CKivelonDoc::SetPathName(const QString& path)
{
    if (path == m_strPathName)
        return;
    m_strPathName = path;
    emit pathChanged(m_strPathName);
}

void CKivelonDoc::SetMusicFile(const QString& path)
{
    if (path == m_strMusicFile)
        return;
    m_strMusicFile = path;
    emit musicFileChanged(m_strMusicFile);
}

void CKivelonDoc::OnCanvasPagesChanged()
{
    if (!m_pCanvas)
        return;
    const UINT page = m_pCanvas->GetCurPage(), count = m_pCanvas->GetPageCount();
    if (count != m_nShownPageCount) {
        m_nShownPageCount = count;
        emit pageCountChanged(count);
    }
    if (page != m_nShownPage) {
        m_nShownPage = page;
        emit currentPageChanged(page);
    }
}

CKivelonCntrItem* CKivelonDoc::AddItem()
{
    m_items.push_back(std::make_unique<CKivelonCntrItem>(this));
    return m_items.back().get();
}

CKivelonCntrItem* CKivelonDoc::CopyItem(const CKivelonCntrItem& item)
{
    CKivelonCntrItem* copy = AddItem();
    copy->ShareFrom(item);
    copy->SetStorage(CStorageNode(item.Storage()));
    copy->SetItemNumber(GetNewItemNumber());
    return copy;
}

void CKivelonDoc::RemoveItem(CKivelonCntrItem* item)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
    if (it != m_items.end())
        m_items.erase(it);
}

DWORD CKivelonDoc::GetNewItemNumber()
{
    // Counting on past the largest number wraps; numbers in use are skipped.
    DWORD n = m_dwNextItemNumber;
    while (n == 0 || IsItemNumberUsed(n, nullptr))
        ++n;
    m_dwNextItemNumber = n + 1;
    return n;
}

void CKivelonDoc::RaiseNextItemNumber(DWORD n)
{
    if (n >= m_dwNextItemNumber)
        m_dwNextItemNumber = n + 1;
}

bool CKivelonDoc::IsItemNumberUsed(DWORD n, const CKivelonCntrItem* except) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const auto& p) { return p.get() != except && p->GetItemNumber() == n; });
}

std::shared_ptr<const CStorageNode> CKivelonDoc::TakeEmbedding(DWORD n)
{
    if (auto taken = m_takenEmbeddings.find(n); taken != m_takenEmbeddings.end())
        return taken->second;
    CStorageNode* node = m_pLoadingRoot ? m_pLoadingRoot->Find(EmbeddingName(n).toStdString()) : nullptr;
    if (!node || !node->isStorage) {
        if (std::find(m_missingItems.begin(), m_missingItems.end(), n) == m_missingItems.end())
            m_missingItems.push_back(n);
        return nullptr;
    }
    // The file's tree is dropped after reading: the storage moves, uncopied.
    auto shared = std::make_shared<const CStorageNode>(std::move(*node));
    node->isStorage = false;
    m_takenEmbeddings.emplace(n, shared);
    return shared;
}
