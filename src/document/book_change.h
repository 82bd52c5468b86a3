#pragma once
// What one change of the book did, as the document tells its windows: which
// page shows, which area of it (in page units) to draw again, and what else
// changed. Each window maps the area to its own pixels.

#include <QRect>
#include <vector>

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
    // For windows that show every page: the pages whose objects changed,
    // ascending, as they are numbered now. A change told while a gesture is
    // still under way names none; its end does.
    std::vector<UINT> touchedPages;
    // When pages came, went or moved: for each page now (index 0 unused) the
    // page it was before the change, 0 for a new one. Empty: every page kept
    // its number.
    std::vector<UINT> pageOrigin;
    // Pages came or went in a book too large to follow page by page: every
    // page may have changed.
    bool everyPage = false;
};
