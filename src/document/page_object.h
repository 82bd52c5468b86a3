#pragma once
// One thing on a page: a text box, a bitmap, a line drawing or an embedded item.
// Its record is stored byte for byte in documents, on the clipboard and in undo.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "document/dib_block.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/palette.h"
#include "platform/win_types.h"
#include "res/resource.h"

class CKivelonCntrItem;

// The line shapes that are filled, and so have a fill colour.
constexpr bool IsFilledLineShape(int shape) { return shape == ID_LINE_RECT_FILLED || shape == ID_LINE_ELLIPSE_FILLED; }

struct OBJECTRECORD {
    LONG m_nType = 0;
    RECT m_rect;
    DWORD m_hDib = 0;  // as stored; the block itself is a companion of the object
    DWORD m_dwDibSize = 0;
    LONG m_bTransparent = 0;
    LONG m_bSelected = 0;
    UINT m_nPage = 0;
    LONG m_nZOrder = 0;
    LOGFONT m_logFont;
    COLORREF m_crTextColor = 0;  // a text's glyphs; a line drawing's line
    LONG m_nAlign = 0;
    // The first reserved word: a filled line drawing's fill colour. Readers of
    // old files find 0 there, black, as they always drew.
    COLORREF m_crFillColor = 0;
    BYTE m_reserved1[12] = {};
    LONG m_nLineShape = 0;
    LONG m_nLineWidth = 0;
    LONG m_nLineStyle = 0;
    LONG m_bLineRising = 0;
    BYTE m_reserved2[4] = {};
};

// The three record lengths of the three format versions.
constexpr std::size_t RECORD_SIZE_V1 = 108;
constexpr std::size_t RECORD_SIZE_V2 = 128;
constexpr std::size_t RECORD_SIZE_V3 = 148;

static_assert(sizeof(OBJECTRECORD) == RECORD_SIZE_V3);
static_assert(offsetof(OBJECTRECORD, m_rect) == 4);
static_assert(offsetof(OBJECTRECORD, m_hDib) == 20);
static_assert(offsetof(OBJECTRECORD, m_dwDibSize) == 24);
static_assert(offsetof(OBJECTRECORD, m_bTransparent) == 28);
static_assert(offsetof(OBJECTRECORD, m_bSelected) == 32);
static_assert(offsetof(OBJECTRECORD, m_nPage) == 36);
static_assert(offsetof(OBJECTRECORD, m_nZOrder) == 40);
static_assert(offsetof(OBJECTRECORD, m_logFont) == 44);
static_assert(offsetof(OBJECTRECORD, m_crTextColor) == RECORD_SIZE_V1 - 4);
static_assert(offsetof(OBJECTRECORD, m_nAlign) == 108);
static_assert(offsetof(OBJECTRECORD, m_crFillColor) == 112);
static_assert(offsetof(OBJECTRECORD, m_reserved1) == 116);
static_assert(offsetof(OBJECTRECORD, m_nLineShape) == RECORD_SIZE_V2);
static_assert(offsetof(OBJECTRECORD, m_nLineWidth) == 132);
static_assert(offsetof(OBJECTRECORD, m_nLineStyle) == 136);
static_assert(offsetof(OBJECTRECORD, m_bLineRising) == 140);
static_assert(offsetof(OBJECTRECORD, m_reserved2) == 144);

// Little-endian image of the record, field by field.
void WriteRecord(const OBJECTRECORD& rec, BYTE* out);  // RECORD_SIZE_V3 bytes
// Reads the first `length` bytes of an image; the fields beyond stay zero.
OBJECTRECORD ReadRecord(const BYTE* in, std::size_t length);

class CPageObject {
public:
    CPageObject() = default;
    virtual ~CPageObject() = default;

    // A copy with the same record, strings, DIB block, palette and item.
    std::unique_ptr<CPageObject> Clone() const { return std::make_unique<CPageObject>(*this); }

    void SetTypeAndRect(int type, const RECT& rect)
    {
        m_rec.m_nType = type;
        m_rec.m_rect = rect;
    }
    void GetTypeAndRect(int* type, RECT* rect) const
    {
        if (type)
            *type = m_rec.m_nType;
        if (rect)
            *rect = m_rec.m_rect;
    }
    int GetType() const { return m_rec.m_nType; }
    const RECT& GetRect() const { return m_rec.m_rect; }
    void SetRect(const RECT& r) { m_rec.m_rect = r; }

