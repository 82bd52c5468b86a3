#pragma once
// What the canvas needs from the window that shows it. The real view implements
// it; tests put in a recording fake.

#include "platform/geometry.h"

class ICanvasView {
public:
    virtual ~ICanvasView() = default;
    // The view's scroll position: page coordinates minus this are client coordinates.
    virtual POINT GetScrollOffset() const = 0;
    // Client coordinates; erase repaints the background first.
    virtual void InvalidateClientRect(const RECT& rect, bool erase) = 0;
    virtual void InvalidateAll(bool erase) = 0;
};
