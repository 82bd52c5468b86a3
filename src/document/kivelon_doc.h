#pragma once
// The document: its canvas, its embedded items and its file. It announces every
// change that windows show (canvas, modified flag, path, page, music file) as a
// signal; the window layer asks the questions, this class reads and writes.

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "platform/compound_file.h"
#include "platform/status.h"
#include "platform/win_types.h"

class CFileBytes;
class CPageCanvas;
class CKivelonCntrItem;
struct CBookChange;

// Documents are read whole into memory. Larger ones are neither opened nor
// saved, so that every file the editor writes opens again; compound files of
// the version written end at 2 GB anyway.
inline constexpr std::uint64_t kMaxDocumentFileSize = std::uint64_t(2) << 30;

// How a document's file is read: into memory of its own, so that a document
// open in a window never changes with the file on disk; or mapped from the
// file, for a command that reads it once and exits (MapFileBytes); or mapped
// for a command that reads little more than the headers.
enum class DocumentReading { copy, mapped, mappedHeaders };

class CKivelonDoc : public QObject {
    Q_OBJECT
public:
    explicit CKivelonDoc(QObject* parent = nullptr);
    ~CKivelonDoc() override;
    CKivelonDoc(const CKivelonDoc&) = delete;
    CKivelonDoc& operator=(const CKivelonDoc&) = delete;

    // Never null: a document always has a canvas.
    CPageCanvas* GetCanvas() const { return m_pCanvas.get(); }

    // Empties the document and gives it a new canvas: page 1 of 1, unmodified.
    BOOL OnNewDocument();
    // Reads a document into one new canvas. After a failure (an unknown stream
    // included) the document is new, empty and untitled.
    Status OnOpenDocument(const QString& path, DocumentReading reading = DocumentReading::copy);
    // The file read mapped, which the document's bitmaps refer into, or null.
    const CFileBytes* MappedFile() const { return m_pMappedFile.get(); }
    // Writes the document; the old file stays untouched if anything fails.
    Status OnSaveDocument(const QString& path);

    // The bytes of the "Contents" stream and the whole compound file image.
    Status StoreContents(std::vector<std::uint8_t>* contents) const;
    Status BuildFileImage(std::vector<std::uint8_t>* image) const;
    // The compound file image written piece by piece, as saving writes it.
    Status WriteFileImage(const PositionedWrite& out) const;

    // Modified is where the history stands: FALSE makes the present state the
    // clean one, TRUE leaves no step leading back to it.
    void SetModifiedFlag(BOOL modified = TRUE);
    BOOL IsModified() const { return m_bModified; }
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path);

    void SetMusicFile(const QString& path);
    QString GetMusicFile() const { return m_strMusicFile; }

    // The canvas tells of a change of its current page or page count.
    void OnCanvasPagesChanged();
    // ... of a change of the book, which the windows draw again.
    void OnBookChanged(const CBookChange& change);
    // ... of the history: Undo and Redo, their step names, the clean state.
    void OnHistoryChanged();
    void OnHistoryCleanChanged(bool clean);
    // ... of the tool, text entry or an active item.
    void OnEditorChanged();

    // Embedded items belong to the document and outlive the objects that show them.
    CKivelonCntrItem* AddItem();
    // An item of its own for a copied object, as a paste makes one: a number
    // no item uses and its own copy of the storage.
    CKivelonCntrItem* CopyItem(const CKivelonCntrItem& item);
    void RemoveItem(CKivelonCntrItem* item);
    const std::vector<std::unique_ptr<CKivelonCntrItem>>& Items() const { return m_items; }
    // A number that no item uses (never 0).
    DWORD GetNewItemNumber();
    void RaiseNextItemNumber(DWORD n);
    bool IsItemNumberUsed(DWORD n, const CKivelonCntrItem* except) const;
    // While a document is read: the stored storage of item n, shared, or null.
    std::shared_ptr<const CStorageNode> TakeEmbedding(DWORD n);
    // Items of the file last opened whose storage was missing: they show, but
    // hold no object.
    const std::vector<DWORD>& MissingItems() const { return m_missingItems; }

signals:
    // The canvas and the items are about to go: nothing may keep pointers into them.
    void canvasAboutToChange();
    void canvasChanged(CPageCanvas* canvas);
    void modifiedChanged(bool modified);
    void pathChanged(const QString& path);
    void currentPageChanged(UINT page);
    void pageCountChanged(UINT count);
    // One change of the book: the page, the area in page units, and what else.
    void bookChanged(const CBookChange& change);
    void historyChanged();
    void editorChanged();
    void musicFileChanged(const QString& path);

private:
    // Empties the item list (the framework's DeleteContents).
    void DeleteContents();
    // Makes a new empty canvas; the old one and every item go.
    void ResetCanvas();
    // Tells the windows about a canvas that is now complete.
    void AnnounceCanvas();
    void SetPathAndModified(const QString& path, BOOL modified);

    std::unique_ptr<CPageCanvas> m_pCanvas;
    QString m_strMusicFile;
    QString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<std::unique_ptr<CKivelonCntrItem>> m_items;
    DWORD m_dwNextItemNumber = 1;
    UINT m_nShownPage = 0;
    UINT m_nShownPageCount = 0;
    // The file being read, and the embeddings its items have taken.
    CStorageNode* m_pLoadingRoot = nullptr;
    std::map<DWORD, std::shared_ptr<const CStorageNode>> m_takenEmbeddings;
    std::vector<DWORD> m_missingItems;
    std::shared_ptr<const CFileBytes> m_pMappedFile;
    bool m_bCanvasAnnounced = false;
};

QString EmbeddingName(DWORD itemNumber);
