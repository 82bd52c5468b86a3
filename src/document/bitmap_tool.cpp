/*
 * Handles a press by opening an edit, clearing the selection, asking for a file and placing its
 * picture at the pressed point. Whether or not a picture was placed, it ends by choosing the
 * cursor tool, clearing the mouse-down state and committing.
 */
#include "document/bitmap_tool.h"

#include "document/canvas_prompts.h"
#include "document/canvas_view.h"
#include "document/dib_helper.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"

void CBitmapTool::OnPress(CPageCanvas& canvas, UINT, POINT p)
{
    const QString stepName = QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ貼り付け");
    // The deselection stays when no picture comes.
    CDocumentEdit edit(canvas, stepName);
    canvas.DeselectAll();
    canvas.StartDrag(p);
    ICanvasPrompts* prompts = canvas.GetPrompts();
    const QString path = prompts ? prompts->ChooseBitmapFile(canvas.GetBmpDspOption()) : QString();
    if (!path.isEmpty()) {
        DWORD size = 0;
        Status why;
        HDIB dib = CDibHelper::LoadPictureFile(path, &size, &why);
        // A file that fails to load and a picture that could not be added both end in the else
        // branch.
        if (const CPageObject* obj = dib ? canvas.AddBitmapObject(dib, size, p, stepName) : nullptr) {
            if (ICanvasView* view = canvas.GetView())
                view->ShowPlaced(*obj);
            // Asked for before Commit, while the edit is still open.
            edit.RepaintAll();
        } else if (prompts) {
            // Nothing is placed without a picture; the status bar says why.
            prompts->ShowStatusMessage(why.For(path).Message().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
    }
    canvas.SetTool(ID_TOOL_CURSOR);
    canvas.SetMouseDown(FALSE);
    edit.Commit();
}
