#pragma once
// The bitmap tool: a press asks for a picture file and places it there at its
// natural size, selected, in front, as one step; then the cursor tool is back.

#include "document/canvas_tool.h"

class CBitmapTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas&, UINT, POINT) override {}
    void OnRelease(CPageCanvas&, UINT, POINT) override {}
};
