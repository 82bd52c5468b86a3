#pragma once
// Breaking the text of a text box into lines, with the font selected into a
// device context. Layout is worked out anew for every paint, so it never measures
// a line more than once: widths of a line's prefixes come from one pass over its
// character advances, which gives the same break as cutting one character at a
// time off the end and measuring again.
//
// A vertical font (IsVerticalFont) sets the lines as columns, right to left,
// each read top to bottom; "along" a line is then down its column and "across"
// is its width. Two options change how Japanese text is set: the line-breaking
// rules (line_break_rules.h) and readings (ruby_notation.h). Without them a text
// is laid out exactly as it always was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dc.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/win_types.h"
#include "text/text_rules.h"

// A font made from a LOGFONT, selected into a context for the guard's lifetime.
class CFontGuard {
public:
    CFontGuard(CDC* dc, const LOGFONT& lf) : m_font(lf), m_guard(dc, &m_font) {}

private:
    struct MadeFont : CFont {
        explicit MadeFont(const LOGFONT& lf) { CreateFontIndirect(&lf); }
    } m_font;
    CSelectGuard<CFont> m_guard;
};

// The font readings are set in: half the text's character height (rounded up),
// half its width, without underline or strike-out.
LOGFONT RubyFont(const LOGFONT& lf);

// The tabbed extent of one line with the selected font.
SIZE MeasureLine(CDC* dc, const std::string& line);
// line = rest up to its first CR LF, and rest = what follows it; without a line
// break line = rest, rest stays, and the result is false.
BOOL SplitFirstLine(std::string& line, std::string& rest);

// Draws a text box: each line broken at the frame's width (its height for
// vertical text) and placed by the alignment, transparent or on the background
// colour. Breaks and line heights are in logical units, the same on every device.
void DrawTextBox(CDC* dc, const std::string& text, int left, int top, int right, int bottom, const LOGFONT& lf,
                 COLORREF color, int align, BOOL transparent, COLORREF background, const TextRules& rules = {});

// The logical lines of a text: the parts between CR LF pairs. A text with n line
// breaks has n + 1 of them, the last possibly empty.
class LogicalLineReader {
public:
    explicit LogicalLineReader(std::string_view text) : m_rest(text) {}
    // The next line, or false once the last one was read.
    bool Next(std::string_view* line);

private:
    std::string_view m_rest;
    bool m_done = false;
};

// A piece of a line that is output by itself: a reading, the base under it, or
// the text between readings.
struct TextRun {
    std::size_t begin = 0;  // byte offsets into the text
    std::size_t end = 0;
    LONG x = 0;  // output point, as for the line
    LONG y = 0;
    bool reading = false;   // in the reading's font (RubyFont)
    std::vector<LONG> dx;   // each character's advance when a base is spread; empty: the font's
};

struct VisualLine {
    std::size_t begin = 0;  // byte offsets into the text (notation included)
    std::size_t end = 0;
    // Where the line is output: its cell's top-left corner, or in vertical text
    // the top-right corner of its column.
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;   // along the line, a hanging mark included
    LONG height = 0;  // across it as measured, readings included: 0 for an empty line
    LONG hang = 0;    // how far a hanging mark reaches past the frame's end
    // A line with readings is output run by run; any other line as one run of
    // its bytes at (x, y).
    std::vector<TextRun> runs;
};

// The lines that a text box outputs, in reading order: each logical line broken
// at the frame's width (its height when vertical), placed by the alignment (0
// left, 1 centre, 2 right, or top, middle, bottom in a column; other values
// left), and cut at the first line that would reach the frame's bottom (its left
// side when vertical). An empty visual line with characters left over (its first
// character alone is too wide) is the last one. The text's font is selected.
std::vector<VisualLine> LayoutTextBox(CDC* dc, std::string_view text, LONG left, LONG top, LONG right, LONG bottom,
                                      const LOGFONT& lf, int align, const TextRules& rules = {});

// What the i-th of a text box's lines backs when the box is opaque: the frame
// from the line's top down to the next line (the last to the bottom), or in
// vertical text from its column's right to the next column (the last to the
// frame's left), with a hanging mark's place past the frame.
RECT OpaqueLineBox(const std::vector<VisualLine>& lines, std::size_t i, LONG left, LONG top, LONG right, LONG bottom,
                   bool vertical);

// The longest logical line and the sum of the logical lines' heights (across
// them, readings included), an empty line counting −lfHeight: what the frame
// fit measures. For vertical text the length is down the columns and the sum
// across them. The text's font is selected.
struct TextBlockExtent {
    LONG width = 0;
    std::int64_t height = 0;
};
TextBlockExtent MeasureLogicalLines(CDC* dc, std::string_view text, const LOGFONT& lf, const TextRules& rules = {});

// Bytes of a logical line as a frame estimate counts them, with readings shown:
// a reading and its base count as the wider of the base and half the reading,
// their marks not at all. *withReading tells whether the line has one.
std::size_t EstimatedLineBytes(std::string_view line, const TextRules& rules, bool* withReading);
