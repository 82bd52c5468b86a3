#include "document/dib_block.h"

#include <atomic>

namespace {
std::atomic<DWORD> g_nextHandle{0x00010000};
}

CDibBlock::CDibBlock(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes))
{
    DWORD h = g_nextHandle.fetch_add(4);
    if (h == 0)
        h = g_nextHandle.fetch_add(4);
    m_handle = h;
}

HDIB MakeDibBlock(std::vector<std::uint8_t> bytes) { return std::make_shared<const CDibBlock>(std::move(bytes)); }
