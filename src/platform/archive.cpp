/*
 * Moves WORDs, DWORDs and raw bytes between a caller and one of three places: a growing buffer, a
 * sink fed through that buffer, or a span being loaded. The operators pack or unpack through the
 * le helpers and go through Write and ReadExact, so the mode and end-of-data checks stand there. A
 * storing archive with a sink needs a last Flush, since the tail stays in m_out until then.
 */
#include "platform/archive.h"

#include <cstring>

#include "platform/byte_order.h"
#include "platform/file_io.h"

namespace {
// Writes of this size and more go to a sink at once; smaller ones gather.
constexpr std::size_t kSinkBuffer = 64 * 1024;
}  // namespace

CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(Sink sink) : m_mode(store), m_sink(std::move(sink)) { m_out.reserve(kSinkBuffer); }

CArchive::CArchive(std::span<const std::uint8_t> data) : m_mode(load), m_data(data) {}

CArchive::CArchive(std::span<const std::uint8_t> data, std::shared_ptr<const void> owner)
    : m_mode(load), m_data(data), m_owner(std::move(owner))
{
}

CArchive& CArchive::operator<<(WORD w)
{
    std::uint8_t b[2];
    le::put16(b, w);
    Write(b, 2);
    return *this;
}

CArchive& CArchive::operator<<(DWORD dw)
{
    std::uint8_t b[4];
    le::put32(b, dw);
    Write(b, 4);
    return *this;
}

CArchive& CArchive::operator>>(WORD& w)
{
    std::uint8_t b[2];
    ReadExact(b, 2);
    w = le::u16(b);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& dw)
{
    std::uint8_t b[4];
    ReadExact(b, 4);
    dw = le::u32(b);
    return *this;
}

void CArchive::Write(const void* data, std::size_t n)
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::genericException, "write to a loading archive");
    const auto* p = static_cast<const std::uint8_t*>(data);
    // With 60000 bytes held, a write of 6000 would pass 65536, so the 60000 go out first and the
    // 6000 start a new buffer. Flushing first also keeps the order when a large block then
    // bypasses the buffer.
    if (m_sink && m_out.size() + n > kSinkBuffer) {
        Flush();
        if (n >= kSinkBuffer) {
            if (!m_sink(std::span(p, n)))
                throw CArchiveException(CArchiveException::genericException, "書き込めません");
            return;
        }
    }
    m_out.insert(m_out.end(), p, p + n);
}

void CArchive::Flush()
{
    if (!m_sink || m_out.empty())
        return;
    const bool ok = m_sink(m_out);
    // Cleared before the result is tested, so a refused piece is not handed over again by a later
    // Flush.
    m_out.clear();
    if (!ok)
        throw CArchiveException(CArchiveException::genericException, "書き込めません");
}

std::size_t CArchive::Read(void* data, std::size_t n)
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::genericException, "read from a storing archive");
    std::size_t k = std::min(n, Remaining());
    if (k > 0)
        std::memcpy(data, m_data.data() + m_pos, k);
    m_pos += k;
    return k;
}

void CArchive::ReadExact(void* data, std::size_t n)
{
    // Tested before reading, so a failed call leaves the position and the target as they were.
    if (Remaining() < n)
        throw CArchiveException(CArchiveException::endOfFile, "unexpected end of data");
    Read(data, n);
}

std::span<const std::uint8_t> CArchive::ReadShared(std::size_t n)
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::genericException, "read from a storing archive");
    if (Remaining() < n)
        throw CArchiveException(CArchiveException::endOfFile, "unexpected end of data");
    // What came before these bytes; they themselves are looked at by the caller
    // now (a bitmap's header), and go with the next.
    if (m_file) {
        // Lets go of the range from m_released to m_pos only; the bytes returned below start at
        // m_pos and stay until the next call.
        m_file->Release(m_data.subspan(m_released, m_pos - m_released));
        m_released = m_pos;
    }
    std::span<const std::uint8_t> bytes = m_data.subspan(m_pos, n);
    m_pos += n;
    return bytes;
}
