#pragma once
// A bitmap's packed DIB (a BMP file without its 14-byte file header). Blocks are
// immutable and shared: undo copies and clipboard copies refer to the same bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/win_types.h"

class CDibBlock {
public:
    explicit CDibBlock(std::vector<std::uint8_t> bytes);

    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    // The opaque non-zero value that stands in the record's handle field.
    DWORD Handle() const { return m_handle; }

private:
    std::vector<std::uint8_t> m_bytes;
    DWORD m_handle;
};

using HDIB = std::shared_ptr<const CDibBlock>;

HDIB MakeDibBlock(std::vector<std::uint8_t> bytes);
