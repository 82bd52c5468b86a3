#include "text/text_layout.h"

#include <algorithm>
#include <optional>

#include "platform/dc.h"
#include "platform/font_face.h"
#include "platform/qpainter_dc.h"
#include "text/line_break_rules.h"
#include "text/ruby_notation.h"

namespace {

// Characters measured per request at first; the request doubles each time, so a
// long line is measured only as far as the frame reaches.
constexpr std::size_t kFirstChunkChars = 64;

unsigned CodeAt(std::string_view s, std::size_t i, std::size_t n)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    return n == 2 ? (unsigned(b0) << 8) | static_cast<unsigned char>(s[i + 1]) : b0;
}

// The characters of a logical line in order, with their advances in the
// selected font, measured a chunk at a time.
class CharStream {
public:
    CharStream(CDC* dc, std::string_view line) : m_dc(dc), m_line(line) {}
    bool AtEnd() const { return m_pos >= m_line.size(); }
    std::size_t Pos() const { return m_pos; }
    // The next character: its offset, length and advance.
    void Next(std::size_t* at, std::size_t* n, LONG* advance)
    {
        if (m_index >= m_advances.size())
            Measure();
        *at = m_pos;
        *n = Cp932CharLength(m_line, m_pos);
        *advance = m_index < m_advances.size() ? m_advances[m_index] : 0;
        ++m_index;
        m_pos += *n;
    }
    // Past what a reading's group takes up, which is measured as a whole.
    void SkipTo(std::size_t end)
    {
        while (m_pos < end) {
            if (m_index < m_advances.size())
                ++m_index;
            m_pos += Cp932CharLength(m_line, m_pos);
        }
    }

private:
    void Measure()
    {
        std::size_t end = m_pos;
        for (std::size_t n = 0; n < m_chunk && end < m_line.size(); ++n)
            end += Cp932CharLength(m_line, end);
        m_dc->GetCharAdvances(m_line.substr(m_pos, end - m_pos), &m_advances);
        m_index = 0;
        m_chunk *= 2;
    }

    CDC* m_dc;
    std::string_view m_line;
    std::size_t m_pos = 0;
    std::vector<LONG> m_advances;
    std::size_t m_index = 0;
    std::size_t m_chunk = kFirstChunkChars;
};

// What a reading needs for its place: its base's advances and width, and the
// reading's width in its own font.
struct GroupMetrics {
    std::vector<LONG> baseAdvances;
    std::int64_t baseWidth = 0;
    std::int64_t readingWidth = 0;
    std::int64_t Width() const { return std::max(baseWidth, readingWidth); }
};

// What lines break between: one character, or a reading with its base and marks.
struct Unit {
    std::size_t begin = 0, end = 0;  // in the logical line
    LONG advance = 0;
    bool tab = false;                // advances to the next tab stop instead
    int group = -1;                  // the reading's index
    // Where the characters are that the breaking rules look at, in the line.
    std::size_t first = 0, last = 0;
};

// The readings of a text and the font they are set in, measured once per
// logical line that has any.
class Readings {
public:
    Readings(CDC* dc, const LOGFONT& lf, const TextRules& rules) : m_dc(dc), m_lf(lf), m_on(rules.ruby) {}
    // Finds and measures the readings of a logical line; the text's font is selected.
    void Read(std::string_view line)
    {
        m_groups.clear();
        m_metrics.clear();
        if (!m_on)
            return;
        m_groups = FindRubyGroups(line);
        if (m_groups.empty())
            return;
        m_metrics.resize(m_groups.size());
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            const RubyGroup& g = m_groups[i];
            GroupMetrics& m = m_metrics[i];
            m_dc->GetCharAdvances(line.substr(g.baseBegin, g.baseEnd - g.baseBegin), &m.baseAdvances);
            for (LONG a : m.baseAdvances)
                m.baseWidth += a;
        }
        CFontGuard reading(m_dc, RubyFont(m_lf));
        if (!m_band) {
            TEXTMETRIC tm;
            m_dc->GetTextMetrics(&tm);
            m_band = tm.tmHeight;
        }
        std::vector<LONG> advances;
        for (std::size_t i = 0; i < m_groups.size(); ++i) {
            const RubyGroup& g = m_groups[i];
            m_dc->GetCharAdvances(line.substr(g.readingBegin, g.readingEnd - g.readingBegin), &advances);
            for (LONG a : advances)
                m_metrics[i].readingWidth += a;
        }
    }
    const std::vector<RubyGroup>& Groups() const { return m_groups; }
    const GroupMetrics& Metrics(int i) const { return m_metrics[std::size_t(i)]; }
    // How much a line with readings grows across: the reading font's cell.
    LONG Band() const { return m_band.value_or(0); }

