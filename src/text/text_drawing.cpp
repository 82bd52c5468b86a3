// Measuring and drawing the text of text boxes.
#include <algorithm>
#include <optional>

#include "platform/dc.h"
#include "platform/qpainter_dc.h"
#include "text/text_layout.h"

SIZE MeasureLine(CDC* dc, const std::string& line) { return dc->GetTabbedTextExtent(line); }

BOOL SplitFirstLine(std::string& line, std::string& rest)
{
    line = rest;
    std::size_t p = line.find("\r\n");
    if (p == std::string::npos)
        return FALSE;
    line.resize(p);
    rest.erase(0, p + 2);
    return TRUE;
}

void DrawTextBox(CDC* dc, const std::string& text, int left, int top, int right, int bottom, const LOGFONT& lf,
                 COLORREF color, int align, BOOL transparent, COLORREF background, const TextRules& rules)
{
    CFontGuard font(dc, lf);
    // Text is output with a plain black pen selected, which draws nothing itself.
    CPen black(PS_SOLID, 1, 0);
    CSelectGuard<CPen> pen(dc, &black);
    dc->SetTextColor(color);
    dc->SetBkColor(background);
    // Paper breaks lines where the screen does: the metrics are the same on every
    // device, so no device gets a wider line.
    const std::vector<VisualLine> lines = LayoutTextBox(dc, text, left, top, right, bottom, lf, align, rules);
    const bool vertical = IsVerticalFont(lf);
    std::optional<CFont> readingFont;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const VisualLine& line = lines[i];
        // Each opaque line backs the frame from its top to the bottom (from its
        // column's right to the frame's left), and the next line paints over all
        // of that past its own start; painting only up to the next line leaves the
        // same pixels, at a fraction of the cost.
        const RECT box = OpaqueLineBox(lines, i, left, top, right, bottom, vertical);
        const RECT* clip = transparent == 1 ? nullptr : &box;
        if (line.runs.empty()) {
            std::string_view part(text.data() + line.begin, line.end - line.begin);
            dc->ExtTextOut(line.x, line.y, transparent == 1 ? ETO_CLIPPED : ETO_CLIPPED | ETO_OPAQUE, clip, part);
            continue;
        }
        if (transparent != 1)
            dc->ExtTextOut(line.x, line.y, ETO_OPAQUE, &box, {});
        for (const TextRun& run : line.runs) {
            std::string_view part(text.data() + run.begin, run.end - run.begin);
            std::optional<CSelectGuard<CFont>> reading;
            if (run.reading) {
                if (!readingFont) {
                    const LOGFONT small = RubyFont(lf);
                    readingFont.emplace();
                    readingFont->CreateFontIndirect(&small);
                }
                reading.emplace(dc, &*readingFont);
            }
            dc->ExtTextOut(run.x, run.y, ETO_CLIPPED, clip, part, run.dx);
        }
    }
}
