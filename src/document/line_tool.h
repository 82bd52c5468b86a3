#pragma once
// The line tool: a line drawing dragged out with the current shape, width and
// style, selected at the release, as one step; then the cursor tool is back.

#include "document/canvas_tool.h"

class CLineTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnRelease(CPageCanvas& canvas, UINT flags, POINT p) override;
};
