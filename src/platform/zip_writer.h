#pragma once
// ZIP archives written in one pass, entries stored or deflated (libdeflate), as
// e-book containers need them: no extra fields, no data descriptors, entries in
// the order given.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/status.h"

class CZipWriter {
public:
    // Every entry gets `stamp` (local time) as its date. The device stays the caller's.
    CZipWriter(QIODevice* out, const QDateTime& stamp);

    // The entry's bytes as they are: the first entry of an e-book must be.
    Status AddStored(const QString& name, QByteArrayView data);
    Status AddDeflated(const QString& name, QByteArrayView data);
    // The central directory; no entry may follow.
    Status Finish();

    // More entries or bytes than the format without its 64-bit extension holds.
    static constexpr std::size_t kMaxEntries = 0xFFFF;
    static constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFu;

private:
    struct Entry {
        QByteArray name;
        std::uint16_t method;
        std::uint32_t crc, compressedSize, size, offset;
    };
    Status Add(const QString& name, QByteArrayView data, bool deflate);
    void PutEntry(QByteArray& out, const Entry& e) const;
    bool Write(const QByteArray& bytes);

    QIODevice* m_out;
    std::uint16_t m_dosTime = 0;
    std::uint16_t m_dosDate = 0;
    std::uint64_t m_offset = 0;
    std::vector<Entry> m_entries;
    bool m_bFailed = false;
};
