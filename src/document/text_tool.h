#pragma once
// The text tool: a band drawn from the press to the release is the frame of a
// new text, and the text dialog opens. The step comes when the text is
// committed; it takes back the press's deselection too.

#include "document/canvas_tool.h"

class CTextTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnRelease(CPageCanvas& canvas, UINT flags, POINT p) override;
};
