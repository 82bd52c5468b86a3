#pragma once
// The document: its canvas, its embedded items and its file. The window layer
// asks the questions; this class reads and writes.

#include <QString>
#include <memory>
#include <vector>

#include "document/doc_result.h"
#include "platform/compound_file.h"
#include "platform/win_types.h"

class CPageCanvas;
class CKivelonCntrItem;

class CKivelonDoc {
public:
    CKivelonDoc();
    virtual ~CKivelonDoc();
    CKivelonDoc(const CKivelonDoc&) = delete;
    CKivelonDoc& operator=(const CKivelonDoc&) = delete;

    CPageCanvas* GetCanvas() const { return m_pCanvas.get(); }
    void EnsureCanvas();

    // Empties the document and gives it a new canvas: page 1 of 1, unmodified.
    BOOL OnNewDocument();
    // Reads a document into a new canvas. After a failure the document is new and empty.
    DocResult OnOpenDocument(const QString& path);
    // Writes the document; the old file stays untouched if anything fails.
    DocResult OnSaveDocument(const QString& path);

    // The bytes of the "Contents" stream and the whole compound file image.
    DocResult StoreContents(std::vector<std::uint8_t>* contents) const;
    DocResult BuildFileImage(std::vector<std::uint8_t>* image) const;

    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }

    void SetMusicFile(const QString& path) { m_strMusicFile = path; }
    QString GetMusicFile() const { return m_strMusicFile; }

    // Embedded items belong to the document and outlive the objects that show them.
    CKivelonCntrItem* AddItem();
    void RemoveItem(CKivelonCntrItem* item);
    const std::vector<std::unique_ptr<CKivelonCntrItem>>& Items() const { return m_items; }
    DWORD GetNewItemNumber() { return m_dwNextItemNumber++; }
    void RaiseNextItemNumber(DWORD n)
    {
        if (n >= m_dwNextItemNumber)
            m_dwNextItemNumber = n + 1;
    }
    bool IsItemNumberUsed(DWORD n, const CKivelonCntrItem* except) const;
    // While a document is read: the stored storage of item n, if any.
    const CStorageNode* FindEmbedding(DWORD n) const;

    // Empties the item list (the framework's DeleteContents).
    void DeleteContents();

private:
    std::unique_ptr<CPageCanvas> m_pCanvas;
    QString m_strMusicFile;
    QString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<std::unique_ptr<CKivelonCntrItem>> m_items;
    DWORD m_dwNextItemNumber = 1;
    const CStorageNode* m_pLoadingRoot = nullptr;
};

QString EmbeddingName(DWORD itemNumber);
