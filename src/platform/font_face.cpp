#include "platform/font_face.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "platform/cp932.h"

namespace {

constexpr const char* kMincho = "IPAMincho";
constexpr const char* kPMincho = "IPAPMincho";
constexpr const char* kGothic = "IPAGothic";
constexpr const char* kPGothic = "IPAPGothic";

// Faces that documents made on Windows name, with the IPA family of the same
// design and pitch.
struct FaceAlias {
    const char* face;  // UTF-8
    const char* family;
};
constexpr FaceAlias kAliases[] = {
    {"ＭＳ 明朝", kMincho},          {"MS Mincho", kMincho},         {"MS 明朝", kMincho},
    {"ＭＳ Ｐ明朝", kPMincho},       {"MS PMincho", kPMincho},       {"MS P明朝", kPMincho},
    {"ＭＳ ゴシック", kGothic},      {"MS Gothic", kGothic},         {"MS ゴシック", kGothic},
    {"ＭＳ Ｐゴシック", kPGothic},   {"MS PGothic", kPGothic},       {"MS Pゴシック", kPGothic},
    {"ＭＳ ＵＩ ゴシック", kPGothic}, {"MS UI Gothic", kPGothic},
};

// The largest character height drawn; beyond it glyph images grow without use.
constexpr int kMaxPixelSize = 8192;
constexpr int kMaxCachedFaces = 64;

const QHash<QString, QString>& AliasTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const FaceAlias& a : kAliases)
            t.insert(QString::fromUtf8(a.face).toCaseFolded(), QString::fromLatin1(a.family));
        return t;
    }();
    return table;
}

QString FallbackFamily(BYTE pitchAndFamily)
{
    bool roman = (pitchAndFamily & 0xF0) == FF_ROMAN;
    bool variable = (pitchAndFamily & 0x03) == VARIABLE_PITCH;
    if (roman)
        return QString::fromLatin1(variable ? kPMincho : kMincho);
    return QString::fromLatin1(variable ? kPGothic : kGothic);
}

struct CacheEntry {
    std::shared_ptr<FontFace> face;
    std::uint64_t lastUse = 0;
};

// Faces are kept per thread: pages are drawn on several threads at once, and a
// face (its raw fonts and glyph table) is only ever used by the thread that made it.
std::map<QString, CacheEntry>& FaceCache()
{
    thread_local std::map<QString, CacheEntry> cache;
    return cache;
}

std::atomic<bool> g_postRoutineAdded{false};

// Raw fonts must go before the application that owns the font database. Other
// threads' faces go when their threads end, which export does before it returns.
void ClearFaceCache()
{
    FaceCache().clear();
    g_postRoutineAdded = false;
}

int PixelSizeFor(const LOGFONT& lf)
{
    // Negative: the character height; positive: the cell height, which for the
    // faces used here is the character height too; 0: the default size.
    std::int64_t h = lf.lfHeight;
    if (h < 0)
        h = -h;
    if (h == 0)
        h = 16;
    return int(std::clamp<std::int64_t>(h, 1, kMaxPixelSize));
}

LONG RoundToLong(double v) { return LONG(std::floor(v + 0.5)); }

int BigEndian16(const QByteArray& table, int offset)
{
    if (table.size() < offset + 2)
        return 0;
    return std::int16_t((std::uint8_t(table[offset]) << 8) | std::uint8_t(table[offset + 1]));
}

QFont MakeQFont(const QString& family, int pixelSize, int weight, bool italic, int stretch, bool antialias)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    if (stretch != 100)
        f.setStretch(stretch);
    f.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

// What a family has no face of its own for, of a weight and slant asked for.
// Without a bold face the font engine would embolden from 700 on, as fontconfig
// asks it to; the same threshold keeps the look of the weights below.
SyntheticStyle SyntheticFor(const QString& family, int weight, bool italic)
{
    bool hasBold = false, hasItalic = false;
    for (const QString& style : QFontDatabase::styles(family)) {
        hasBold = hasBold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
        hasItalic = hasItalic || QFontDatabase::italic(family, style);
    }
    return SyntheticStyle{weight >= QFont::Bold && !hasBold, italic && !hasItalic};
}

}  // namespace

void InstallFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const FaceAlias& a : kAliases)
            QFont::insertSubstitution(QString::fromUtf8(a.face), QString::fromLatin1(a.family));
    });
}

std::vector<WindowsFace> WindowsJapaneseFaces()
{
    const QString fullWidth = QStringLiteral("ＭＳ");
    std::vector<WindowsFace> faces;
    for (const FaceAlias& a : kAliases) {
        const QString face = QString::fromUtf8(a.face);
        if (!face.startsWith(fullWidth))
            continue;
        const QLatin1StringView family(a.family);
        const bool mincho = family.contains(QLatin1StringView("Mincho"));
        const bool proportional = family == QLatin1StringView(kPMincho) || family == QLatin1StringView(kPGothic);
        faces.push_back({face, BYTE((mincho ? FF_ROMAN : FF_MODERN) | (proportional ? VARIABLE_PITCH : FIXED_PITCH))});
    }
    return faces;
}

QString ResolveFontFamily(const QString& face, BYTE pitchAndFamily)
{
    QString name = face.trimmed();
    // "@" names the vertical form of a face, which the face itself draws.
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    auto it = AliasTable().find(name.toCaseFolded());
    if (it != AliasTable().end())
        return *it;
    if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        return name;
    return FallbackFamily(pitchAndFamily);
}

char16_t Cp932CodeToUnicode(unsigned code)
{
    static std::vector<char16_t> table(65536, 0);
    static std::array<std::once_flag, 256> filled;
    if (code > 0xFFFF)
        return 0xFFFD;
    if (code < 0x80)
        return char16_t(code);
    const unsigned page = code >> 8;
    // Threads drawing at once fill a page of the table once, and read it after.
    std::call_once(filled[page], [page] {
        for (unsigned low = 0; low < 256; ++low) {
            unsigned c = (page << 8) | low;
            char bytes[2];
            std::size_t n = 0;
            if (page == 0) {
                bytes[n++] = char(low);
            } else {
                bytes[n++] = char(page);
                bytes[n++] = char(low);
            }
            QString u = Cp932ToUnicode(std::string_view(bytes, n));
            table[c] = u.size() == 1 ? char16_t(u[0].unicode()) : char16_t(0xFFFD);
        }
    });
    return table[code];
}

