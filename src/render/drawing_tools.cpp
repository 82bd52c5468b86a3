/*
 * Names the frame pens' profile entries and creates the shared tools on first use.
 */
#include "render/drawing_tools.h"

QString profile_keys::FramePenKey(int pen, const char* what)
{
    return QStringLiteral("Pen%1 %2").arg(pen).arg(QLatin1String(what));
}

CDrawingTools& DrawingTools()
{
    static CDrawingTools tools;
    return tools;
}
