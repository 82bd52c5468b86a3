/*
 * Writes a ZIP archive strictly forwards, so the device need not seek: each entry is compressed
 * and its checksum taken in memory first, which lets its local header carry the final sizes. Add
 * writes header and data, then remembers the entry; Finish repeats the remembered entries as the
 * central directory and closes with the end record. m_offset counts the bytes written and supplies
 * the positions stored in the directory, so output has to pass through Write.
 */
#include "platform/zip_writer.h"

#include <libdeflate.h>

#include <memory>

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Version 2.0: deflate; bit 11 of the flags: names are UTF-8.
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kUtf8Names = 1u << 11;

// Low byte first, as ZIP stores its numbers: 0x0102 becomes 02 01 whatever the byte order of the
// machine.
void Put16(QByteArray& out, std::uint16_t v)
{
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.append(b, 2);
}

void Put32(QByteArray& out, std::uint32_t v)
{
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    out.append(b, 4);
}

Status TooLarge()
{
    return Status(Status::cannotDraw, QStringLiteral("書き出す内容が大きすぎます（4 GB または 65535 ファイルまで）。"));
}

}  // namespace

CZipWriter::CZipWriter(QIODevice* out, const QDateTime& stamp) : m_out(out)
{
    // DOS dates start in 1980 and keep even seconds.
    QDateTime local = stamp.toLocalTime();
    if (!local.isValid() || local.date().year() < 1980)
        local = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    const QDate d = local.date();
    const QTime t = local.time();
    // Seven bits of years since 1980, four of month, five of day; 2107 is the last year that fits.
    // 15 March 2024 gives (44 << 9) | (3 << 5) | 15 = 0x586F.
    m_dosDate = std::uint16_t(((std::min(d.year(), 2107) - 1980) << 9) | (d.month() << 5) | d.day());
    m_dosTime = std::uint16_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

// What the local header and the directory both say of an entry, up to its
// extra field (there is none).
void CZipWriter::PutEntry(QByteArray& out, const Entry& e) const
{
    Put16(out, kVersion);
    Put16(out, kUtf8Names);
    Put16(out, e.method);
    Put16(out, m_dosTime);
    Put16(out, m_dosDate);
    Put32(out, e.crc);
    Put32(out, e.compressedSize);
    Put32(out, e.size);
    Put16(out, std::uint16_t(e.name.size()));
    Put16(out, 0);
}

// A short write leaves the device out of step with m_offset, so the first failure sticks and later
// calls write nothing.
bool CZipWriter::Write(const QByteArray& bytes)
{
    if (m_bFailed)
        return false;
    if (m_out->write(bytes) != bytes.size()) {
        m_bFailed = true;
        return false;
    }
    m_offset += std::uint64_t(bytes.size());
    return true;
}

Status CZipWriter::AddStored(const QString& name, QByteArrayView data) { return Add(name, data, false); }

Status CZipWriter::AddDeflated(const QString& name, QByteArrayView data) { return Add(name, data, true); }

Status CZipWriter::Add(const QString& name, QByteArrayView data, bool deflate)
{
    // Tested before the size is narrowed to 32 bits below.
    if (m_entries.size() >= kMaxEntries || std::uint64_t(data.size()) > kMaxOffset)
        return TooLarge();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    Entry e;
    e.name = name.toUtf8();
    e.size = std::uint32_t(data.size());
    // The checksum covers the uncompressed bytes, also for a deflated entry.
    e.crc = std::uint32_t(libdeflate_crc32(0, bytes, std::size_t(data.size())));
    QByteArray packed;
    if (deflate && !data.isEmpty()) {
        std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> c(libdeflate_alloc_compressor(6),
                                                                                      libdeflate_free_compressor);
        if (!c)
            return Status(Status::cannotDraw, QStringLiteral("メモリが足りません。"));
        // The bound is the worst case for this size, so the compressor has room even for data that
        // grows; the buffer is then cut to the real length.
        packed.resize(qsizetype(libdeflate_deflate_compress_bound(c.get(), std::size_t(data.size()))));
        const std::size_t n = libdeflate_deflate_compress(c.get(), bytes, std::size_t(data.size()), packed.data(),
                                                          std::size_t(packed.size()));
        packed.resize(qsizetype(n));
        // What does not shrink is stored.
        deflate = n > 0 && n < std::size_t(data.size());
    } else {
        deflate = false;
    }
    e.method = deflate ? kDeflated : kStored;
    e.compressedSize = deflate ? std::uint32_t(packed.size()) : e.size;
    // 30 is the fixed part of a local header: 4 bytes of signature and the 26 that PutEntry
    // writes. Testing before the first write means a refused entry leaves no bytes behind.
    if (m_offset > kMaxOffset || m_offset + 30 + std::uint64_t(e.name.size()) + e.compressedSize > kMaxOffset)
        return TooLarge();
    e.offset = std::uint32_t(m_offset);

    QByteArray header;
    Put32(header, 0x04034b50);
    PutEntry(header, e);
    header.append(e.name);
    if (!Write(header) || !Write(deflate ? packed : data.toByteArray()))
        return Status(Status::cannotWrite);
    // Remembered only once header and data are both out, so the directory never lists a partly
    // written entry.
    m_entries.push_back(std::move(e));
    return {};
}

Status CZipWriter::Finish()
{
    // The directory starts where the last entry ended; this is taken before Write moves m_offset
    // on.
    const std::uint64_t start = m_offset;
    QByteArray directory;
    for (const Entry& e : m_entries) {
        Put32(directory, 0x02014b50);
        Put16(directory, kVersion);  // made by: MS-DOS attributes
        PutEntry(directory, e);
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, e.offset);
        directory.append(e.name);
    }
    if (start + std::uint64_t(directory.size()) > kMaxOffset)
        return TooLarge();
    QByteArray end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    // The count appears twice, for this disk and for the whole archive; Add's limit keeps it
    // within 16 bits.
    Put16(end, std::uint16_t(m_entries.size()));
    Put16(end, std::uint16_t(m_entries.size()));
    Put32(end, std::uint32_t(directory.size()));
    Put32(end, std::uint32_t(start));
    Put16(end, 0);
    if (!Write(directory) || !Write(end))
        return Status(Status::cannotWrite);
    return {};
}
