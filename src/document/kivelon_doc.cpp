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
}  // namespace

QString EmbeddingName(DWORD itemNumber) { return QStringLiteral("Embedding %1").arg(itemNumber); }

CKivelonDoc::CKivelonDoc() = default;

CKivelonDoc::~CKivelonDoc()
{
    // The canvas refers to items; it goes first.
    m_pCanvas.reset();
}

void CKivelonDoc::EnsureCanvas()
{
    if (!m_pCanvas) {
        m_pCanvas = std::make_unique<CPageCanvas>();
        m_pCanvas->SetDocument(this);
    }
}

void CKivelonDoc::DeleteContents()
{
    if (m_pCanvas) {
        // Objects must not keep pointers to items that are about to go.
        m_pCanvas.reset();
    }
    m_items.clear();
    m_dwNextItemNumber = 1;
}

BOOL CKivelonDoc::OnNewDocument()
{
    DeleteContents();
    EnsureCanvas();
    m_strPathName.clear();
    m_bModified = FALSE;
    return TRUE;
}

DocResult CKivelonDoc::OnOpenDocument(const QString& path)
{
    OnNewDocument();
    std::vector<std::uint8_t> bytes;
    QString error;
    if (!ReadWholeFile(path, &bytes, &error))
        return DocResult{DocResult::cannotRead, error};

    std::optional<CStorageNode> root;
    std::span<const std::uint8_t> contents = bytes;
    if (IsCompoundFile(bytes)) {
        root = ReadCompoundFile(bytes, &error);
        if (!root)
            return DocResult{DocResult::damaged, error};
        const CStorageNode* stream = root->Find(kContents);
        if (!stream || stream->isStorage)
            return DocResult{DocResult::noContents, {}};
        contents = stream->data;
    }

    CArchive ar(contents);
    m_pLoadingRoot = root ? &*root : nullptr;
    DocResult result;
    try {
        if (m_pCanvas->Serialize(ar, SERIALIZE_DOCUMENT) == LoadStatus::unknownSignature)
            result = DocResult{DocResult::unknownSignature, {}};
    } catch (const CArchiveException& e) {
        qCDebug(lcDoc) << "reading" << path << "failed:" << e.what();
        result = DocResult{DocResult::damaged, ArchiveProblem(e, ar.Position())};
    }
    m_pLoadingRoot = nullptr;
    if (result.code == DocResult::damaged) {
        OnNewDocument();
        return result;
    }
    // An unknown stream opens as an empty document named after the file.
    m_strPathName = path;
    m_bModified = FALSE;
    return result;
}

DocResult CKivelonDoc::StoreContents(std::vector<std::uint8_t>* contents) const
{
    if (!m_pCanvas)
        return DocResult{DocResult::cannotWrite, QStringLiteral("文書がありません。")};
    CArchive ar;
    try {
        m_pCanvas->Serialize(ar, SERIALIZE_DOCUMENT);
    } catch (const CArchiveException& e) {
        if (e.m_cause == CArchiveException::badIndex)
            return DocResult{DocResult::tooManyObjects,
                             QStringLiteral("オブジェクトが %1 個あります。").arg(m_pCanvas->GetObjectCount())};
        return DocResult{DocResult::cannotWrite, QString::fromStdString(e.what())};
    }
    *contents = ar.TakeBuffer();
    return {};
}

DocResult CKivelonDoc::BuildFileImage(std::vector<std::uint8_t>* image) const
{
    CStorageNode root;
    root.isStorage = true;
    CStorageNode contents;
    contents.name = kContents;
    DocResult r = StoreContents(&contents.data);
    if (!r.Ok())
        return r;
    root.children.push_back(std::move(contents));
    for (const auto& item : m_items) {
        CStorageNode storage = item->Storage();
        storage.name = EmbeddingName(item->GetItemNumber()).toStdString();
        storage.isStorage = true;
        root.children.push_back(std::move(storage));
    }
    QString error;
    auto bytes = WriteCompoundFile(root, &error);
    if (!bytes)
        return DocResult{DocResult::cannotWrite, error};
    *image = std::move(*bytes);
    return {};
}

DocResult CKivelonDoc::OnSaveDocument(const QString& path)
{
    std::vector<std::uint8_t> image;
    DocResult r = BuildFileImage(&image);
    if (!r.Ok())
        return r;
    QString error;
    if (!WriteFileAtomically(path, image, &error))
        return DocResult{DocResult::cannotWrite, error};
    m_strPathName = path;
    m_bModified = FALSE;
    return {};
}

CKivelonCntrItem* CKivelonDoc::AddItem()
{
    m_items.push_back(std::make_unique<CKivelonCntrItem>(this));
    return m_items.back().get();
}

void CKivelonDoc::RemoveItem(CKivelonCntrItem* item)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
    if (it != m_items.end())
        m_items.erase(it);
}

bool CKivelonDoc::IsItemNumberUsed(DWORD n, const CKivelonCntrItem* except) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const auto& p) { return p.get() != except && p->GetItemNumber() == n; });
}

const CStorageNode* CKivelonDoc::FindEmbedding(DWORD n) const
{
    if (!m_pLoadingRoot)
        return nullptr;
    const CStorageNode* node = m_pLoadingRoot->Find(EmbeddingName(n).toStdString());
    return node && node->isStorage ? node : nullptr;
}
