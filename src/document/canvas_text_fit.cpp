// The two fits of a text box: the font height that fills the frame, and the
// frame that holds the text.
#include <algorithm>

#include "document/page_canvas.h"
#include "platform/dc.h"
#include "platform/qpainter_dc.h"
#include "text/text_layout.h"

namespace {

// Whether the text, broken at the frame's width as drawing breaks it, shows
// whole in the frame at a character height.
bool ShowsWhole(CDC* dc, const std::string& text, const RECT& frame, LOGFONT lf, LONG height,
                const TextRules& rules)
{
    lf.lfHeight = -height;
    CFontGuard font(dc, lf);
    const std::vector<VisualLine> lines =
        LayoutTextBox(dc, text, frame.left, frame.top, frame.right, frame.bottom, lf, 0, rules);
    return !lines.empty() && lines.back().end == text.size();
}

}  // namespace

LONG CPageCanvas::ComputeJustFitHeight(int left, int top, int right, int bottom, const std::string& text,
                                       const LOGFONT& lf, bool* fits) const
{
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    const RECT frame{left, top, right, bottom};
    const TextRules rules = GetTextRules();
    // A line is drawn only while it stays above the bottom (a column right of
    // the left side), so no height reaches the frame's.
    const std::int64_t depth = IsVerticalFont(lf) ? std::int64_t(right) - left : std::int64_t(bottom) - top;
    const LONG tallest = ClampLong(std::min<std::int64_t>(depth - 1, JUSTFIT_LARGEST_HEIGHT));
    // The largest height at which the text shows whole: what fits at one height
    // fits at every smaller one, apart from rounding in the glyphs' widths,
    // and every height returned has been tried.
    LONG lo = JUSTFIT_SMALLEST_HEIGHT;
    const bool whole = ShowsWhole(dc.get(), text, frame, lf, lo, rules);
    if (fits)
        *fits = whole;
    if (!whole)
        return -lo;
    LONG hi = std::max(lo, tallest);
    while (lo < hi) {
        const LONG mid = lo + (hi - lo + 1) / 2;
        if (ShowsWhole(dc.get(), text, frame, lf, mid, rules))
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
        CFontGuard font(dc.get(), lf);
        extent = MeasureLogicalLines(dc.get(), obj->Text(), lf, GetTextRules());
    }
    const std::int64_t margin = GetGridPut() ? 8 : 0;
    // Columns: the longest one is the frame's height, and they stand side by side.
    const bool vertical = IsVerticalFont(lf);
    const std::int64_t width = vertical ? extent.height : extent.width;
    const std::int64_t height = vertical ? extent.width : extent.height;
    RECT r = obj->GetRect();
    r.right = ClampLong(std::int64_t(r.left) + width + margin + 4);
    r.bottom = ClampLong(std::int64_t(r.top) + height + margin + 4);
    obj->SetTypeAndRect(OBJTYPE_TEXT, r);
}
