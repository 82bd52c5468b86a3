#pragma once
// What one change of the book did, as the document tells its windows: which
// page shows, which area of it (in page units) to draw again, and what else
// changed. Each window maps the area to its own pixels.

#include <QRect>

#include "platform/win_types.h"

struct CBookChange {
    UINT page = 1;
    // Page units; empty when nothing on the page moved.
    QRect area;
    // The current page, the page count or the objects' pages changed: draw it all.
    bool pagesChanged = false;
    bool selectionChanged = false;
    // Draw the whole page again, whatever the area says.
    bool wholePage = false;
};
