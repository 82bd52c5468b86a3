#pragma once
// A font resolved for drawing: the installed family that stands in for the face a
// document names, the raw fonts that draw its glyphs, and integer metrics and
// advances in logical units. Measuring and drawing both use these integers, so a
// text measures the same on the screen and on paper, whatever the device.
//
// Faces are shared by every CFont made from an equal LOGFONT: a text box creates
// its font on every paint, and the glyph look-ups are not repeated.

#include <QRawFont>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/gdi.h"
#include "platform/logfont.h"
#include "platform/vertical_forms.h"

// Bold and italic that a font has no face of its own for, made from its regular
// glyphs alike on every device: the font engine's own bold thickens thin strokes
// too (a bold Mincho looks Gothic) and PDF files get another bold and slant.
struct SyntheticStyle {
    bool bold = false;
    bool italic = false;
};

// How far synthetic italic leans: as the font engine leans glyphs on images.
constexpr double kSyntheticSlant = 0x366A / 65536.0;

struct GlyphInfo {
    quint32 glyph = 0;
    LONG advance = 0;  // along the line: down the column for a glyph set upright
    std::uint8_t slot = 0;  // 0: the font itself; 1: the fallback for characters it lacks
    bool resolved = false;
    // Vertical text sets double-byte characters upright, in their vertical
    // forms, and turns single-byte ones on their side, as Windows draws an "@"
    // font. An upright glyph is centred across its column by its own width, its
    // baseline `drop` below the top of its place.
    bool upright = false;
    LONG across = 0;
    LONG drop = 0;
};

class FontFace {
public:
    // Null only when not even a fallback font can be loaded.
    static std::shared_ptr<FontFace> Get(const LOGFONT& lf);

    const QString& Family() const { return m_family; }
    // Set in columns: made from a vertical font (IsVerticalFont).
    bool Vertical() const { return m_vertical; }
    int PixelSize() const { return m_pixelSize; }
    const TEXTMETRIC& Metrics() const { return m_metrics; }
    bool Antialiased() const { return m_antialias; }
    LONG UnderlinePosition() const { return m_underlinePos; }  // below the baseline
    LONG StrikeOutPosition() const { return m_strikeOutPos; }  // above the baseline
    LONG LineThickness() const { return m_lineThickness; }

    // code: a single byte, or lead << 8 | trail for a double-byte character.
    const GlyphInfo& Glyph(unsigned code);
    // The raw font of a slot draws regular glyphs where its bold is synthetic, and
    // the font engine leans them where its italic is; the upright font is the same
    // without that lean. Advances are those of the regular upright glyphs.
    const QRawFont& RawFont(int slot);
    const QRawFont& UprightFont(int slot);
    const SyntheticStyle& Synthetic(int slot);
    // How far synthetic bold widens every stroke sideways, in logical units: one
    // pixel at the usual 16.
    double EmboldenWidth() const { return m_pixelSize / 16.0; }

    FontFace(const QString& family, int pixelSize, const LOGFONT& lf);

private:
    void LoadMetrics(const LOGFONT& lf);
    // A raw font of a family for this face's size, weight and slant, with what the
    // family lacks of them in `synthetic`: regular weight for synthetic bold, and
    // for synthetic italic upright only if `upright`.
    QRawFont LoadRaw(const QString& family, int stretch, SyntheticStyle* synthetic, bool upright = false) const;
    // Where a double-byte character goes in a column.
    void SetUpright(GlyphInfo& g, char32_t ch);

    QString m_family;
    int m_pixelSize = 16;
    int m_weight = 400;
    bool m_italic = false;
    bool m_antialias = false;
    int m_stretch = 100;
    TEXTMETRIC m_metrics;
    LONG m_underlinePos = 2;
    LONG m_strikeOutPos = 5;
    LONG m_lineThickness = 1;
    QRawFont m_raw;
    QRawFont m_fallback;
    bool m_fallbackLoaded = false;
    std::array<QString, 2> m_slotFamilies;  // the families the raw fonts come from
    std::array<std::optional<QRawFont>, 2> m_upright;
    std::array<SyntheticStyle, 2> m_synthetic;
    bool m_roman = false;
    bool m_vertical = false;
    std::array<std::unique_ptr<CVerticalForms>, 2> m_forms;  // per slot, made when first asked
    std::array<std::unique_ptr<std::array<GlyphInfo, 256>>, 256> m_pages;
};

// The installed family that draws a face named in a document. Windows Japanese
// faces map to the IPA fonts; a face that is neither mapped nor installed falls
// back by its pitch and family byte (roman: Mincho, else Gothic; variable pitch:
// the proportional one).
QString ResolveFontFamily(const QString& face, BYTE pitchAndFamily);

// The Windows Japanese faces that documents name, spelt as they name them
// ("ＭＳ 明朝"), each with a pitch and family byte that falls back to its design.
struct WindowsFace {
    QString face;
    BYTE pitchAndFamily;
};
std::vector<WindowsFace> WindowsJapaneseFaces();

// Registers the Windows face names with QFont, so that QFont("ＭＳ 明朝") draws in
// a Mincho face anywhere in the program. Done once; needs a QGuiApplication.
void InstallFontSubstitutions();

// The Unicode character of one CP932 character (single byte, or lead << 8 | trail);
// U+FFFD for bytes that CP932 does not define.
char16_t Cp932CodeToUnicode(unsigned code);

// Length in bytes of the character that starts at i: two for a lead byte that has
// a byte after it, else one.
inline std::size_t Cp932CharLength(std::string_view s, std::size_t i)
{
    return (i + 1 < s.size() && IsCp932LeadByte(static_cast<unsigned char>(s[i]))) ? 2 : 1;
}
