#pragma once
// Checked reads of files and crash-safe replacement of files.

#include <QIODevice>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/status.h"

struct stat;

class QFile;

// Only files are read: a folder, pipe, device or socket of the name is refused
// before anything could wait on it, and so is a file larger than maxSize, the
// bound each use of a file states for itself. A file that grows past it while
// it is read is refused too. Refusals name the file and say why, in Japanese.
Status OpenFileForReading(const QString& path, std::uint64_t maxSize, int* fd, std::uint64_t* size = nullptr);
// The same, for reading through Qt; the file owns the descriptor.
Status OpenFileForReading(const QString& path, std::uint64_t maxSize, QFile* file);

Status ReadWholeFile(const QString& path, std::uint64_t maxSize, std::vector<std::uint8_t>* bytes);

// A size bound as the user reads it: "2 GB", "512 MB".
QString FileSizeText(std::uint64_t bytes);
// Why a file is refused for its size.
QString TooLargeText(std::uint64_t maxSize);

// How much of a mapped file will be read: the whole of it, or a little here
// and there (nothing around what is touched is brought in with it).
enum class FileReads { whole, sparse };

// A file's bytes read whole into memory of their own, which large files get
// in large pages where the system offers them (reading a book is then mostly
// the copy itself), or mapped from the file itself (MapFileBytes). Never
// changed after reading; shared by what refers to them.
class CFileBytes {
public:
    CFileBytes() = default;
    ~CFileBytes();
    CFileBytes(const CFileBytes&) = delete;
    CFileBytes& operator=(const CFileBytes&) = delete;
    std::span<const std::uint8_t> Bytes() const;
    // A reader is done with these bytes for now. Of a mapped file, the pages
    // wholly inside them leave memory and are read from the file again when
    // touched; bytes of their own stay. Safe from any thread, at any time.
    // Pages go in batches of kReleaseBatch, with what lies between them: each
    // letting go stops every processor that runs the program, which many small
    // ones would keep doing.
    void Release(std::span<const std::uint8_t> bytes) const;
    // What waits for its batch goes now.
    void ReleasePending() const;
    // Copies these bytes of a mapped file from the file itself, without
    // bringing them into the mapping (which a reader done with them would let
    // go again); false for other bytes, or when the file cannot give them all.
    bool Copy(std::span<const std::uint8_t> bytes, std::uint8_t* to) const;
    static constexpr std::size_t kReleaseBatch = 8 << 20;

private:
    friend Status ReadFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* bytes);
    friend Status MapFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* bytes,
                               FileReads reads);
    // Reads an open file of the given size into memory of its own; closes fd.
    static Status ReadOpened(int fd, std::uint64_t size, std::uint64_t maxSize, const QString& path,
                             std::shared_ptr<const CFileBytes>* bytes);
    // Where bytes lie in the mapped file; none for bytes that are not all its own.
    std::optional<std::size_t> OffsetOf(std::span<const std::uint8_t> bytes) const;

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
    bool m_bFile = false;               // m_data maps the file itself
    int m_fd = -1;                      // and this is the file
    struct Pages {
        std::uintptr_t from, to;
    };
    mutable std::mutex m_releaseMutex;
    mutable std::vector<Pages> m_pending;
    mutable std::size_t m_pendingBytes = 0;
    std::vector<std::uint8_t> m_grown;  // a file of unknown size, or one that grew while it was read
};

Status ReadFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* bytes);

// The same bytes without a copy: a read-only mapping of the file, whose pages
// come from the system's cache as they are touched. For a command that reads
// a file and exits, not for a document kept open: the bytes are the file's as
// it is on disk, and a file cut short by somebody else faults where its bytes
// went (ExitWhenMappedBytesGo). An empty file, or one that cannot be mapped
// or is still growing, is read as ReadFileBytes reads it.
Status MapFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* bytes,
                    FileReads reads = FileReads::whole);

// From now on a fault on bytes that a mapped file no longer has writes `line`
// and a newline to standard error and ends the process with `status` at
// once; other faults kill the process as before.
void ExitWhenMappedBytesGo(const QString& line, int status);

// How a file written through a temporary file is put in place. Many files
// written into one folder at once (the pages of an export) clean the folder
// once before and sync it once after, with SyncFolder.
struct AtomicFileOptions {
    bool cleanFolder = true;  // remove stale temporary files of the folder first
    bool syncFolder = true;   // flush the folder to disk after the rename
};

