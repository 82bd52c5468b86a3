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

struct GlyphInfo {
    quint32 glyph = 0;
    LONG advance = 0;
    std::uint8_t slot = 0;  // 0: the font itself; 1: the fallback for characters it lacks
    bool resolved = false;
};

class FontFace {
public:
    // Null only when not even a fallback font can be loaded.
    static std::shared_ptr<FontFace> Get(const LOGFONT& lf);

    const QString& Family() const { return m_family; }
    int PixelSize() const { return m_pixelSize; }
    const TEXTMETRIC& Metrics() const { return m_metrics; }
    bool Antialiased() const { return m_antialias; }
    LONG UnderlinePosition() const { return m_underlinePos; }  // below the baseline
    LONG StrikeOutPosition() const { return m_strikeOutPos; }  // above the baseline
    LONG LineThickness() const { return m_lineThickness; }

    // code: a single byte, or lead << 8 | trail for a double-byte character.
    const GlyphInfo& Glyph(unsigned code);
    const QRawFont& RawFont(int slot);
    // Whether the glyphs of a raw font come out regular where this face is bold: the
    // font has no bold, and the font engine emboldens only below 64 pixels. Such
    // glyphs are emboldened as they are drawn, by EmboldenWidth(): what the engine
    // adds below that size. Advances stay those of the regular glyphs either way.
    bool NeedsEmbolden(int slot);
    double EmboldenWidth() const { return m_pixelSize / 24.0; }

    FontFace(const QString& family, int pixelSize, const LOGFONT& lf);

private:
    void LoadMetrics(const LOGFONT& lf);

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
    std::array<std::optional<bool>, 2> m_embolden;
    bool m_roman = false;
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