private:
    CDC* m_dc;
    LOGFONT m_lf;
    bool m_on;
    std::vector<RubyGroup> m_groups;
    std::vector<GroupMetrics> m_metrics;
    std::optional<LONG> m_band;
};

// The units of a logical line, made as far as the breaking asks; the ones of
// lines already set are let go.
class UnitQueue {
public:
    UnitQueue(CDC* dc, std::string_view line, const Readings& readings)
        : m_chars(dc, line), m_line(line), m_readings(readings)
    {
    }
    // Whether there is a k-th unit from the front.
    bool Has(std::size_t k)
    {
        while (m_units.size() <= k && Make())
            ;
        return k < m_units.size();
    }
    const Unit& operator[](std::size_t k) const { return m_units[k]; }
    void DropFront(std::size_t n) { m_units.erase(m_units.begin(), m_units.begin() + std::ptrdiff_t(n)); }
    std::size_t LineEnd() const { return m_line.size(); }
    // The character of the line at `at`.
    unsigned Code(std::size_t at) const { return CodeAt(m_line, at, Cp932CharLength(m_line, at)); }

private:
    bool Make()
    {
        if (m_chars.AtEnd())
            return false;
        const std::vector<RubyGroup>& groups = m_readings.Groups();
        Unit& u = m_units.emplace_back();
        if (m_nextGroup < groups.size() && groups[m_nextGroup].begin == m_chars.Pos()) {
            const RubyGroup& g = groups[m_nextGroup];
            u.begin = g.begin;
            u.end = g.end;
            u.group = int(m_nextGroup);
            u.advance = ClampLong(m_readings.Metrics(u.group).Width());
            u.first = u.last = g.baseBegin;
            for (std::size_t i = g.baseBegin; i < g.baseEnd; i += Cp932CharLength(m_line, i))
                u.last = i;
            m_chars.SkipTo(g.end);
            ++m_nextGroup;
        } else {
            std::size_t n = 0;
            m_chars.Next(&u.begin, &n, &u.advance);
            u.end = u.begin + n;
            u.first = u.last = u.begin;
            u.tab = n == 1 && m_line[u.begin] == '\t';
        }
        return true;
    }

    CharStream m_chars;
    std::string_view m_line;
    const Readings& m_readings;
    std::size_t m_nextGroup = 0;
    std::vector<Unit> m_units;
};


// One visual line of a logical line: its units from the front of the queue.
struct LineBreak {
    std::size_t count = 0;         // units on the line
    std::int64_t body = 0;         // the width inside the frame
    std::int64_t hang = 0;         // a hanging mark past it
};

// Takes as many units as fit the width; with the rules, moves the break so that
// the next line starts with a character that may start one and this one ends
// with one that may end it: a hanging mark stays past the end, else characters
// go over to the next line, unless that would leave this one empty.
LineBreak BreakLine(UnitQueue& units, LONG maxWidth, LONG aveCharWidth, bool rules)
{
    LineBreak b;
    std::int64_t x = 0;
    if (maxWidth >= 0) {
        while (units.Has(b.count)) {
            const Unit& u = units[b.count];
            const std::int64_t next = u.tab ? NextTabStop(x, aveCharWidth) : x + u.advance;
            if (ClampLong(next) > maxWidth)
                break;
            x = next;
            ++b.count;
        }
    }
    b.body = x;
    if (!rules || b.count == 0 || !units.Has(b.count))
        return b;
    auto classOf = [&](std::size_t at) { return ClassifyForLineBreak(units.Code(at)); };
    auto startsWell = [&](std::size_t k) {
        if (!units.Has(k))
            return true;
        const LineBreakClass c = classOf(units[k].first);
        return c == LineBreakClass::free || c == LineBreakClass::noEnd;
    };
    auto breaksWell = [&](std::size_t k) {
        return startsWell(k) && classOf(units[k - 1].last) != LineBreakClass::noEnd;
    };
    if (breaksWell(b.count))
        return b;
    // A copy: looking further may make more units and move them.
    const Unit over = units[b.count];
    if (over.group < 0 && classOf(over.first) == LineBreakClass::hanging && startsWell(b.count + 1)) {
        b.hang = over.advance;
        ++b.count;
        return b;
    }
    std::size_t k = b.count - 1;
    while (k > 0 && !breaksWell(k))
        --k;
    if (k > 0) {
        b.count = k;
        b.body = 0;
        for (std::size_t i = 0; i < k; ++i)
            b.body = units[i].tab ? NextTabStop(b.body, aveCharWidth) : b.body + units[i].advance;
    }
    return b;
}

