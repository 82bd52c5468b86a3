#pragma once
// The cursor tool: a click selects (Shift and Ctrl as they say), a drag from an
// object moves the selection, from a handle resizes it, from empty page area
// draws a band that selects what lies inside. A drag is one step, from its
// first movement to the release.

#include "document/canvas_tool.h"

class CCursorTool : public ICanvasTool {
public:
    void OnPress(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnDrag(CPageCanvas& canvas, UINT flags, POINT p) override;
    void OnRelease(CPageCanvas& canvas, UINT flags, POINT p) override;
};

// The rubber band, shared with the text tool: the last one wiped, the drag
// taken to p, and (unless it ends) the new one drawn; the page scrolls toward p.
void DragBand(CPageCanvas& canvas, POINT p);
// Wipes the last band and returns the band to p with ordered corners.
RECT EndBand(CPageCanvas& canvas, POINT p);
