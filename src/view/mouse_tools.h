#pragma once
// The four mouse tools of the canvas: cursor (select, move, resize), text (a
// frame, then text entry), bitmap (place a chosen file) and line (drag out a
// line drawing). Their state lives in the canvas; they draw their feedback
// straight on the view and leave the proper picture to the repaint.

#include "document/canvas_tool.h"

class CPageCanvas;

// Gives a canvas its four tools.
void InstallMouseTools(CPageCanvas& canvas);

class CCursorTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnRelease(CPageCanvas& canvas, UINT flags, POINT p) override;
};

class CTextTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnRelease(CPageCanvas& canvas, UINT flags, POINT p) override;
};

class CBitmapTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas&, UINT, POINT) override {}
    void OnRelease(CPageCanvas&, UINT, POINT) override {}
};

class CLineTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnRelease(CPageCanvas& canvas, UINT flags, POINT p) override;
};
