#pragma once
// Checked reads of files and crash-safe replacement of files.

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/status.h"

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

// A file's bytes read whole into memory of their own, which large files get
// in large pages where the system offers them (reading a book is then mostly
// the copy itself). Never changed after reading; shared by what refers to them.
class CFileBytes {
public:
    CFileBytes() = default;
    ~CFileBytes();
    CFileBytes(const CFileBytes&) = delete;
    CFileBytes& operator=(const CFileBytes&) = delete;
    std::span<const std::uint8_t> Bytes() const;

private:
    friend Status ReadFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* bytes);
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;
    std::vector<std::uint8_t> m_grown;  // a file of unknown size, or one that grew while it was read
};

Status ReadFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* bytes);

// Writes into a temporary file beside the target, flushes it to disk and renames
// it over the target, so the old file stays as it was if anything fails.
Status WriteFileAtomically(const QString& path, std::span<const std::uint8_t> bytes);

// Temporary files of saves that died (killed, power lost) stay behind. Each is
// named ".kivelon-XXXXXX" and locked (flock) by its writer while it lives, so
// one of ours that nobody holds is stale. Removes those of the folder that
// belong to this user; returns how many went.
int RemoveStaleTemporaryFiles(const QString& folder);
// Whether a file name is one of our temporary names.
bool IsTemporaryFileName(const QString& name);

// A file written through a temporary file beside the target, renamed over it by
// Commit. Every write is checked; a file not committed leaves no trace and the
// target as it was. A link, or a chain of links, is followed to the file it
// names, which is replaced; the links stay.
class CAtomicFile : public QIODevice {
public:
    CAtomicFile() = default;
    ~CAtomicFile() override;

    Status Open(const QString& path);
    // Flushes to disk and puts the file in place; the first failed write, if
    // any, is the reason it refuses.
    Status Commit();
    // Writes at a place in the file, for writers that fill in a header last.
    // Do not mix with write(), which goes on from where the last write() ended.
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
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

    QString m_path;
    QString m_target;
    QByteArray m_temp;
    int m_fd = -1;
    int m_error = 0;
    unsigned m_mode = 0;  // what the file is given when it is put in place
    std::uint64_t m_limit = UINT64_MAX;
    bool m_bReplaces = false;
};
