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

// Whether the text, broken at the frame's width as drawing breaks it, shows
// whole in the frame at a character height.
bool ShowsWhole(CDC* dc, const std::string& text, const RECT& frame, LOGFONT lf, LONG height)
{
    lf.lfHeight = -height;
    FontGuard font(dc, lf);
    const std::vector<VisualLine> lines =
        LayoutTextBox(dc, text, frame.left, frame.top, frame.right, frame.bottom, lf.lfHeight, 0);
    return !lines.empty() && lines.back().end == text.size();
}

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
                                       const LOGFONT& lf, bool* fits) const
{
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    const RECT frame{left, top, right, bottom};
    // A line is drawn only while it stays above the bottom, so no height
    // reaches the frame's.
    const LONG tallest = ClampLong(std::min<std::int64_t>(std::int64_t(bottom) - top - 1, JUSTFIT_LARGEST_HEIGHT));
    // The largest height at which the text shows whole: what fits at one height
    // fits at every smaller one, apart from rounding in the glyphs' widths,
    // and every height returned has been tried.
    LONG lo = JUSTFIT_SMALLEST_HEIGHT;
    const bool whole = ShowsWhole(dc.get(), text, frame, lf, lo);
    if (fits)
        *fits = whole;
    if (!whole)
        return -lo;
    LONG hi = std::max(lo, tallest);
    while (lo < hi) {
        const LONG mid = lo + (hi - lo + 1) / 2;
        if (ShowsWhole(dc.get(), text, frame, lf, mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return -lo;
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
