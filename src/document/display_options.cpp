/*
 * Reads the canvas's view options and frame pens from the profile, and writes the options back one
 * at a time, so saving one leaves the other keys alone. A key that is absent yields the default
 * passed with it.
 */
#include "document/display_options.h"

#include "platform/profile.h"

using namespace profile_keys;
using profile::kSettings;

// Pen 2 with "Color" gives "Pen2 Color".
QString profile_keys::FramePenKey(int pen, const char* what)
{
    return QStringLiteral("Pen%1 %2").arg(pen).arg(QLatin1String(what));
}

CDisplayOptions CDisplayOptions::FromProfile()
{
    CDisplayOptions o;
    o.m_bGridView = GetProfileInt(kSettings, kViewGrid, 0);
    // The one option that is on by default, as in the struct.
    o.m_bFrameView = GetProfileInt(kSettings, kViewRect, 1);
    o.m_bGridPut = GetProfileInt(kSettings, kGridPut, 0);
    o.m_bKinsoku = GetProfileInt(kSettings, kKinsoku, 0);
    o.m_bRuby = GetProfileInt(kSettings, kRuby, 0);
    o.m_bSmoothPictures = GetProfileInt(kSettings, kSmoothPictures, 0);
    return o;
}

// A BOOL can hold any int, so each saver stores exactly 0 or 1.
void CDisplayOptions::SaveGridView() const { WriteProfileInt(kSettings, kViewGrid, m_bGridView ? 1 : 0); }
void CDisplayOptions::SaveFrameView() const { WriteProfileInt(kSettings, kViewRect, m_bFrameView ? 1 : 0); }
void CDisplayOptions::SaveGridPut() const { WriteProfileInt(kSettings, kGridPut, m_bGridPut ? 1 : 0); }
void CDisplayOptions::SaveKinsoku() const { WriteProfileInt(kSettings, kKinsoku, m_bKinsoku ? 1 : 0); }
void CDisplayOptions::SaveRuby() const { WriteProfileInt(kSettings, kRuby, m_bRuby ? 1 : 0); }
void CDisplayOptions::SaveSmoothPictures() const
{
    WriteProfileInt(kSettings, kSmoothPictures, m_bSmoothPictures ? 1 : 0);
}

CFramePens CFramePens::FromProfile()
{
    CFramePens pens;
    for (int n = 0; n < FRAME_PEN_COUNT; ++n) {
        const FramePenSetting& d = kFramePenDefaults[n];
        FramePenSetting& p = pens.m_pens[n];
        p.style = GetProfileInt(kSettings, FramePenKey(n, "Style"), d.style);
        p.width = GetProfileInt(kSettings, FramePenKey(n, "Width"), d.width);
        // The profile holds ints, so the colour passes through int and back: green 0x00FF00
        // travels as 65280.
        p.color = COLORREF(GetProfileInt(kSettings, FramePenKey(n, "Color"), int(d.color)));
    }
    return pens;
}
