/*
 * Keeps the numbered user fonts and moves them to and from the profile. A table pairs each numeric
 * key with its LOGFONT field and default, and both Load and Save walk it, so the two cannot drift
 * apart. Face name, colour and style name are not in the table and are handled by hand in both.
 * Load and Set store the style through SetStyle, which keeps it terminated.
 */
#include "document/user_fonts.h"

#include <cstring>
#include <type_traits>
#include <variant>

#include "platform/cp932.h"
#include "platform/profile.h"

namespace {

using profile::kSettings;

// The numeric keys, "Height0" ... "PitchAndFamily2", with their defaults: one
// table for loading and saving.
struct FontKey {
    const char* name;
    // LOGFONT mixes LONG and BYTE fields, so the pointer to member comes in two types; std::visit
    // picks the right one.
    std::variant<LONG LOGFONT::*, BYTE LOGFONT::*> field;
    int defaultValue;
};
constexpr FontKey kFontKeys[] = {
    {"Height", &LOGFONT::lfHeight, -16},
    {"Width", &LOGFONT::lfWidth, 0},
    {"Escapement", &LOGFONT::lfEscapement, 0},
    {"Orientation", &LOGFONT::lfOrientation, 0},
    {"Weight", &LOGFONT::lfWeight, FW_NORMAL},
    {"Italic", &LOGFONT::lfItalic, 0},
    {"Underline", &LOGFONT::lfUnderline, 0},
    {"StrikeOut", &LOGFONT::lfStrikeOut, 0},
    {"CharSet", &LOGFONT::lfCharSet, SHIFTJIS_CHARSET},
    {"OutPrecision", &LOGFONT::lfOutPrecision, 3},
    {"ClipPrecision", &LOGFONT::lfClipPrecision, 2},
    {"Quality", &LOGFONT::lfQuality, 1},
    {"PitchAndFamily", &LOGFONT::lfPitchAndFamily, 17},
};
constexpr const char* kFaceName = "FaceName";
constexpr const char* kFontColor = "FontColor";
constexpr const char* kStyle = "Style";

QString Key(const char* name, int n) { return QString::fromLatin1(name) + QString::number(n); }

}  // namespace

CUserFonts::CUserFonts()
{
    // Only the styles are set here; the keys in the profile are not read until Load is called for
    // a slot.
    for (int n = 0; n < USER_FONT_COUNT; ++n)
        std::strcpy(m_szFontStyles[n], "Regular");
}

void CUserFonts::Load(int n)
{
    LOGFONT& lf = m_fonts[n];
    for (const FontKey& k : kFontKeys) {
        const int v = GetProfileInt(kSettings, Key(k.name, n), k.defaultValue);
        // The cast goes to the field's own type, so a BYTE field keeps only the low eight bits: a
        // stored 256 would become 0.
        std::visit([&](auto member) { lf.*member = std::remove_reference_t<decltype(lf.*member)>(v); }, k.field);
    }
    lf.SetFaceName(UnicodeToCp932Lossy(GetProfileString(kSettings, Key(kFaceName, n), QStringLiteral("ＭＳ 明朝"))));
    m_crFontColors[n] = COLORREF(GetProfileInt(kSettings, Key(kFontColor, n), 0));
    SetStyle(n, UnicodeToCp932Lossy(GetProfileString(kSettings, Key(kStyle, n), QStringLiteral("Regular"))));
}

void CUserFonts::Save(int n) const
{
    const LOGFONT& lf = m_fonts[n];
    // Each field widens to int, so a BYTE such as lfCharSet is written as a number and reads back
    // unchanged.
    for (const FontKey& k : kFontKeys)
        WriteProfileInt(kSettings, Key(k.name, n), std::visit([&](auto member) { return int(lf.*member); }, k.field));
    WriteProfileString(kSettings, Key(kFaceName, n), Cp932ToUnicode(lf.FaceName()));
    WriteProfileInt(kSettings, Key(kFontColor, n), int(m_crFontColors[n]));
    WriteProfileString(kSettings, Key(kStyle, n), Cp932ToUnicode(m_szFontStyles[n]));
}

void CUserFonts::Set(int n, const LOGFONT& lf, const char* style, COLORREF color)
{
    m_fonts[n] = lf;
    m_crFontColors[n] = color;
    SetStyle(n, style ? style : "");
}

// The caller keeps n within the arrays; a style too long for the field is shortened.
void CUserFonts::SetStyle(int n, const std::string& style)
{
    // Without the clearing, "Bold" written over "Regular" would read as "Boldlar", because the
    // copy brings no terminator of its own.
    std::memset(m_szFontStyles[n], 0, FONT_STYLE_SIZE);
    std::memcpy(m_szFontStyles[n], style.data(), Cp932PrefixLength(style, FONT_STYLE_SIZE - 1));
}
