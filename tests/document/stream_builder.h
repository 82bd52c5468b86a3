/*
 * Appends little-endian fields to one growing byte vector, each call returning the builder so that
 * a stream reads as a chain in file order. Nothing is checked or counted: the caller supplies
 * matching counts and lengths, or wrong ones on purpose. The two functions below the class supply
 * a text record and a bitmap to feed into it.
 */
#pragma once
// Builds document and clipboard streams byte by byte, as another program would.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/page_object.h"
#include "platform/byte_order.h"
#include "res/resource.h"

class StreamBuilder {
public:
    StreamBuilder& Raw(const void* p, std::size_t n)
    {
        auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
    // Takes the closing NUL as the ninth byte, so the literal must have at least eight characters.
    StreamBuilder& Sig(const char* sig) { return Raw(sig, 9); }
    StreamBuilder& Word(std::uint16_t w)
    {
        std::uint8_t b[2];
        le::put16(b, w);
        return Raw(b, 2);
    }
    StreamBuilder& Dword(std::uint32_t d)
    {
        std::uint8_t b[4];
        le::put32(b, d);
        return Raw(b, 4);
    }
    StreamBuilder& Str(const std::string& s) { return Dword(std::uint32_t(s.size())).Raw(s.data(), s.size()); }
    // The full version 3 image is built first and its leading bytes appended, so length must not
    // exceed RECORD_SIZE_V3.
    StreamBuilder& Record(const OBJECTRECORD& r, std::size_t length = RECORD_SIZE_V3)
    {
        BYTE image[RECORD_SIZE_V3];
        WriteRecord(r, image);
        return Raw(image, length);
    }
    std::vector<std::uint8_t> bytes;
};

inline OBJECTRECORD TextRecord(RECT r, UINT page, int z)
{
    OBJECTRECORD rec;
    rec.m_nType = OBJTYPE_TEXT;
    rec.m_rect = r;
    rec.m_nPage = page;
    rec.m_nZOrder = z;
    rec.m_logFont.lfHeight = -16;
    rec.m_logFont.lfWeight = 400;
    rec.m_logFont.lfCharSet = 128;
    rec.m_logFont.SetFaceName("\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    rec.m_crTextColor = 0x00123456;
    return rec;
}

// A 2 × 2 pixel, 8 bits per pixel DIB with a 16-entry colour table.
inline std::vector<std::uint8_t> SmallDib(std::uint32_t colorsUsed = 16)
{
    // Header, colour table and pixels: 40 + 16 * 4 + 8 = 112 bytes by default. Each row of two
    // one-byte pixels is padded to four bytes, which gives the 8.
    std::vector<std::uint8_t> dib(40 + colorsUsed * 4 + 8, 0);
    le::put32(&dib[0], 40);
    le::put32(&dib[4], 2);
    le::put32(&dib[8], 2);
    le::put16(&dib[12], 1);
    le::put16(&dib[14], 8);
    le::put32(&dib[32], colorsUsed);
    for (std::uint32_t i = 0; i < colorsUsed; ++i) {
        dib[40 + i * 4 + 0] = std::uint8_t(i);      // blue
        dib[40 + i * 4 + 2] = std::uint8_t(255 - i);  // red
    }
    return dib;
}
