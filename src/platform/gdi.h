#pragma once
// GDI drawing objects and constants: pens, brushes and fonts as the drawing code
// makes and selects them. An object without a handle (never made, deleted, or
// refused by CreatePen) is ignored when selected, as GDI ignores a null handle.

#include <QString>
#include <memory>

#include "platform/logfont.h"
#include "platform/win_types.h"

// Pen styles
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Background modes
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Mapping modes
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Device capabilities
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// ExtTextOut options
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Raster operations of the blits
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;

// Stretch modes and DIB colour usage
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr UINT DIB_RGB_COLORS = 0;

// Pitch and family
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

constexpr int GDI_ERROR = -1;

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    // Refuses styles GDI does not know. Width 0 (and a negative width) is one
    // device pixel whatever the mapping; wider pens scale with it.
    BOOL CreatePen(int style, int width, COLORREF color);
    void DeleteObject() { m_valid = false; }
    bool HasHandle() const { return m_valid; }
    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

private:
    bool m_valid = false;
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color)
    {
        m_color = color;
        m_valid = true;
        return TRUE;
    }
    void DeleteObject() { m_valid = false; }
    bool HasHandle() const { return m_valid; }
    COLORREF Color() const { return m_color; }

private:
    bool m_valid = false;
    COLORREF m_color = 0;
};

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

class FontFace;

class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Resolves the face (Windows Japanese faces to the installed IPA fonts, unknown
    // faces by pitch and family) and the size. Needs a QGuiApplication.
    BOOL CreateFontIndirect(const LOGFONT* lf);
    void DeleteObject();
    bool HasHandle() const { return bool(m_face); }
    const LOGFONT& GetLogFont() const { return m_logFont; }

    // The installed family that draws this font.
    QString FamilyName() const;
    const std::shared_ptr<FontFace>& Face() const { return m_face; }

private:
    LOGFONT m_logFont;
    std::shared_ptr<FontFace> m_face;
};
