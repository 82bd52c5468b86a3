#pragma once
// How much of a text a text box shows: the bytes up to the end of its last
// drawn line, laid out as drawing lays it out.

#include <string>

#include "platform/dc.h"
#include "platform/qpainter_dc.h"
#include "text/text_layout.h"

inline std::size_t ShownBytes(const std::string& text, const RECT& r, const LOGFONT& lf, const TextRules& rules = {})
{
    auto dc = CreateMeasuringDC();
    CFont font;
    font.CreateFontIndirect(&lf);
    CSelectGuard<CFont> guard(dc.get(), &font);
    const std::vector<VisualLine> lines =
        LayoutTextBox(dc.get(), text, r.left, r.top, r.right, r.bottom, lf, 0, rules);
    return lines.empty() ? 0 : lines.back().end;
}
