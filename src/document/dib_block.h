#pragma once
// A bitmap's packed DIB (a BMP file without its 14-byte file header). Blocks are
// immutable and shared: undo copies and clipboard copies refer to the same bytes.
// A block read from a file may be a view into the bytes read, which stay alive
// as long as any block refers to them; nothing ever writes into them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/win_types.h"

class CDibBlock {
public:
    explicit CDibBlock(std::vector<std::uint8_t> bytes);
    // Bytes that `owner` keeps alive.
    CDibBlock(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes);
    CDibBlock(const CDibBlock&) = delete;
    CDibBlock& operator=(const CDibBlock&) = delete;

    const std::uint8_t* data() const { return m_view.data(); }
    std::size_t size() const { return m_view.size(); }
    std::span<const std::uint8_t> bytes() const { return m_view; }
    // The opaque non-zero value that stands in the record's handle field.
    DWORD Handle() const { return m_handle; }
    // Whether the picture has alpha (platform/dib_decoder.h), learnt once: the
    // bytes never change. Safe from any thread.
    bool HasAlpha() const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::shared_ptr<const void> m_owner;
    std::span<const std::uint8_t> m_view;
    DWORD m_handle;
    mutable std::atomic<int> m_alpha{-1};  // -1 not yet known
};

using HDIB = std::shared_ptr<const CDibBlock>;

HDIB MakeDibBlock(std::vector<std::uint8_t> bytes);
HDIB MakeDibBlockView(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes);
