#pragma once
// Readings (ruby) as e-texts write them in the text: 漢字《かんじ》, whose base is
// the run of kanji just before 《, and ｜基の文字《よみ》, whose base runs from ｜.
// The text keeps the notation; drawing shows the reading over its base.

#include <cstddef>
#include <string_view>
#include <vector>

struct RubyGroup {
    std::size_t begin = 0;  // the group's first byte: its ｜, or its base's first character
    std::size_t baseBegin = 0, baseEnd = 0;
    std::size_t readingBegin = 0, readingEnd = 0;  // between 《 and 》
    std::size_t end = 0;                           // just after 》
};

// The readings of a line of text (CP932, no line break in it), in order, as
// offsets into it. Marks that make no reading are shown as written and are not
// among them: 《 without its 》 on the line, a 《 inside a reading, a base or a
// reading with nothing in it, 《 after anything but kanji with no ｜ before.
std::vector<RubyGroup> FindRubyGroups(std::string_view line);

// Whether a character belongs to a run of kanji that a reading can stand over:
// ideographs, and 々〆〇ヶ, which e-texts count with them.
bool IsRubyBaseKanji(unsigned code);
