// Measuring and drawing the text of text boxes.
#include <algorithm>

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
                 COLORREF color, int align, BOOL transparent, COLORREF background)
{
    CFontGuard font(dc, lf);
    // Text is output with a plain black pen selected, which draws nothing itself.
    CPen black(PS_SOLID, 1, 0);
    CSelectGuard<CPen> pen(dc, &black);
    dc->SetTextColor(color);
    dc->SetBkColor(background);
    // Paper breaks lines where the screen does: the metrics are the same on every
    // device, so no device gets a wider line.
    const std::vector<VisualLine> lines = LayoutTextBox(dc, text, left, top, right, bottom, lf.lfHeight, align);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const VisualLine& line = lines[i];
        std::string_view part(text.data() + line.begin, line.end - line.begin);
        if (transparent == 1) {
            dc->ExtTextOut(line.x, line.y, ETO_CLIPPED, nullptr, part);
        } else {
            // Each opaque line backs the frame from its top to the bottom, and the
            // next line paints over all of that below its own top; painting only
            // down to the next line leaves the same pixels, at a fraction of the cost.
            LONG end = i + 1 < lines.size() && lines[i + 1].y > line.y ? lines[i + 1].y : bottom;
            RECT box{left, line.y, right, end};
            dc->ExtTextOut(line.x, line.y, ETO_CLIPPED | ETO_OPAQUE, &box, part);
        }
    }
}
