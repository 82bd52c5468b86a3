/*
 * Packs and unpacks integers byte by byte, lowest byte first, so buffers need no alignment; the
 * caller must supply two or four bytes.
 */
#pragma once
// Little-endian access to byte buffers, independent of the host's byte order.

#include <cstddef>
#include <cstdint>

namespace le {

inline std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before shifting: as an int, a top byte of 0x80 or more
    // would reach the sign bit.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::int32_t i32(const std::uint8_t* p) { return std::int32_t(u32(p)); }
inline void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

}  // namespace le