    // A null block clears the record's handle field too.
    void SetDib(HDIB block, DWORD size)
    {
        m_dib = std::move(block);
        m_rec.m_hDib = m_dib ? m_dib->Handle() : 0;
        m_rec.m_dwDibSize = size;
    }
    void GetDib(HDIB* block, DWORD* size) const
    {
        if (block)
            *block = m_dib;
        if (size)
            *size = m_rec.m_dwDibSize;
    }
    const HDIB& GetDibBlock() const { return m_dib; }

    void SetPalette(std::shared_ptr<const CPalette> palette) { m_pPalette = std::move(palette); }
    const CPalette* GetPalette() const { return m_pPalette.get(); }

    void SetText(std::string text) { m_strText = std::move(text); }
    std::string GetText() const { return m_strText; }
    const std::string& Text() const { return m_strText; }

    void SetFont(const LOGFONT* lf, const char* styleName, COLORREF color)
    {
        m_rec.m_logFont = *lf;
        m_strStyleName = styleName ? styleName : "";
        m_rec.m_crTextColor = color;
    }
    // styleName: a caller buffer of 64 bytes.
    void GetFont(LOGFONT* lf, char* styleName, COLORREF* color) const;
    const std::string& StyleName() const { return m_strStyleName; }
    void SetStyleName(std::string s) { m_strStyleName = std::move(s); }

    void SetAlign(int align) { m_rec.m_nAlign = align; }
    int GetAlign() const { return m_rec.m_nAlign; }
    void SetTransparent(BOOL b) { m_rec.m_bTransparent = b; }
    BOOL GetTransparent() const { return m_rec.m_bTransparent; }
    void SetSelected(BOOL b) { m_rec.m_bSelected = b; }
    BOOL IsSelected() const { return m_rec.m_bSelected; }
    void SetPage(UINT page) { m_rec.m_nPage = page; }
    UINT GetPage() const { return m_rec.m_nPage; }
    void SetZOrder(int z) { m_rec.m_nZOrder = z; }
    int GetZOrder() const { return m_rec.m_nZOrder; }
    void SetItem(CKivelonCntrItem* item) { m_pItem = item; }
    CKivelonCntrItem* GetItem() const { return m_pItem; }

    void SetLine(int shape, int width, int style)
    {
        m_rec.m_nLineShape = shape;
        m_rec.m_nLineWidth = width;
        m_rec.m_nLineStyle = style;
    }
    void GetLine(int* shape, int* width, int* style) const
    {
        *shape = m_rec.m_nLineShape;
        *width = m_rec.m_nLineWidth;
        *style = m_rec.m_nLineStyle;
    }
    // A line drawing's colours: the line's in the text colour's field, the
    // fill's in the first reserved word; 0 is black.
    void SetLineColors(COLORREF line, COLORREF fill)
    {
        m_rec.m_crTextColor = line;
        m_rec.m_crFillColor = fill;
    }
    COLORREF GetLineColor() const { return m_rec.m_crTextColor; }
    COLORREF GetFillColor() const { return m_rec.m_crFillColor; }
    void SetLineRising(BOOL b) { m_rec.m_bLineRising = b; }
    BOOL GetLineRising() const { return m_rec.m_bLineRising; }

    // Tells objects apart for the whole run: no two objects, copies included,
    // ever have the same number, so a kept pointer can be checked for reuse.
    std::uint64_t Serial() const { return m_serial.value; }

    // The whole record, for the serializer and undo.
    const OBJECTRECORD& Record() const { return m_rec; }
    OBJECTRECORD& Record() { return m_rec; }

    // Exchanges everything but the serial number: an edit step swaps an
    // object with its other state, so the object stays the one it was.
    void SwapContent(CPageObject& other);
    // Record, strings, DIB block and item alike; the selected flag counts
    // unless told not to.
    bool SameContent(const CPageObject& other, bool ignoreSelection = false) const;

private:
    struct SerialNumber {
        SerialNumber();
        SerialNumber(const SerialNumber&) : SerialNumber() {}
        SerialNumber& operator=(const SerialNumber&) { return *this; }
        std::uint64_t value;
    };

    OBJECTRECORD m_rec;
    std::string m_strText;
    std::string m_strStyleName;
    std::shared_ptr<const CPalette> m_pPalette;
    CKivelonCntrItem* m_pItem = nullptr;
    HDIB m_dib;
    SerialNumber m_serial;
};
