#pragma once
// What the editing core needs of the window that shows the canvas: the
// feedback of a gesture drawn straight on it until the proper repaint comes,
// the mouse cursor, a step of scrolling while a drag runs outside it, and
// commands run once the current message is handled. Everything is in page
// units; the window maps it to its own pixels. Each does nothing unless the
// window does it, so tests put in only what they watch.

#include <QPoint>
#include <QRect>
#include <vector>

#include "platform/geometry.h"

class CPageObject;

// Cursors beside the program's own 144 and 145 (the hands).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;

// A rectangle of the model as a page area, and back, exactly: a band dragged
// up or to the left keeps its negative width.
inline QRect ToPageRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT FromPageRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// An object being dragged: where it was drawn before this step, and itself
// where it is now.
struct CMovedObject {
    QRect before;
    const CPageObject* object;
};

class ICanvasView {
public:
    virtual ~ICanvasView() = default;
    // The rubber band: the one drawn last wiped (when there is one), the new one
    // drawn (when there is one).
    virtual void ShowBand(const QRect* /*wipe*/, const QRect* /*draw*/) {}
    // A press caught something: the selection marks, and the grid over the page
    // whether or not it is shown, until the release repaints.
    virtual void ShowHeld() {}
    // Objects dragged a step: their earlier places wiped, they drawn where they are.
    virtual void ShowMoved(const std::vector<CMovedObject>&) {}
    // A new object drawn at once, before the repaint.
    virtual void ShowPlaced(const CPageObject&) {}
    // An area wiped to the background.
    virtual void WipeArea(const QRect&) {}
    virtual void SetCursor(int) {}
    // Scrolls one step (page units), while a drag runs outside the window.
    virtual void ScrollBy(QPoint) {}
    // Runs a command once the current message is handled.
    virtual void PostCommand(int) {}
};
