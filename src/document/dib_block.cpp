/*
 * Keeps a packed DIB's bytes, owned or borrowed, behind one read-only view, numbers each block,
 * and looks for alpha on first request.
 */
#include "document/dib_block.h"

#include <atomic>

#include "platform/dib_decoder.h"

namespace {
std::atomic<DWORD> g_nextHandle{0x00010000};

DWORD NextHandle()
{
    // fetch_add returns the old value, so handles run 0x00010000, 0x00010004 and so on; after
    // wrapping round, 0 is skipped.
    DWORD h = g_nextHandle.fetch_add(4);
    if (h == 0)
        h = g_nextHandle.fetch_add(4);
    return h;
}
}  // namespace

// m_bytes is declared before m_view, so the view is taken from the vector already filled.
CDibBlock::CDibBlock(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)), m_view(m_bytes), m_handle(NextHandle())
{
}

CDibBlock::CDibBlock(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
    : m_owner(std::move(owner)), m_view(bytes), m_handle(NextHandle())
{
}

bool CDibBlock::HasAlpha() const
{
    int known = m_alpha.load(std::memory_order_relaxed);
    if (known < 0) {
        // Two threads may both look; they find the same answer.
        known = DibHasAlpha(m_view) ? 1 : 0;
        m_alpha.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

HDIB MakeDibBlock(std::vector<std::uint8_t> bytes) { return std::make_shared<const CDibBlock>(std::move(bytes)); }

HDIB MakeDibBlockView(std::shared_ptr<const void> owner, std::span<const std::uint8_t> bytes)
{
    return std::make_shared<const CDibBlock>(std::move(owner), bytes);
}
