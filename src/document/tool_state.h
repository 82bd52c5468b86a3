#pragma once
// The active mouse tool and the settings for new line drawings, stored as the
// numbers of the commands that choose them.

#include "platform/win_types.h"
#include "res/resource.h"

struct CToolState {
    int m_nTool = ID_TOOL_CURSOR;
    int m_nDrawShape = ID_LINE_STRAIGHT;
    int m_nDrawWidth = ID_LINE_WIDTH1;
    int m_nDrawStyle = ID_LINE_SOLID;
    // The left button went down on the canvas and has not come up.
    BOOL m_bMouseDown = FALSE;
    // An embedded item is active.
    BOOL m_bItemActive = FALSE;
    // Text entry through the text dialog is under way.
    BOOL m_bInPlaceEditing = FALSE;
};
