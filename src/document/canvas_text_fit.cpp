// The two fits of a text box: the font height that fills the frame, and the
// frame that holds the text.
#include <algorithm>

#include "document/page_canvas.h"
#include "platform/dc.h"
#include "platform/qpainter_dc.h"
#include "text/text_layout.h"

LONG CPageCanvas::ComputeJustFitHeight(int left, int top, int right, int bottom, const std::string& text,
                                       const LOGFONT& lf) const
{
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    TextBlockExtent extent;
    {
        CFontGuard font(dc.get(), lf);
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
        CFontGuard font(dc.get(), lf);
        extent = MeasureLogicalLines(dc.get(), obj->Text(), lf.lfHeight);
    }
    const std::int64_t margin = GetGridPut() ? 8 : 0;
    RECT r = obj->GetRect();
    r.right = ClampLong(std::int64_t(r.left) + extent.width + margin + 4);
    r.bottom = ClampLong(std::int64_t(r.top) + extent.height + margin + 4);
    obj->SetTypeAndRect(OBJTYPE_TEXT, r);
}
