#pragma once
// Whole-file reads and crash-safe replacement of files.

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/status.h"

Status ReadWholeFile(const QString& path, std::vector<std::uint8_t>* bytes);

// Writes into a temporary file beside the target, flushes it to disk and renames
// it over the target, so the old file stays as it was if anything fails.
Status WriteFileAtomically(const QString& path, std::span<const std::uint8_t> bytes);

// A file written through a temporary file beside the target, renamed over it by
// Commit. Every write is checked; a file not committed leaves no trace and the
// target as it was.
class CAtomicFile : public QIODevice {
public:
    CAtomicFile() = default;
    ~CAtomicFile() override;

    Status Open(const QString& path);
    // Flushes to disk and puts the file in place; the first failed write, if
    // any, is the reason it refuses.
    Status Commit();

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
};