std::shared_ptr<FontFace> FontFace::Get(const LOGFONT& lf)
{
    thread_local std::map<std::pair<QString, BYTE>, QString> resolved;
    InstallFontSubstitutions();
    QString face = Cp932ToUnicode(lf.FaceName());
    auto key = std::make_pair(face, lf.lfPitchAndFamily);
    auto r = resolved.find(key);
    if (r == resolved.end())
        r = resolved.emplace(key, ResolveFontFamily(face, lf.lfPitchAndFamily)).first;
    const QString& family = r->second;

    int pixelSize = PixelSizeFor(lf);
    QString cacheKey = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                           .arg(family)
                           .arg(pixelSize)
                           .arg(lf.lfWeight)
                           .arg(lf.lfItalic ? 1 : 0)
                           .arg(lf.lfWidth)
                           .arg(lf.lfQuality)
                           .arg(IsVerticalFont(lf) ? 1 : 0);
    thread_local std::uint64_t clock = 0;
    auto& cache = FaceCache();
    auto hit = cache.find(cacheKey);
    if (hit != cache.end()) {
        hit->second.lastUse = ++clock;
        return hit->second.face;
    }
    auto face2 = std::make_shared<FontFace>(family, pixelSize, lf);
    if (!face2->m_raw.isValid())
        return nullptr;
    if (cache.size() >= std::size_t(kMaxCachedFaces)) {
        auto oldest = std::min_element(cache.begin(), cache.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        cache.erase(oldest);
    }
    cache.emplace(cacheKey, CacheEntry{face2, ++clock});
    if (QCoreApplication::instance() && !g_postRoutineAdded.exchange(true))
        qAddPostRoutine(ClearFaceCache);
    return face2;
}

FontFace::FontFace(const QString& family, int pixelSize, const LOGFONT& lf)
    : m_family(family), m_pixelSize(pixelSize)
{
    m_weight = lf.lfWeight <= 0 ? 400 : std::clamp<int>(lf.lfWeight, 1, 1000);
    m_italic = lf.lfItalic != 0;
    // Smoothing only where the font asks for it (ANTIALIASED_QUALITY and the
    // ClearType qualities); the default draft quality draws plain pixels.
    m_antialias = lf.lfQuality >= 4 && lf.lfQuality <= 6;
    m_roman = (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN || family.contains(QLatin1String("Mincho"));
    m_vertical = IsVerticalFont(lf);
    m_slotFamilies[0] = family;
    m_raw = LoadRaw(family, 100, &m_synthetic[0]);
    if (!m_raw.isValid()) {
        m_slotFamilies[0] = FallbackFamily(lf.lfPitchAndFamily);
        m_raw = LoadRaw(m_slotFamilies[0], 100, &m_synthetic[0]);
    }
    if (!m_raw.isValid())
        return;
    LoadMetrics(lf);
    if (lf.lfWidth > 0 && m_metrics.tmAveCharWidth > 0) {
        // A given average width stretches the glyphs horizontally.
        m_stretch = int(std::clamp<std::int64_t>(std::int64_t(lf.lfWidth) * 100 / m_metrics.tmAveCharWidth, 1, 4000));
        if (m_stretch != 100) {
            SyntheticStyle synthetic;
            QRawFont stretched = LoadRaw(family, m_stretch, &synthetic);
            if (stretched.isValid()) {
                m_slotFamilies[0] = family;
                m_synthetic[0] = synthetic;
                m_raw = stretched;
                m_pages = {};
                m_metrics.tmAveCharWidth = lf.lfWidth;
            }
        }
    }
}

QRawFont FontFace::LoadRaw(const QString& family, int stretch, SyntheticStyle* synthetic, bool upright) const
{
    *synthetic = SyntheticFor(family, m_weight, m_italic);
    const int weight = synthetic->bold ? int(QFont::Normal) : m_weight;
    const bool italic = m_italic && !(upright && synthetic->italic);
    return QRawFont::fromFont(MakeQFont(family, m_pixelSize, weight, italic, stretch, m_antialias));
}

void FontFace::LoadMetrics(const LOGFONT& lf)
{
    // Ascent and descent from the horizontal header, which for the IPA fonts add up
    // to the em, as they do for the Windows faces they stand in for: a 16-unit
    // character is a 16-unit line.
    QByteArray hhea = m_raw.fontTable("hhea");
    double upm = m_raw.unitsPerEm() > 0 ? m_raw.unitsPerEm() : 2048;
    double scale = m_pixelSize / upm;
    LONG ascent, descent, gap;
    if (hhea.size() >= 10 && BigEndian16(hhea, 4) > 0) {
        ascent = RoundToLong(BigEndian16(hhea, 4) * scale);
        descent = RoundToLong(-BigEndian16(hhea, 6) * scale);
        gap = RoundToLong(std::max(0, BigEndian16(hhea, 8)) * scale);
    } else {
        ascent = RoundToLong(m_raw.ascent());
        descent = RoundToLong(m_raw.descent());
        gap = RoundToLong(m_raw.leading());
    }
    TEXTMETRIC& tm = m_metrics;
    tm.tmAscent = std::max<LONG>(ascent, 1);
    tm.tmDescent = std::max<LONG>(descent, 0);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(tm.tmHeight - m_pixelSize, 0);
    tm.tmExternalLeading = gap;
    tm.tmWeight = m_weight;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    tm.tmCharSet = lf.lfCharSet;
    // The width of a half-width character: for the Japanese faces that is what
    // Windows reports as the average width, and tab stops are eight of them.
    const GlyphInfo& x = Glyph('x');
    tm.tmAveCharWidth = x.glyph != 0 && x.advance > 0 ? x.advance : std::max(1, m_pixelSize / 2);
    tm.tmMaxCharWidth = std::max<LONG>(m_pixelSize, tm.tmAveCharWidth);

    QFontMetricsF fm(MakeQFont(m_family, m_pixelSize, m_weight, m_italic, 100, m_antialias));
    m_lineThickness = std::max<LONG>(1, RoundToLong(fm.lineWidth()));
    m_underlinePos = std::clamp<LONG>(RoundToLong(fm.underlinePos()), 1, std::max<LONG>(1, tm.tmDescent));
    m_strikeOutPos = std::max<LONG>(1, RoundToLong(fm.strikeOutPos()));
}

const QRawFont& FontFace::RawFont(int slot)
{
    if (slot == 1) {
        if (!m_fallbackLoaded) {
            m_fallbackLoaded = true;
            QString family = QString::fromLatin1(m_roman ? kMincho : kGothic);
            if (family != m_family) {
                m_slotFamilies[1] = family;
                m_fallback = LoadRaw(family, m_stretch, &m_synthetic[1]);
            }
        }
        return m_fallback;
    }
    return m_raw;
}

const QRawFont& FontFace::UprightFont(int slot)
{
    const int i = slot == 1 ? 1 : 0;
    const QRawFont& raw = RawFont(i);
    if (!m_synthetic[i].italic || !raw.isValid())
        return raw;
    if (!m_upright[i]) {
        SyntheticStyle synthetic;
        m_upright[i] = LoadRaw(m_slotFamilies[i], m_stretch, &synthetic, true);
    }
    return *m_upright[i];
}

const SyntheticStyle& FontFace::Synthetic(int slot)
{
    if (slot == 1) {
        RawFont(1);
        return m_synthetic[1];
    }
    return m_synthetic[0];
}

const GlyphInfo& FontFace::Glyph(unsigned code)
{
    code &= 0xFFFF;
    auto& page = m_pages[code >> 8];
    if (!page)
        page = std::make_unique<std::array<GlyphInfo, 256>>();
    GlyphInfo& g = (*page)[code & 0xFF];
    if (g.resolved)
        return g;
    g.resolved = true;
    QChar ch(Cp932CodeToUnicode(code));
    auto lookUp = [&](const QRawFont& raw, std::uint8_t slot) {
        quint32 index = 0;
        int count = 1;
        if (!raw.isValid() || !raw.glyphIndexesForChars(&ch, 1, &index, &count) || count != 1)
            return false;
        if (index == 0 && slot != 0)
            return false;
        QPointF advance;
        raw.advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
        g.glyph = index;
        g.advance = std::max<LONG>(0, RoundToLong(advance.x()));
        g.slot = slot;
        return true;
    };
    lookUp(m_raw, 0);
    if (g.glyph == 0) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) {
            // A control character the font has no glyph for is a blank of a space's
            // width, as Windows fonts draw CR and LF.
            ch = QChar(u' ');
            lookUp(m_raw, 0);
        } else {
            // Other characters the font lacks come from the IPA face of the same design.
            lookUp(RawFont(1), 1);
        }
    }
    if (m_vertical && code > 0xFF)
        SetUpright(g, ch.unicode());
    return g;
}

void FontFace::SetUpright(GlyphInfo& g, char32_t ch)
{
    g.upright = true;
    g.across = g.advance;
    // A character no font has keeps the font's own missing-glyph box, a whole
    // cell down the column.
    g.advance = m_metrics.tmHeight;
    g.drop = m_metrics.tmAscent;
    const int slot = g.slot == 1 ? 1 : 0;
    const QRawFont& raw = RawFont(slot);
    if (!raw.isValid())
        return;
    if (!m_forms[slot])
        m_forms[slot] = std::make_unique<CVerticalForms>(raw);
    CVerticalForms::Form form;
    if (g.glyph == 0 || !m_forms[slot]->Find(ch, &form))
        return;
    g.glyph = form.glyph;
    g.advance = std::max<LONG>(0, RoundToLong(form.advance));
    g.drop = RoundToLong(form.drop);
    // A vertical form may be wider than its character: a bracket turned.
    g.across = std::max<LONG>(0, RoundToLong(form.width * m_stretch / 100.0));
}
