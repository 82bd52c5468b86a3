#include "text/text_layout.h"

#include <algorithm>

#include "platform/dc.h"
#include "platform/font_face.h"
#include "platform/qpainter_dc.h"

namespace {



// Characters measured per request at first; the request doubles each time, so a
// long line is measured only as far as the frame reaches.
constexpr std::size_t kFirstChunkChars = 64;

}  // namespace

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

std::size_t FitLineWidth(CDC* dc, std::string_view line, LONG maxWidth, LONG* width)
{
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    std::vector<LONG> advances;
    std::int64_t x = 0;
    std::size_t pos = 0;
    std::size_t chunkChars = kFirstChunkChars;
    if (maxWidth < 0) {
        *width = 0;
        return 0;
    }
    while (pos < line.size()) {
        std::size_t end = pos;
        for (std::size_t n = 0; n < chunkChars && end < line.size(); ++n)
            end += Cp932CharLength(line, end);
        dc->GetCharAdvances(line.substr(pos, end - pos), &advances);
        std::size_t p = pos;
        for (LONG advance : advances) {
            std::size_t n = Cp932CharLength(line, p);
            std::int64_t next = (n == 1 && line[p] == '\t') ? NextTabStop(x, tm.tmAveCharWidth) : x + advance;
            if (ClampLong(next) > maxWidth) {
                *width = ClampLong(x);
                return p;
            }
            x = next;
            p += n;
        }
        pos = end;
        chunkChars *= 2;
    }
    *width = ClampLong(x);
    return line.size();
}

std::vector<VisualLine> LayoutTextBox(CDC* dc, std::string_view text, LONG left, LONG top, LONG right, LONG bottom,
                                      LONG lfHeight, int align)
{
    std::vector<VisualLine> lines;
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    const std::int64_t frameWidth = std::int64_t(right) - left;
    const LONG maxWidth = ClampLong(frameWidth);
    const std::int64_t emptyAdvance = -std::int64_t(lfHeight);
    std::int64_t y = top;
    LogicalLineReader reader(text);
    std::string_view logical;
    while (reader.Next(&logical)) {
        std::string_view rest = logical;
        for (;;) {
            LONG width = 0;
            std::size_t length = FitLineWidth(dc, rest, maxWidth, &width);
            const LONG height = length > 0 ? tm.tmHeight : 0;
            std::int64_t offset = 0;
            if (align == 1)
                offset = (frameWidth - width) / 2;
            else if (align == 2)
                offset = frameWidth - width;
            if (std::int64_t(bottom) - y <= height)
                return lines;
            VisualLine v;
            v.begin = std::size_t(rest.data() - text.data());
            v.end = v.begin + length;
            v.x = ClampLong(left + offset);
            v.y = ClampLong(y);
            v.width = width;
            v.height = height;
            lines.push_back(v);
            y += height > 0 ? height : emptyAdvance;
            rest.remove_prefix(length);
            if (rest.empty())
                break;
            if (length == 0)
                return lines;
        }
    }
    return lines;
}

TextBlockExtent MeasureLogicalLines(CDC* dc, std::string_view text, LONG lfHeight)
{
    TextBlockExtent extent;
    LogicalLineReader reader(text);
    std::string_view line;
    while (reader.Next(&line)) {
        SIZE size = dc->GetTabbedTextExtent(line);
        extent.width = std::max(extent.width, size.cx);
        extent.height += size.cy != 0 ? size.cy : -std::int64_t(lfHeight);
    }
    return extent;
}
