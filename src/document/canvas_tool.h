#pragma once
// One mouse tool: what a press, a drag and a release do while it is the active
// tool. The canvas handles what every tool shares (the page point, text entry,
// an active item, hover feedback) and hands the rest to the active tool.

#include "platform/geometry.h"
#include "platform/win_types.h"

class CPageCanvas;

// Modifier flags of a mouse message.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

class ICanvasTool {
public:
    virtual ~ICanvasTool() = default;
    // p in page coordinates.
    virtual void OnPress(CPageCanvas& canvas, UINT flags, POINT p) = 0;
    // A move while the button is down.
    virtual void OnDrag(CPageCanvas& canvas, UINT flags, POINT p) = 0;
    virtual void OnRelease(CPageCanvas& canvas, UINT flags, POINT p) = 0;
};
