#pragma once
// The process-wide drawing tools: the six frame pens of the profile with the
// brushes and the background colour made from them, the black pen, and the line
// pen and fill brush that every line drawing remakes.

#include <QString>

#include "platform/gdi.h"

constexpr int FRAME_PEN_COUNT = 6;
constexpr int PEN_SELECTION = 0;
constexpr int PEN_FRAME = 1;
constexpr int PEN_TRANSPARENT_FRAME = 2;
constexpr int PEN_RANGE = 3;
constexpr int PEN_GRID = 4;
constexpr int PEN_BACKGROUND = 5;

struct FramePenSetting {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// Profile defaults, in pen order.
inline constexpr FramePenSetting kFramePenDefaults[FRAME_PEN_COUNT] = {
    {PS_SOLID, 1, 0xFF0000},  // selection: blue
    {PS_SOLID, 1, 0x00FF00},  // frame: green
    {PS_SOLID, 1, 0x00FFFF},  // transparent frame: yellow
    {PS_DOT, 1, 0xC0C0C0},    // range band: light grey
    {PS_DOT, 1, 0xC0C0C0},    // grid and page frame: light grey
    {PS_SOLID, 1, 0xFFFFFF},  // background: white
};

namespace profile_keys {
inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kViewGrid = "View Grid";
inline constexpr const char* kViewRect = "View Rect";
inline constexpr const char* kGridPut = "Grid Put";
// "Pen0 Style", "Pen0 Width", "Pen0 Color" ... "Pen5 Color"; what: Style, Width or Color.
QString FramePenKey(int pen, const char* what);
}  // namespace profile_keys

struct CDrawingTools {
    CPen blackPen{PS_SOLID, 1, 0};
    CPen framePens[FRAME_PEN_COUNT];
    CBrush handleBrush;
    CBrush backgroundBrush;
    COLORREF backgroundColor = 0xFFFFFF;
    CPen linePen;
    CBrush lineFillBrush;
};

CDrawingTools& DrawingTools();
