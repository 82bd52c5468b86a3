/*
 * Moves the canvas's numbered user fonts between its member arrays and the profile. A slot n is
 * one entry in three parallel arrays, the LOGFONT, the colour and the style name, and loading,
 * saving and setting handle all three together. Strings are CP932 in memory and Unicode in the
 * profile, so each load and save converts them. Slot 0 doubles as the default text style.
 */
#include <cstring>

#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace {
constexpr const char* kSettings = "Settings";

// The slot number is part of the key, so all slots share one section: Key("Height", 2) gives
// "Height2".
QString Key(const char* name, int n) { return QString::fromLatin1(name) + QString::number(n); }
}  // namespace

// Fills the whole slot, taking the given default where a key is absent, so nothing of its former
// contents survives. The caller keeps n within the arrays.
void CPageCanvas::LoadUserFont(int n)
{
    LOGFONT& lf = m_fonts[n];
    lf.lfHeight = GetProfileInt(kSettings, Key("Height", n), -16);
    lf.lfWidth = GetProfileInt(kSettings, Key("Width", n), 0);
    lf.lfEscapement = GetProfileInt(kSettings, Key("Escapement", n), 0);
    lf.lfOrientation = GetProfileInt(kSettings, Key("Orientation", n), 0);
    lf.lfWeight = GetProfileInt(kSettings, Key("Weight", n), FW_NORMAL);
    lf.lfItalic = BYTE(GetProfileInt(kSettings, Key("Italic", n), 0));
    lf.lfUnderline = BYTE(GetProfileInt(kSettings, Key("Underline", n), 0));
    lf.lfStrikeOut = BYTE(GetProfileInt(kSettings, Key("StrikeOut", n), 0));
    lf.lfCharSet = BYTE(GetProfileInt(kSettings, Key("CharSet", n), SHIFTJIS_CHARSET));
    lf.lfOutPrecision = BYTE(GetProfileInt(kSettings, Key("OutPrecision", n), 3));
    lf.lfClipPrecision = BYTE(GetProfileInt(kSettings, Key("ClipPrecision", n), 2));
    lf.lfQuality = BYTE(GetProfileInt(kSettings, Key("Quality", n), 1));
    lf.lfPitchAndFamily = BYTE(GetProfileInt(kSettings, Key("PitchAndFamily", n), 17));
    lf.SetFaceName(UnicodeToCp932Lossy(GetProfileString(kSettings, Key("FaceName", n), QStringLiteral("ＭＳ 明朝"))));
    m_crFontColors[n] = COLORREF(GetProfileInt(kSettings, Key("FontColor", n), 0));
    std::string style = UnicodeToCp932Lossy(GetProfileString(kSettings, Key("Style", n), QStringLiteral("Regular")));
    // Clearing first and copying at most FONT_STYLE_SIZE - 1 bytes leaves a terminating zero,
    // which SaveUserFont needs when it reads the array as a C string.
    std::memset(m_szFontStyles[n], 0, FONT_STYLE_SIZE);
    std::memcpy(m_szFontStyles[n], style.data(), Cp932PrefixLength(style, FONT_STYLE_SIZE - 1));
}

// Writes the same keys LoadUserFont reads; a key changed in one must change in the other, or the
// value falls back to its default at the next load.
void CPageCanvas::SaveUserFont(int n)
{
    const LOGFONT& lf = m_fonts[n];
    WriteProfileInt(kSettings, Key("Height", n), lf.lfHeight);
    WriteProfileInt(kSettings, Key("Width", n), lf.lfWidth);
    WriteProfileInt(kSettings, Key("Escapement", n), lf.lfEscapement);
    WriteProfileInt(kSettings, Key("Orientation", n), lf.lfOrientation);
    WriteProfileInt(kSettings, Key("Weight", n), lf.lfWeight);
    WriteProfileInt(kSettings, Key("Italic", n), lf.lfItalic);
    WriteProfileInt(kSettings, Key("Underline", n), lf.lfUnderline);
    WriteProfileInt(kSettings, Key("StrikeOut", n), lf.lfStrikeOut);
    WriteProfileInt(kSettings, Key("CharSet", n), lf.lfCharSet);
    WriteProfileInt(kSettings, Key("OutPrecision", n), lf.lfOutPrecision);
    WriteProfileInt(kSettings, Key("ClipPrecision", n), lf.lfClipPrecision);
    WriteProfileInt(kSettings, Key("Quality", n), lf.lfQuality);
    WriteProfileInt(kSettings, Key("PitchAndFamily", n), lf.lfPitchAndFamily);
    WriteProfileString(kSettings, Key("FaceName", n), Cp932ToUnicode(lf.FaceName()));
    // Stored as a plain decimal-range integer: blue, 0x00FF0000, goes out as 16711680 and is cast
    // back on loading.
    WriteProfileInt(kSettings, Key("FontColor", n), int(m_crFontColors[n]));
    WriteProfileString(kSettings, Key("Style", n), Cp932ToUnicode(m_szFontStyles[n]));
}

void CPageCanvas::SetUserFont(int n, const LOGFONT& lf, const char* style, COLORREF color)
{
    m_fonts[n] = lf;
    m_crFontColors[n] = color;
    // A null style counts as an empty one, since a std::string cannot be built from a null
    // pointer.
    std::string s = style ? style : "";
    std::memset(m_szFontStyles[n], 0, FONT_STYLE_SIZE);
    std::memcpy(m_szFontStyles[n], s.data(), Cp932PrefixLength(s, FONT_STYLE_SIZE - 1));
}

void CPageCanvas::GetDefaultTextStyle(LOGFONT* lf) const
{
    if (lf)
        *lf = m_fonts[0];
}
