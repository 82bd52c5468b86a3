#pragma once
// A byte-stream archive in the manner of the framework's CArchive: WORD and
// DWORD little-endian, blocks of bytes, and an end-of-file error when an
// extraction runs past the end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win_types.h"

class CFileBytes;

class CArchiveException : public std::runtime_error {
public:
    enum Cause { endOfFile, badSchema, badIndex, genericException };
    CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Where a storing archive hands its bytes as it goes; false stops the
    // store with an error.
    using Sink = std::function<bool(std::span<const std::uint8_t>)>;

    // Storing into a growing buffer.
    CArchive();
    // Storing into a sink, through a small buffer: Flush() at the end.
    explicit CArchive(Sink sink);
    // Loading from bytes that outlive the archive.
    explicit CArchive(std::span<const std::uint8_t> data);
    // Loading from bytes that `owner` keeps alive, so that what is read may
    // refer to them instead of copying (ReadShared).
    CArchive(std::span<const std::uint8_t> data, std::shared_ptr<const void> owner);

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    CArchive& operator<<(WORD w);
    CArchive& operator<<(DWORD dw);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(DWORD& dw);

    void Write(const void* data, std::size_t n);
    // Returns the number of bytes read, which is short at the end of the data.
    std::size_t Read(void* data, std::size_t n);
    // Reads exactly n bytes or raises the end-of-file error.
    void ReadExact(void* data, std::size_t n);
    // The next n bytes where they lie, or the end-of-file error; they stay
    // alive with Owner(), which is null when the archive was given none.
    std::span<const std::uint8_t> ReadShared(std::size_t n);
    const std::shared_ptr<const void>& Owner() const { return m_owner; }
    // Loading from a mapped file's bytes: at each ReadShared, what the archive
    // has gone past before the last one is let go (CFileBytes::Release), so
    // that a book being read is not all in memory at once.
    void ReleasePassed(const CFileBytes* file) { m_file = file; }
    // Storing into a sink: hands on what is buffered; raises the error when the
    // sink fails.
    void Flush();

    // Loading: bytes not yet read. Sizes read from the stream are checked against it.
    std::size_t Remaining() const { return m_data.size() - m_pos; }
    std::size_t Position() const { return m_pos; }

    const std::vector<std::uint8_t>& Buffer() const { return m_out; }
    std::vector<std::uint8_t> TakeBuffer() { return std::move(m_out); }

    // Embedded objects go into the stream itself rather than into storages (clipboard).
    bool m_bForceFlat = false;

private:
    Mode m_mode;
    std::span<const std::uint8_t> m_data;
    std::shared_ptr<const void> m_owner;
    const CFileBytes* m_file = nullptr;
    std::size_t m_pos = 0;
    std::size_t m_released = 0;  // m_data before this is let go
    std::vector<std::uint8_t> m_out;
    Sink m_sink;
};