// Writes into a temporary file beside the target, flushes it to disk and renames
// it over the target, so the old file stays as it was if anything fails.
Status WriteFileAtomically(const QString& path, std::span<const std::uint8_t> bytes,
                           AtomicFileOptions options = {});

// Flushes a folder's entries (new names, renames) to disk.
Status SyncFolder(const QString& folder);

// Temporary files of saves that died (killed, power lost) stay behind. Each is
// named ".kivelon-XXXXXX" and locked (flock) by its writer while it lives, so
// one of ours that nobody holds is stale. Removes those of the folder that
// belong to this user; returns how many went.
int RemoveStaleTemporaryFiles(const QString& folder);
// Whether a file name is one of our temporary names.
bool IsTemporaryFileName(const QString& name);

// What files and folders locked by their makers while they live share:
// LockNewEntry locks the entry just made at `path` and opened as `fd`, and
// says whether it is still the one of that name (a cleaner may have taken it
// first; where the file system has no locks, cleaners leave it alone).
bool LockNewEntry(int fd, const char* path);
// Removes with `remove` each entry of the folder that `wanted` takes (by its
// name and its own status, links not followed), opened with `openFlags`,
// that nobody holds and that is still the entry of that name once the lock
// is ours; returns how many went.
int RemoveUnheldEntries(const QString& folder, const std::function<bool(const char* name, const struct stat& st)>& wanted,
                        int openFlags, const std::function<bool(int dfd, const char* name)>& remove);

class CScratchFile;

// A file written through a temporary file beside the target, renamed over it by
// Commit. Every write is checked; a file not committed leaves no trace and the
// target as it was. A link, or a chain of links, is followed to the file it
// names, which is replaced; the links stay.
class CAtomicFile : public QIODevice {
public:
    CAtomicFile();
    ~CAtomicFile() override;

    Status Open(const QString& path, AtomicFileOptions options = {});
    // Flushes to disk and puts the file in place; the first failed write, if
    // any, is the reason it refuses.
    Status Commit();
    // Writes at a place in the file, for writers that fill in a header last.
    // Do not mix with write(), which goes on from where the last write() ended.
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Appends `size` bytes of a scratch file from `offset`, copied by the
    // system where it can; false when the copy fails (Commit then says why).
    bool CopyFrom(const CScratchFile& from, std::uint64_t offset, std::uint64_t size);
    // Lets the system start writing what is there to disk, asked on a thread
    // of its own, as the call may wait while the disk is busy: the flush at
    // Commit then has less left to do.
    void StartWriteback();
    // Whether a write has failed (Commit then says why).
    bool Failed() const { return m_error != 0; }
    // A write that would make the file larger fails, and with it the file.
    void SetSizeLimit(std::uint64_t maxSize) { m_limit = maxSize; }
    // Whether a file was there to be replaced when Open was called.
    bool ReplacesFile() const { return m_bReplaces; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void Discard();
    struct Writeback;

    std::unique_ptr<Writeback> m_writeback;
    QString m_path;
    QString m_target;
    QByteArray m_temp;
    int m_fd = -1;
    int m_error = 0;
    unsigned m_mode = 0;  // what the file is given when it is put in place
    bool m_syncFolder = true;
    std::uint64_t m_limit = UINT64_MAX;
    bool m_bReplaces = false;
};

// An unnamed file in a folder, for what is made side by side and too large to
// hold in memory meanwhile; it goes when closed, and when the process dies.
// Reads and writes at given places may come from several threads at once.
class CScratchFile {
public:
    CScratchFile() = default;
    ~CScratchFile();
    CScratchFile(const CScratchFile&) = delete;
    CScratchFile& operator=(const CScratchFile&) = delete;

    Status Open(const QString& folder);
    int Descriptor() const { return m_fd; }
    // The place of `size` new bytes at the end, for one writer.
    std::uint64_t Reserve(std::uint64_t size) { return m_end.fetch_add(size); }
    // False after a failure, whose errno Error() keeps.
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes);
    int Error() const { return m_error.load(); }

private:
    bool Fail(int error);

    int m_fd = -1;
    std::atomic<std::uint64_t> m_end{0};
    std::atomic<int> m_error{0};
};
