#pragma once
// The state of the mouse tools, kept by the canvas: what is shared by all tools
// (the active tool, the drag), and one small part for each tool that needs one.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "res/resource.h"

class CPageObject;

// The drag in progress: the press point (left, top) and the latest mouse point
// (right, bottom), in page coordinates, not ordered until the button comes up.
struct CDragState {
    BOOL m_bMouseDown = FALSE;
    RECT m_rcDrag{};
};

// The cursor tool: the resize handle caught at the press (0 none, 1 to 8) and
// the object under the mouse's handle (which hover feedback updates); the
// object caught at the press and its frame then, which a resize with Shift
// keeps the proportions of.
struct CCursorToolState {
    int m_nGrabHandle = 0;
    const CPageObject* m_pGrabObject = nullptr;
    const CPageObject* m_pPressGrab = nullptr;
    RECT m_rcGrabAtPress{};
};

// The line tool: the line drawing being dragged out.
struct CLineToolState {
    const CPageObject* m_pNewLine = nullptr;
};

// The text tool and text entry: whether the text dialog is open, which object
// it edits (0 a new text, else 1 + its page list position when editing began),
// and whether the next committed text gets an estimated frame. The edited
// object itself is kept with its serial number: pages may turn and objects come
// and go while the dialog is open, and the commit must find that object or
// know that it is gone.
struct CTextToolState {
    BOOL m_bInPlaceEditing = FALSE;
    int m_nEditListPos = 0;
    BOOL m_bFitNextText = FALSE;
    const CPageObject* m_pEditObject = nullptr;
    std::uint64_t m_nEditSerial = 0;
};

// What the text tool's press deselected, with serial numbers: the step that
// makes the new text takes that back too.
struct CPressSelection {
    std::vector<std::pair<const CPageObject*, std::uint64_t>> m_deselected;
};

struct CToolState {
    int m_nTool = ID_TOOL_CURSOR;
    int m_nDrawShape = ID_LINE_STRAIGHT;
    int m_nDrawWidth = ID_LINE_WIDTH1;
    int m_nDrawStyle = ID_LINE_SOLID;
    // Colours of new line drawings; the fill only for the filled shapes.
    COLORREF m_crDrawLine = 0;
    COLORREF m_crDrawFill = 0;
    // An embedded item is active.
    BOOL m_bItemActive = FALSE;
    CDragState m_drag;
    CCursorToolState m_cursor;
    CLineToolState m_line;
    CTextToolState m_text;
    CPressSelection m_press;
};