// The runs of a line with readings, along it from its start: text between
// readings as it is, each base centred under a narrower reading or spread
// under a wider one, a space of d / 2n before its first character and d / n
// between its characters (JIS X 4051's 1:2:1).
void AddRuns(VisualLine& v, UnitQueue& units, const LineBreak& b, const Readings& readings, std::size_t lineOffset,
             bool vertical, std::int64_t lineStart, LONG aveCharWidth)
{
    const LONG band = readings.Band();
    auto place = [&](std::size_t begin, std::size_t end, std::int64_t along, bool reading) {
        TextRun run;
        run.begin = lineOffset + begin;
        run.end = lineOffset + end;
        run.reading = reading;
        const std::int64_t across = reading ? 0 : band;
        run.x = ClampLong(vertical ? std::int64_t(v.x) - across : lineStart + along);
        run.y = ClampLong(vertical ? lineStart + along : std::int64_t(v.y) + across);
        v.runs.push_back(std::move(run));
        return &v.runs.back();
    };
    constexpr std::size_t none = std::string_view::npos;
    std::size_t plainBegin = none;
    std::int64_t plainAt = 0;
    auto flush = [&](std::size_t end) {
        if (plainBegin != none)
            place(plainBegin, end, plainAt, false);
        plainBegin = none;
    };
    std::int64_t next = 0;
    for (std::size_t k = 0; k < b.count; ++k) {
        const Unit& u = units[k];
        const std::int64_t at = next;
        next = u.tab ? NextTabStop(at, aveCharWidth) : at + u.advance;
        if (u.group < 0) {
            if (plainBegin == none) {
                plainBegin = u.begin;
                plainAt = at;
            }
            continue;
        }
        flush(u.begin);
        const RubyGroup& g = readings.Groups()[std::size_t(u.group)];
        const GroupMetrics& m = readings.Metrics(u.group);
        const std::int64_t extra = m.readingWidth - m.baseWidth;
        if (extra <= 0) {
            place(g.baseBegin, g.baseEnd, at, false);
            place(g.readingBegin, g.readingEnd, at + (m.baseWidth - m.readingWidth) / 2, true);
            continue;
        }
        const std::int64_t n = std::int64_t(m.baseAdvances.size());
        auto space = [&](std::int64_t i) { return extra * (2 * i + 1) / (2 * n); };
        TextRun* base = place(g.baseBegin, g.baseEnd, at + space(0), false);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t after = i + 1 < n ? space(i + 1) : extra;
            base->dx.push_back(ClampLong(m.baseAdvances[std::size_t(i)] + after - space(i)));
        }
        place(g.readingBegin, g.readingEnd, at, true);
    }
    flush(b.count > 0 ? units[b.count - 1].end : 0);
}

}  // namespace

LOGFONT RubyFont(const LOGFONT& lf)
{
    LOGFONT r = lf;
    const std::int64_t h = lf.lfHeight == 0 ? -16 : lf.lfHeight;
    const std::int64_t half = std::max<std::int64_t>(1, ((h < 0 ? -h : h) + 1) / 2);
    r.lfHeight = ClampLong(h < 0 ? -half : half);
    r.lfWidth = lf.lfWidth / 2;
    r.lfUnderline = 0;
    r.lfStrikeOut = 0;
    return r;
}

bool LogicalLineReader::Next(std::string_view* line)
{
    if (m_done)
        return false;
    std::size_t p = m_rest.find("\r\n");
    if (p == std::string_view::npos) {
        *line = m_rest;
        m_done = true;
        return true;
    }
    *line = m_rest.substr(0, p);
    m_rest.remove_prefix(p + 2);
    return true;
}

