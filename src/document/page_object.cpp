/*
 * Converts an object's record to and from its fixed little-endian image, and copies out, exchanges
 * and compares the contents of objects. WriteRecord and ReadRecord must agree offset by offset, or
 * stored records would be misread. Comparison goes through WriteRecord as well, so a record field
 * counts there only if it is written. Strings, DIB block, palette and item live beside the record
 * and are handled one by one.
 */
#include "document/page_object.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/cp932.h"

CPageObject::SerialNumber::SerialNumber()
{
    // Numbers start at 1, so a kept serial number of 0 matches no object.
    static std::uint64_t last = 0;
    value = ++last;
}

void WriteRecord(const OBJECTRECORD& r, BYTE* out)
{
    le::put32(out + 0, DWORD(r.m_nType));
    le::put32(out + 4, DWORD(r.m_rect.left));
    le::put32(out + 8, DWORD(r.m_rect.top));
    le::put32(out + 12, DWORD(r.m_rect.right));
    le::put32(out + 16, DWORD(r.m_rect.bottom));
    le::put32(out + 20, r.m_hDib);
    le::put32(out + 24, r.m_dwDibSize);
    le::put32(out + 28, DWORD(r.m_bTransparent));
    le::put32(out + 32, DWORD(r.m_bSelected));
    le::put32(out + 36, r.m_nPage);
    le::put32(out + 40, DWORD(r.m_nZOrder));
    // The font fills bytes 44 to 103, which is why the text colour follows at 104.
    WriteLogFont(r.m_logFont, out + 44);
    le::put32(out + 104, r.m_crTextColor);
    le::put32(out + 108, DWORD(r.m_nAlign));
    le::put32(out + 112, r.m_crFillColor);
    std::memcpy(out + 116, r.m_reserved1, 12);
    le::put32(out + 128, DWORD(r.m_nLineShape));
    le::put32(out + 132, DWORD(r.m_nLineWidth));
    le::put32(out + 136, DWORD(r.m_nLineStyle));
    le::put32(out + 140, DWORD(r.m_bLineRising));
    std::memcpy(out + 144, r.m_reserved2, 4);
}

OBJECTRECORD ReadRecord(const BYTE* in, std::size_t length)
{
    // Zeros stand in for what a shorter record lacks: one of 108 bytes ends with the text colour,
    // so alignment, fill colour and line fields read as 0. Bytes past 148 are ignored.
    BYTE full[RECORD_SIZE_V3] = {};
    std::memcpy(full, in, std::min(length, RECORD_SIZE_V3));
    const BYTE* p = full;
    OBJECTRECORD r;
    r.m_nType = le::i32(p + 0);
    r.m_rect = RECT{le::i32(p + 4), le::i32(p + 8), le::i32(p + 12), le::i32(p + 16)};
    r.m_hDib = le::u32(p + 20);
    r.m_dwDibSize = le::u32(p + 24);
    r.m_bTransparent = le::i32(p + 28);
    r.m_bSelected = le::i32(p + 32);
    r.m_nPage = le::u32(p + 36);
    r.m_nZOrder = le::i32(p + 40);
    r.m_logFont = ReadLogFont(p + 44);
    r.m_crTextColor = le::u32(p + 104);
    r.m_nAlign = le::i32(p + 108);
    r.m_crFillColor = le::u32(p + 112);
    std::memcpy(r.m_reserved1, p + 116, 12);
    r.m_nLineShape = le::i32(p + 128);
    r.m_nLineWidth = le::i32(p + 132);
    r.m_nLineStyle = le::i32(p + 136);
    r.m_bLineRising = le::i32(p + 140);
    std::memcpy(r.m_reserved2, p + 144, 4);
    return r;
}

void CPageObject::GetFont(LOGFONT* lf, char* styleName, COLORREF* color) const
{
    if (lf)
        *lf = m_rec.m_logFont;
    if (styleName) {
        // The limit of 63 leaves room for the terminator in the caller's 64 bytes.
        std::size_t n = Cp932PrefixLength(m_strStyleName, 63);
        std::memcpy(styleName, m_strStyleName.data(), n);
        styleName[n] = '\0';
    }
    if (color)
        *color = m_rec.m_crTextColor;
}

// A member added to the class has to be swapped here too, or it would stay behind when an edit
// step exchanges two states.
void CPageObject::SwapContent(CPageObject& other)
{
    std::swap(m_rec, other.m_rec);
    std::swap(m_strText, other.m_strText);
    std::swap(m_strStyleName, other.m_strStyleName);
    std::swap(m_pPalette, other.m_pPalette);
    std::swap(m_pItem, other.m_pItem);
    std::swap(m_dib, other.m_dib);
}

bool CPageObject::SameContent(const CPageObject& other, bool ignoreSelection) const
{
    BYTE a[RECORD_SIZE_V3], b[RECORD_SIZE_V3];
    WriteRecord(m_rec, a);
    // A copy, so that the flag can be made equal to this object's without touching the other
    // object. The palette takes no part in the comparison.
    OBJECTRECORD theirs = other.m_rec;
    if (ignoreSelection)
        theirs.m_bSelected = m_rec.m_bSelected;
    WriteRecord(theirs, b);
    return std::memcmp(a, b, sizeof a) == 0 && m_strText == other.m_strText &&
           m_strStyleName == other.m_strStyleName && m_pItem == other.m_pItem && m_dib == other.m_dib;
}
