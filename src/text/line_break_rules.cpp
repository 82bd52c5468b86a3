/*
 * Sorts a CP932 character into one of four line-breaking classes. ClassifyForLineBreak converts
 * the code to UTF-16 and looks it up in three tables by binary search, the first table that holds
 * it deciding the class. The tables must therefore stay in ascending order, which is checked at
 * compile time.
 */
#include "text/line_break_rules.h"

#include <algorithm>
#include <iterator>

#include "platform/font_face.h"

namespace {

// Sorted, for a binary search.
constexpr char16_t kNoStart[] = {
    u'!', u')', u',', u'.', u':', u';', u'?', u']', u'}',
    u'\u00BB',                                                              // »
    u'\u2010', u'\u2013', u'\u2019', u'\u201D', u'\u203C', u'\u2047', u'\u2048', u'\u2049',
    u'\u3001', u'\u3002', u'\u3005', u'\u3009', u'\u300B', u'\u300D', u'\u300F', u'\u3011',  // 、。々〉》」』】
    u'\u3015', u'\u3017', u'\u3019', u'\u301C', u'\u301E', u'\u301F', u'\u303B',            // 〕〗〙〜〞〟〻
    u'\u3041', u'\u3043', u'\u3045', u'\u3047', u'\u3049', u'\u3063', u'\u3083', u'\u3085',  // ぁぃぅぇぉっゃゅ
    u'\u3087', u'\u308E', u'\u3095', u'\u3096', u'\u309B', u'\u309C', u'\u309D', u'\u309E',  // ょゎゕゖ゛゜ゝゞ
    u'\u30A0', u'\u30A1', u'\u30A3', u'\u30A5', u'\u30A7', u'\u30A9', u'\u30C3', u'\u30E3',  // ゠ァィゥェォッャ
    u'\u30E5', u'\u30E7', u'\u30EE', u'\u30F5', u'\u30F6', u'\u30FB', u'\u30FC', u'\u30FD',  // ュョヮヵヶ・ーヽ
    u'\u30FE',                                                                              // ヾ
    u'\uFF01', u'\uFF09', u'\uFF0C', u'\uFF0E', u'\uFF1A', u'\uFF1B', u'\uFF1F', u'\uFF3D',  // ！），．：；？］
    u'\uFF5D', u'\uFF5E', u'\uFF60', u'\uFF61', u'\uFF63', u'\uFF64', u'\uFF65', u'\uFF67',  // ｝～｠｡｣､･ｧ
    u'\uFF68', u'\uFF69', u'\uFF6A', u'\uFF6B', u'\uFF6C', u'\uFF6D', u'\uFF6E', u'\uFF6F',  // ｨｩｪｫｬｭｮｯ
    u'\uFF70', u'\uFF9E', u'\uFF9F',                                                        // ｰﾞﾟ
};

constexpr char16_t kNoEnd[] = {
    u'(', u'[', u'{',
    u'\u00AB',                                                                              // «
    u'\u2018', u'\u201C', u'\u3008', u'\u300A', u'\u300C', u'\u300E', u'\u3010', u'\u3014',  // ‘“〈《「『【〔
    u'\u3016', u'\u3018', u'\u301D', u'\uFF08', u'\uFF3B', u'\uFF5B', u'\uFF5F', u'\uFF62',  // 〖〘〝（［｛｟｢
};

// These four stand in kNoStart as well, so this table has to be searched first.
constexpr char16_t kHanging[] = {u'\u3001', u'\u3002', u'\uFF0C', u'\uFF0E'};  // 、。，．

template <std::size_t N>
constexpr bool Sorted(const char16_t (&table)[N])
{
    // Equal neighbours fail too, so a character entered twice is caught along with one out of
    // order.
    for (std::size_t i = 1; i < N; ++i)
        if (table[i - 1] >= table[i])
            return false;
    return true;
}
// binary_search on an unsorted table would silently miss characters; this makes a misplaced entry
// a build error.
static_assert(Sorted(kNoStart) && Sorted(kNoEnd) && Sorted(kHanging));

template <std::size_t N>
bool In(const char16_t (&table)[N], char16_t c)
{
    return std::binary_search(std::begin(table), std::end(table), c);
}

// Small kana of the Ainu extension.
bool SmallKanaExtension(char16_t c) { return c >= u'\u31F0' && c <= u'\u31FF'; }

}  // namespace

LineBreakClass ClassifyForLineBreak(unsigned code)
{
    // For example 0x8141 becomes U+3001, found in kHanging, and 0x8175 becomes U+300C, found in
    // kNoEnd.
    const char16_t c = Cp932CodeToUnicode(code);
    if (In(kHanging, c))
        return LineBreakClass::hanging;
    // The small kana extension is one unbroken range, so a comparison does the work of sixteen
    // table entries.
    if (In(kNoStart, c) || SmallKanaExtension(c))
        return LineBreakClass::noStart;
    if (In(kNoEnd, c))
        return LineBreakClass::noEnd;
    // Whatever no table lists may stand at either end of a line.
    return LineBreakClass::free;
}