std::vector<VisualLine> LayoutTextBox(CDC* dc, std::string_view text, LONG left, LONG top, LONG right, LONG bottom,
                                      const LOGFONT& lf, int align, const TextRules& rules)
{
    std::vector<VisualLine> lines;
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    const bool vertical = IsVerticalFont(lf);
    // Along and across the lines: a column is as long as the frame is high.
    const std::int64_t length = vertical ? std::int64_t(bottom) - top : std::int64_t(right) - left;
    const std::int64_t depth = vertical ? std::int64_t(right) - left : std::int64_t(bottom) - top;
    const LONG maxWidth = ClampLong(length);
    const std::int64_t emptyAdvance = -std::int64_t(lf.lfHeight);
    std::int64_t across = 0;
    Readings readings(dc, lf, rules);
    LogicalLineReader reader(text);
    std::string_view logical;
    while (reader.Next(&logical)) {
        const std::size_t lineOffset = std::size_t(logical.data() - text.data());
        readings.Read(logical);
        UnitQueue units(dc, logical, readings);
        for (;;) {
            const LineBreak b = BreakLine(units, maxWidth, tm.tmAveCharWidth, rules.kinsoku);
            bool withReading = false;
            for (std::size_t k = 0; k < b.count; ++k)
                withReading = withReading || units[k].group >= 0;
            const LONG height =
                b.count > 0 ? ClampLong(std::int64_t(tm.tmHeight) + (withReading ? readings.Band() : 0)) : 0;
            std::int64_t offset = 0;
            if (align == 1)
                offset = (length - b.body) / 2;
            else if (align == 2)
                offset = length - b.body;
            if (depth - across <= height)
                return lines;
            VisualLine v;
            const std::size_t begin = units.Has(0) ? units[0].begin : units.LineEnd();
            v.begin = lineOffset + begin;
            v.end = lineOffset + (b.count > 0 ? units[b.count - 1].end : begin);
            const std::int64_t lineStart = (vertical ? top : left) + offset;
            v.x = ClampLong(vertical ? std::int64_t(right) - across : lineStart);
            v.y = ClampLong(vertical ? lineStart : std::int64_t(top) + across);
            v.width = ClampLong(b.body + b.hang);
            v.height = height;
            v.hang = ClampLong(std::max<std::int64_t>(0, offset + b.body + b.hang - length));
            if (withReading)
                AddRuns(v, units, b, readings, lineOffset, vertical, lineStart, tm.tmAveCharWidth);
            lines.push_back(std::move(v));
            across += height > 0 ? height : emptyAdvance;
            units.DropFront(b.count);
            if (!units.Has(0))
                break;
            if (b.count == 0)
                return lines;
        }
    }
    return lines;
}

RECT OpaqueLineBox(const std::vector<VisualLine>& lines, std::size_t i, LONG left, LONG top, LONG right, LONG bottom,
                   bool vertical)
{
    const VisualLine& line = lines[i];
    const VisualLine* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
    const LONG reach = ClampLong(std::int64_t(vertical ? line.y : line.x) + line.width);
    if (vertical)
        return RECT{next && next->x < line.x ? next->x : left, top, line.x, std::max(bottom, reach)};
    return RECT{left, line.y, std::max(right, reach), next && next->y > line.y ? next->y : bottom};
}

TextBlockExtent MeasureLogicalLines(CDC* dc, std::string_view text, const LOGFONT& lf, const TextRules& rules)
{
    TextBlockExtent extent;
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    Readings readings(dc, lf, rules);
    LogicalLineReader reader(text);
    std::string_view line;
    while (reader.Next(&line)) {
        readings.Read(line);
        if (readings.Groups().empty()) {
            SIZE size = dc->GetTabbedTextExtent(line);
            extent.width = std::max(extent.width, size.cx);
            extent.height += size.cy != 0 ? size.cy : -std::int64_t(lf.lfHeight);
            continue;
        }
        UnitQueue units(dc, line, readings);
        std::int64_t x = 0;
        for (std::size_t k = 0; units.Has(k); ++k)
            x = units[k].tab ? NextTabStop(x, tm.tmAveCharWidth) : x + units[k].advance;
        extent.width = std::max(extent.width, ClampLong(x));
        extent.height += std::int64_t(tm.tmHeight) + readings.Band();
    }
    return extent;
}

std::size_t EstimatedLineBytes(std::string_view line, const TextRules& rules, bool* withReading)
{
    *withReading = false;
    if (!rules.ruby)
        return line.size();
    std::size_t bytes = line.size();
    for (const RubyGroup& g : FindRubyGroups(line)) {
        *withReading = true;
        bytes -= g.end - g.begin;
        bytes += std::max(g.baseEnd - g.baseBegin, (g.readingEnd - g.readingBegin + 1) / 2);
    }
    return bytes;
}
