#pragma once
// The three user fonts (the default font 0, fonts 1 and 2): a LOGFONT, a text
// colour and a style name each, as the profile keeps them.

#include <string>

#include "platform/logfont.h"

constexpr int USER_FONT_COUNT = 3;
constexpr int FONT_STYLE_SIZE = 64;

class CUserFonts {
public:
    CUserFonts();

    void Load(int n);
    void Save(int n) const;

    const LOGFONT& Font(int n) const { return m_fonts[n]; }
    COLORREF Color(int n) const { return m_crFontColors[n]; }
    const char* Style(int n) const { return m_szFontStyles[n]; }
    void Set(int n, const LOGFONT& lf, const char* style, COLORREF color);

private:
    void SetStyle(int n, const std::string& style);

    LOGFONT m_fonts[USER_FONT_COUNT];
    COLORREF m_crFontColors[USER_FONT_COUNT] = {};
    char m_szFontStyles[USER_FONT_COUNT][FONT_STYLE_SIZE] = {};
};
