#pragma once
// The display options of the canvas and the frame pen table, as the profile
// keeps them.

#include <QString>

#include "platform/gdi.h"

namespace profile_keys {
inline constexpr const char* kViewGrid = "View Grid";
inline constexpr const char* kViewRect = "View Rect";
inline constexpr const char* kGridPut = "Grid Put";
inline constexpr const char* kKinsoku = "Kinsoku";
inline constexpr const char* kRuby = "Ruby";
inline constexpr const char* kSmoothPictures = "Smooth Pictures";
// "Pen0 Style", "Pen0 Width", "Pen0 Color" ... "Pen5 Color"; what: Style, Width or Color.
QString FramePenKey(int pen, const char* what);
}  // namespace profile_keys

struct CDisplayOptions {
    BOOL m_bGridView = FALSE;   // the grid is shown
    BOOL m_bFrameView = TRUE;   // frames of unselected objects are shown
    BOOL m_bGridPut = FALSE;    // objects snap to the grid
    BOOL m_bKinsoku = FALSE;    // the line-breaking rules of Japanese text
    BOOL m_bRuby = FALSE;       // readings shown over their bases
    // Scaled pictures are averaged when reduced and interpolated when enlarged,
    // rather than drawn to the nearest pixel.
    BOOL m_bSmoothPictures = FALSE;

    // The values kept in the profile.
    static CDisplayOptions FromProfile();
    void SaveGridView() const;
    void SaveFrameView() const;
    void SaveGridPut() const;
    void SaveKinsoku() const;
    void SaveRuby() const;
    void SaveSmoothPictures() const;
};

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

// The six frame pens as the profile sets them; drawing makes its pens and
// brushes from these.
struct CFramePens {
    FramePenSetting m_pens[FRAME_PEN_COUNT] = {kFramePenDefaults[0], kFramePenDefaults[1], kFramePenDefaults[2],
                                               kFramePenDefaults[3], kFramePenDefaults[4], kFramePenDefaults[5]};

    static CFramePens FromProfile();
    const FramePenSetting& Pen(int n) const { return m_pens[n]; }
    // The colour opaque text and the page background are painted with.
    COLORREF BackgroundColor() const { return m_pens[PEN_BACKGROUND].color & 0x00FFFFFF; }
};
