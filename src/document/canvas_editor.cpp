/*
 * Holds the tools in a fixed array and finds the active one by the id in the tool state. ToolSlot
 * turns an id into an array index for installing, lookup and the id test alike, so kToolIds and
 * m_apTools have to stay the same length.
 */
#include "document/canvas_editor.h"

#include "document/bitmap_tool.h"
#include "document/cursor_tool.h"
#include "document/document_edit.h"
#include "document/line_tool.h"
#include "document/text_tool.h"
#include "res/resource.h"

namespace {
constexpr int kToolIds[4] = {ID_TOOL_CURSOR, ID_TOOL_TEXT, ID_TOOL_BITMAP, ID_TOOL_LINE};

int ToolSlot(int toolId)
{
    for (int i = 0; i < 4; ++i)
        if (kToolIds[i] == toolId)
            return i;
    return -1;
}
}  // namespace

CCanvasEditor::CCanvasEditor(CPageBook* book) : m_history(book)
{
    InstallTool(ID_TOOL_CURSOR, std::make_unique<CCursorTool>());
    InstallTool(ID_TOOL_TEXT, std::make_unique<CTextTool>());
    InstallTool(ID_TOOL_BITMAP, std::make_unique<CBitmapTool>());
    InstallTool(ID_TOOL_LINE, std::make_unique<CLineTool>());
}

// Runs while the history and the other members still exist; they are destroyed after this body.
CCanvasEditor::~CCanvasEditor() { ForgetGestureEdit(); }

// Replaces the tool already in the slot; an unknown id is ignored and its tool destroyed.
void CCanvasEditor::InstallTool(int toolId, std::unique_ptr<ICanvasTool> tool)
{
    if (int slot = ToolSlot(toolId); slot >= 0)
        m_apTools[std::size_t(slot)] = std::move(tool);
}

ICanvasTool* CCanvasEditor::ActiveTool() const
{
    const int slot = ToolSlot(m_tools.m_nTool);
    return slot >= 0 ? m_apTools[std::size_t(slot)].get() : nullptr;
}

bool CCanvasEditor::IsToolId(int toolId) { return ToolSlot(toolId) >= 0; }

void CCanvasEditor::ForgetGestureEdit()
{
    // Forget has to come before reset, which destroys the edit.
    if (m_pGestureEdit)
        m_pGestureEdit->Forget();
    m_pGestureEdit.reset();
}
