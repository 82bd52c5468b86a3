/*
 * Keeps the command numbers of the tool bars in compile-time arrays and ties each array to its
 * resource number, window ID, caption and picture size in one table. ToolBarResources hands out
 * the whole table for a walk in order, and FindToolBar searches the same table by resource number.
 * All of it has static storage, so the spans and pointers given out stay valid for the whole run.
 */
#include "res/tool_bar_table.h"

#include "res/resource.h"

namespace {

constexpr int SEP = ID_SEPARATOR;
constexpr QSize kSmall(16, 15);
constexpr QSize kLarge(32, 30);

// Next before previous is the order the main bar has always had.
constexpr int kMainBar[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, SEP,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_OBJECT_DELETE, SEP,
    ID_EDIT_UNDO, ID_EDIT_REDO, SEP,
    ID_PAGE_NEXT, ID_PAGE_PREV, SEP,
    ID_OPTION_GRID_VIEW, ID_OPTION_FRAME_VIEW, SEP,
    ID_APP_ABOUT, ID_CONTEXT_HELP,
};

constexpr int kDrawBar[] = {
    ID_TOOL_CURSOR, ID_TOOL_TEXT, ID_TOOL_BITMAP, ID_TOOL_LINE, ID_OLE_INSERT_NEW,
};

constexpr int kMusicBar[] = {
    ID_MUSIC_PLAY, ID_MUSIC_STOP, ID_MUSIC_REPEAT, ID_MUSIC_SELECT, SEP, ID_MUSIC_VOLUME,
};

constexpr int kTextBar[] = {
    ID_TEXT_EDIT, ID_TEXT_JOIN, SEP,
    ID_TEXT_FONT, SEP,
    ID_TEXT_BOLD, ID_TEXT_ITALIC, ID_TEXT_UNDERLINE, SEP,
    ID_TEXT_ALIGN_LEFT, ID_TEXT_ALIGN_CENTER, ID_TEXT_ALIGN_RIGHT, SEP,
    ID_TEXT_VERTICAL, SEP,
    ID_TEXT_LARGER, ID_TEXT_SMALLER, ID_TEXT_JUSTFIT, SEP,
    ID_TEXT_FRAME_FIT, SEP,
    ID_TEXT_DEFAULT_FONT, ID_TEXT_FONT1, ID_TEXT_FONT2,
};

constexpr int kObjectBar[] = {
    ID_OBJECT_ALIGN_LEFT, ID_OBJECT_ALIGN_CENTER, ID_OBJECT_ALIGN_RIGHT, SEP,
    ID_OBJECT_TO_FRONT, ID_OBJECT_TO_BACK, SEP,
    ID_OBJECT_TRANSPARENT,
};

constexpr int kDrawToolBar[] = {
    ID_LINE_STRAIGHT, ID_LINE_RECT, ID_LINE_ELLIPSE, ID_LINE_RECT_FILLED, ID_LINE_ELLIPSE_FILLED, SEP,
    ID_LINE_SOLID, ID_LINE_DASHED, SEP,
    ID_LINE_WIDTH1, ID_LINE_WIDTH2, ID_LINE_WIDTH3, ID_LINE_WIDTH4, SEP,
    ID_LINE_COLOR, ID_LINE_FILL_COLOR,
};

// Each span takes its length from the array it is made from, so a button can be added to a bar
// without changing a count here. The rows stand in the order the header promises.
constexpr ToolBarResource kToolBars[] = {
    {IDR_MAINFRAME, AFX_IDW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ", kSmall, kMainBar},
    {IDR_DRAWBAR, ID_VIEW_DRAWBAR, "描画 ﾊﾞｰ", kLarge, kDrawBar},
    {IDR_MUSICBAR, ID_VIEW_MUSICBAR, "ﾐｭｰｼﾞｯｸ ﾊﾞｰ", kSmall, kMusicBar},
    {IDR_TEXTBAR, ID_VIEW_TEXTBAR, "ﾃｷｽﾄ ﾊﾞｰ", kSmall, kTextBar},
    {IDR_OBJECTBAR, ID_VIEW_OBJECTBAR, "ｵﾌﾞｼﾞｪｸﾄ ﾊﾞｰ", kSmall, kObjectBar},
    {IDR_DRAWTOOLBAR, ID_VIEW_DRAWTOOLBAR, "Drawﾂｰﾙ ﾊﾞｰ", kSmall, kDrawToolBar},
};

}  // namespace

std::span<const ToolBarResource> ToolBarResources()
{
    return kToolBars;
}

const ToolBarResource* FindToolBar(int resourceId)
{
    // bar has to be a reference: its address is returned, and a copy made by the loop would be
    // gone by then.
    for (const ToolBarResource& bar : kToolBars) {
        if (bar.resourceId == resourceId)
            return &bar;
    }
    return nullptr;
}
