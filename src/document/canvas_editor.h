#pragma once
// The editing state of a canvas, apart from the book it edits: the active tool
// and the mouse gesture under way, text entry with its dialog, the history of
// steps and the edit being recorded. The canvas's operations read and change it.

#include <array>
#include <memory>

#include "document/canvas_tool.h"
#include "document/edit_history.h"
#include "document/text_edit_dialog.h"
#include "document/tool_state.h"

class CDocumentEdit;
class CPageBook;

class CCanvasEditor {
public:
    explicit CCanvasEditor(CPageBook* book);
    ~CCanvasEditor();
    CCanvasEditor(const CCanvasEditor&) = delete;
    CCanvasEditor& operator=(const CCanvasEditor&) = delete;

    CToolState& Tools() { return m_tools; }
    const CToolState& Tools() const { return m_tools; }
    // The behaviour of tool `toolId` (ID_TOOL_CURSOR ...); the editor starts
    // with the four tools, one file each (cursor_tool.h ...).
    void InstallTool(int toolId, std::unique_ptr<ICanvasTool> tool);
    ICanvasTool* ActiveTool() const;
    static bool IsToolId(int toolId);

    CEditHistory& History() { return m_history; }
    const CEditHistory& History() const { return m_history; }
    // The edit recording now, the outermost of those open.
    CDocumentEdit* OpenEdit() const { return m_pOpenEdit; }
    void SetOpenEdit(CDocumentEdit* edit) { m_pOpenEdit = edit; }
    // The edit of a gesture that lasts from one mouse message to another.
    std::unique_ptr<CDocumentEdit>& GestureEdit() { return m_pGestureEdit; }
    const std::unique_ptr<CDocumentEdit>& GestureEdit() const { return m_pGestureEdit; }
    // Ends the gesture's edit without a word: its canvas is going.
    void ForgetGestureEdit();

    // The open text editing dialog.
    std::unique_ptr<ITextEditDialog>& TextDialog() { return m_pTextDialog; }
    ITextEditDialog* TextDialog() const { return m_pTextDialog.get(); }

private:
    CToolState m_tools;
    std::array<std::unique_ptr<ICanvasTool>, 4> m_apTools;
    CEditHistory m_history;
    CDocumentEdit* m_pOpenEdit = nullptr;
    std::unique_ptr<CDocumentEdit> m_pGestureEdit;
    std::unique_ptr<ITextEditDialog> m_pTextDialog;
};
