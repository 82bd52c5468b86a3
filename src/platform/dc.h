#pragma once
// A device context as the drawing code knows it from GDI: selected pen, brush and
// font, text and background colours, background mode, a mapping from logical to
// device units, and GDI's pixel rules (right and bottom edges are outside a
// rectangle, a line leaves out its last point). Coordinates are logical units.
// Text is CP932 bytes.

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "platform/geometry.h"
#include "platform/palette.h"
#include "platform/win_types.h"

class CDC {
public:
    virtual ~CDC() = default;

    // Selecting returns what was selected before: the context's own stock object
    // at first, never null. Selecting an object without a handle changes nothing
    // and returns null.
    virtual CPen* SelectObject(CPen* pen) = 0;
    virtual CBrush* SelectObject(CBrush* brush) = 0;
    virtual CFont* SelectObject(CFont* font) = 0;
    // Colours here are true colour; palettes are only remembered.
    virtual const CPalette* SelectPalette(const CPalette* palette, BOOL forceBackground) = 0;
    virtual UINT RealizePalette() = 0;

    virtual COLORREF SetTextColor(COLORREF color) = 0;
    virtual COLORREF GetTextColor() const = 0;
    virtual COLORREF SetBkColor(COLORREF color) = 0;
    virtual COLORREF GetBkColor() const = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual int GetBkMode() const = 0;
    virtual int SetStretchBltMode(int mode) = 0;

    // Mapping: MM_TEXT (one logical unit per device pixel) or MM_ANISOTROPIC with
    // window and viewport extents and origins.
    virtual int SetMapMode(int mode) = 0;
    virtual int GetMapMode() const = 0;
    virtual SIZE SetWindowExt(int cx, int cy) = 0;
    virtual SIZE SetViewportExt(int cx, int cy) = 0;
    virtual POINT SetWindowOrg(int x, int y) = 0;
    virtual POINT SetViewportOrg(int x, int y) = 0;
    virtual void LPtoDP(POINT* points, int count) const = 0;
    virtual void DPtoLP(POINT* points, int count) const = 0;

    // The smallest logical rectangle around the area that can be drawn.
    virtual int GetClipBox(RECT* rect) const = 0;
    virtual int GetDeviceCaps(int index) const = 0;
    // True for printers and PDF files.
    virtual bool IsPrinting() const = 0;
    // Whether blits combine with what is already drawn (raster operations other
    // than SRCCOPY); printers and PDF files only copy.
    virtual bool HasRasterOps() const = 0;

    virtual POINT MoveTo(int x, int y) = 0;
    virtual BOOL LineTo(int x, int y) = 0;
    virtual BOOL Polyline(const POINT* points, int count) = 0;
    virtual BOOL Rectangle(int left, int top, int right, int bottom) = 0;
    virtual BOOL Ellipse(int left, int top, int right, int bottom) = 0;
    // Counter-clockwise from the radial through (x1, y1) to the one through (x2, y2);
    // equal points make the whole ellipse.
    virtual BOOL Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    virtual BOOL Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) = 0;
    // A rectangle given in reverse order (right < left or bottom < top) fills the
    // same pixels as its normalised form.
    virtual void FillRect(const RECT& rect, CBrush* brush) = 0;

    // Text with its cell's top-left corner at (x, y). A vertical font
    // (IsVerticalFont) sets it down a column whose top-right corner is (x, y), as
    // GDI sets a font at an escapement of 270 degrees; advances are then down the
    // column and the cell's height is the column's width. dx, when given, holds
    // each character's advance in place of the font's (GDI's lpDx).
    virtual BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text,
                            std::span<const LONG> dx) = 0;
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text)
    {
        return ExtTextOut(x, y, options, rect, text, {});
    }
    // Tabs expand to stops every eight average character widths from the start of
    // the text. An empty text measures (0, 0).
    virtual SIZE GetTabbedTextExtent(std::string_view text) const = 0;
    virtual SIZE GetTextExtent(std::string_view text) const = 0;
    virtual BOOL GetTextMetrics(TEXTMETRIC* tm) const = 0;
    // The advance of each character of a text (one entry per character, a
    // double-byte character being one), with the selected font; tabs as the
    // font draws them.
    virtual void GetCharAdvances(std::string_view text, std::vector<LONG>* advances) const = 0;

    // Stretches a packed DIB (header, colour table and bits in one block) into the
    // destination. Source coordinates count from the DIB's lower-left corner, as in
    // GDI. Returns the number of scan lines drawn, 0 when nothing can be drawn.
    virtual int StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                              std::span<const std::uint8_t> packedDib, UINT usage, DWORD rop) = 0;
    // The same for an image already decoded; the source rectangle counts from the
    // image's top-left corner.
    virtual BOOL StretchImage(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source,
                              DWORD rop) = 0;
    // An image laid over what is there, each pixel as opaque as its alpha says
    // (GDI's AlphaBlend with per-pixel alpha); the source rectangle counts from
    // the image's top-left corner.
    virtual BOOL AlphaBlend(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source) = 0;
    // A copy of an image that shows only inside the rectangles given (logical
    // units; together, overlapping or not).
    virtual BOOL StretchImageWithin(int xDest, int yDest, int wDest, int hDest, const QImage& image,
                                    const QRect& source, std::span<const RECT> within) = 0;
};

// Selects a pen, brush or font for the guard's lifetime and then selects back
// what was there, so the context never keeps a pointer to a dead object.
template <typename T>
class CSelectGuard {
public:
    CSelectGuard(CDC* dc, T* object) : m_dc(dc), m_old(dc->SelectObject(object)) {}
    ~CSelectGuard()
    {
        if (m_old)
            m_dc->SelectObject(m_old);
    }
    CSelectGuard(const CSelectGuard&) = delete;
    CSelectGuard& operator=(const CSelectGuard&) = delete;

private:
    CDC* m_dc;
    T* m_old;
};
