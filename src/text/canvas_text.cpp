// Measuring, breaking and drawing the text of text boxes, and the two fits.
#include <algorithm>

#include "document/page_canvas.h"
#include "platform/dc.h"
#include "platform/qpainter_dc.h"
#include "text/text_layout.h"

namespace {

// A font made from a LOGFONT, selected for the guard's lifetime.
class FontGuard {
public:
    FontGuard(CDC* dc, const LOGFONT& lf) : m_font(lf), m_guard(dc, &m_font) {}

private:
    struct MadeFont : CFont {
        explicit MadeFont(const LOGFONT& lf) { CreateFontIndirect(&lf); }
    } m_font;
    CSelectGuard<CFont> m_guard;
};

}  // namespace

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
    FontGuard font(dc, lf);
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

LONG CPageCanvas::ComputeJustFitHeight(int left, int top, int right, int bottom, const std::string& text,
                                       const LOGFONT& lf) const
{
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    TextBlockExtent extent;
    {
        FontGuard font(dc.get(), lf);
        extent = MeasureLogicalLines(dc.get(), text, lf.lfHeight);
    }
    const std::int64_t h = lf.lfHeight;
    // A text of line breaks only has no width to fit: its height alone decides.
    const bool byWidth = extent.width > 0;
    const bool byHeight = extent.height > 0;
    if (!byWidth && !byHeight)
        return lf.lfHeight;
    const std::int64_t a = byWidth ? (std::int64_t(right) - left) * h / extent.width + 1 : INT64_MIN;
    const std::int64_t b = byHeight ? (std::int64_t(bottom) - top) * h / extent.height + 1 : INT64_MIN;
    const std::int64_t result = std::max(a, b);
    if (result >= 0)
        return -1;
    return ClampLong(result);
}

void CPageCanvas::FitFrameToText(CPageObject* obj)
{
    if (!obj)
        return;
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    const LOGFONT& lf = obj->Record().m_logFont;
    TextBlockExtent extent;
    {
        FontGuard font(dc.get(), lf);
        extent = MeasureLogicalLines(dc.get(), obj->Text(), lf.lfHeight);
    }
    const std::int64_t margin = GetGridPut() ? 8 : 0;
    RECT r = obj->GetRect();
    r.right = ClampLong(std::int64_t(r.left) + extent.width + margin + 4);
    r.bottom = ClampLong(std::int64_t(r.top) + extent.height + margin + 4);
    obj->SetTypeAndRect(OBJTYPE_TEXT, r);
}
