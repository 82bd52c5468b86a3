#pragma once
// Breaking the text of a text box into lines, with the font selected into a
// device context. Layout is worked out anew for every paint, so it never measures
// a line more than once: widths of a line's prefixes come from one pass over its
// character advances, which gives the same break as cutting one character at a
// time off the end and measuring again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dc.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/win_types.h"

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

// The tabbed extent of one line with the selected font.
SIZE MeasureLine(CDC* dc, const std::string& line);
// line = rest up to its first CR LF, and rest = what follows it; without a line
// break line = rest, rest stays, and the result is false.
BOOL SplitFirstLine(std::string& line, std::string& rest);

// Draws a text box: each line broken at the frame's width and placed by the
// alignment, transparent or on the background colour. Breaks and line heights
// are in logical units, the same on every device.
void DrawTextBox(CDC* dc, const std::string& text, int left, int top, int right, int bottom, const LOGFONT& lf,
                 COLORREF color, int align, BOOL transparent, COLORREF background);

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

// The length in bytes of the longest prefix of line, ended on a character
// boundary, whose tabbed width (as MeasureLine measures it) is at most maxWidth;
// *width gets that prefix's width.
std::size_t FitLineWidth(CDC* dc, std::string_view line, LONG maxWidth, LONG* width);

struct VisualLine {
    std::size_t begin = 0;  // byte offsets into the text
    std::size_t end = 0;
    LONG x = 0;  // where the line is output
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;  // as measured: 0 for an empty line
};

// The lines that a text box outputs, top to bottom: each logical line broken at
// the frame's width, placed by the alignment (0 left, 1 centre, 2 right; other
// values left), and cut at the first line that would reach the bottom. An empty
// visual line with characters left over (its first character alone is too wide)
// is the last one.
std::vector<VisualLine> LayoutTextBox(CDC* dc, std::string_view text, LONG left, LONG top, LONG right, LONG bottom,
                                      LONG lfHeight, int align);

// The widest logical line and the sum of the logical lines' heights, an empty
// line counting −lfHeight: what the frame fit measures.
struct TextBlockExtent {
    LONG width = 0;
    std::int64_t height = 0;
};
TextBlockExtent MeasureLogicalLines(CDC* dc, std::string_view text, LONG lfHeight);
