/*
 * Finds readings written as base《reading》 in a CP932 line and returns their byte offsets.
 * FindRubyGroups walks the line once, remembering where a base could begin, and asks FindClose for
 * the end at each 《. Both step by whole characters, because a trail byte can have the value of a
 * lead byte.
 */
#include "text/ruby_notation.h"

#include "platform/font_face.h"

namespace {

constexpr unsigned kBar = 0x8162;    // ｜
constexpr unsigned kOpen = 0x8173;   // 《
constexpr unsigned kClose = 0x8174;  // 》
constexpr std::size_t npos = std::string_view::npos;

unsigned CodeAt(std::string_view s, std::size_t i, std::size_t n)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    return n == 2 ? (unsigned(b0) << 8) | static_cast<unsigned char>(s[i + 1]) : b0;
}

// Where the 》 that closes a 《 ending at `from` is, or npos when another 《
// or the line's end comes first.
std::size_t FindClose(std::string_view line, std::size_t from)
{
    for (std::size_t i = from; i < line.size();) {
        const std::size_t n = Cp932CharLength(line, i);
        const unsigned code = CodeAt(line, i, n);
        if (code == kClose)
            return i;
        if (code == kOpen)
            return npos;
        i += n;
    }
    return npos;
}

}  // namespace

bool IsRubyBaseKanji(unsigned code)
{
    const char16_t c = Cp932CodeToUnicode(code);
    return (c >= u'\u4E00' && c <= u'\u9FFF') || (c >= u'\u3400' && c <= u'\u4DBF') ||
           (c >= u'\uF900' && c <= u'\uFAFF') || c == u'\u3005' || c == u'\u3006' || c == u'\u3007' ||
           c == u'\u30F6';
}

std::vector<RubyGroup> FindRubyGroups(std::string_view line)
{
    std::vector<RubyGroup> groups;
    // Nothing to read without a 《: most lines are walked no further.
    if (line.find("\x81\x73") == npos)
        return groups;
    // bar is the last ｜ and kanji the start of the unbroken kanji run; npos means there is none.
    std::size_t bar = npos, kanji = npos;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t n = Cp932CharLength(line, i);
        const unsigned code = CodeAt(line, i, n);
        if (code == kOpen) {
            const std::size_t close = FindClose(line, i + n);
            // A ｜ takes precedence over the kanji run, and the base begins after its two bytes.
            const std::size_t base = bar != npos ? bar + 2 : kanji;
            // Base and reading must both be non-empty. 漢字《かんじ》 has its base at 0, 《 at 4, the
            // reading from 6 to 12 and its end at 14.
            if (close != npos && close > i + n && base != npos && base < i) {
                groups.push_back(RubyGroup{bar != npos ? bar : kanji, base, i, i + n, close, close + 2});
                i = close + 2;
            } else {
                i += n;
            }
            // A mark that reads nothing ends the base before it as well.
            bar = kanji = npos;
            continue;
        }
        if (code == kBar) {
            bar = i;
            kanji = npos;
        } else if (n == 2 && IsRubyBaseKanji(code)) {
            if (kanji == npos)
                kanji = i;
        } else {
            // Ends the kanji run but leaves bar set, so a base after ｜ may hold any characters.
            kanji = npos;
        }
        i += n;
    }
    return groups;
}
