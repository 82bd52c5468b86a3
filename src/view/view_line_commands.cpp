// The line commands: the shape, width and style that the line tool gives to the
// next drawings. They change no existing drawing, selected or not, and need no
// repaint. The two colour commands set the colours of new drawings with the
// line tool, and change those of the selected drawings.

#include <span>

#include "document/page_canvas.h"
#include "res/resource.h"
#include "view/kivelon_view.h"

namespace {
constexpr int kShapes[] = {ID_LINE_STRAIGHT,    ID_LINE_RECT,           ID_LINE_ELLIPSE,
                           ID_LINE_RECT_FILLED, ID_LINE_ELLIPSE_FILLED, ID_LINE_FREEHAND};
constexpr int kWidths[] = {ID_LINE_WIDTH1, ID_LINE_WIDTH2, ID_LINE_WIDTH3, ID_LINE_WIDTH4};
constexpr int kStyles[] = {ID_LINE_SOLID, ID_LINE_DASHED};

struct LineSetting {
    int (CPageCanvas::*get)() const;
    void (CPageCanvas::*set)(int);
    std::span<const int> commands;
};
constexpr LineSetting kSettings[] = {
    {&CPageCanvas::GetDrawShape, &CPageCanvas::SetDrawShape, kShapes},
    {&CPageCanvas::GetDrawWidth, &CPageCanvas::SetDrawWidth, kWidths},
    {&CPageCanvas::GetDrawStyle, &CPageCanvas::SetDrawStyle, kStyles},
};
}  // namespace

void CKivelonView::BuildLineCommands()
{
    for (const LineSetting& s : kSettings) {
        const auto get = s.get;
        const auto set = s.set;
        for (int id : s.commands) {
            OnCommand(id, [this, get, set](int cmd) {
                CPageCanvas* canvas = m_pCanvas;
                if ((canvas->*get)() != cmd)
                    (canvas->*set)(cmd);
            });
            // Grey unless the line tool is active; then the current value is checked.
            OnUpdate(id, [this, get](CCmdUI* ui) {
                CPageCanvas* canvas = m_pCanvas;
                if (canvas->GetTool() != ID_TOOL_LINE) {
                    ui->Enable(false);
                    return;
                }
                ui->Enable(true);
                ui->SetCheck((canvas->*get)() == ui->m_nID ? 1 : 0);
            });
        }
    }
    for (int id : {ID_LINE_COLOR, ID_LINE_FILL_COLOR}) {
        OnCommand(id, [this](int cmd) { m_pCanvas->ChooseLineColor(cmd); });
        OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_pCanvas->CanChooseLineColor(ui->m_nID)); });
    }
}
