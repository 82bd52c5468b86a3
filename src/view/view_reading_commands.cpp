// 表示 → ｽﾗｲﾄﾞｼｮｰ: the book read on the whole screen from the current page.
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "res/resource.h"
#include "view/kivelon_view.h"
#include "view/reading_view.h"

void CKivelonView::BuildReadingCommands()
{
    OnCommand(ID_VIEW_SLIDESHOW, [this](int) { OnViewSlideShow(); });
    OnUpdate(ID_VIEW_SLIDESHOW, [this](CCmdUI* ui) { ui->Enable(!m_pCanvas->IsInPlaceEditing()); });
}

CReadingView* CKivelonView::ReadingView() const { return m_pReading; }

void CKivelonView::OnViewSlideShow()
{
    if (m_pReading) {
        m_pReading->activateWindow();
        return;
    }
    m_pReading = new CReadingView(*m_pCanvas, m_pCanvas->GetCurPage());
    // The music goes on; the menu offers what the music commands allow now.
    m_pReading->m_pfnCommandEnabled = [this](int id) {
        CCmdUI ui(id);
        return UpdateCommand(&ui) && ui.m_bEnabled;
    };
    m_pReading->m_pfnCommand = [this](int id) {
        CCmdUI ui(id);
        if (UpdateCommand(&ui) && ui.m_bEnabled)
            ExecuteCommand(id);
    };
    // The book it shows is about to go.
    connect(m_pDocument, &CKivelonDoc::canvasAboutToChange, m_pReading, &QWidget::close);
    connect(m_pReading, &CReadingView::closed, this, [this] {
        // Gone for the editor at once, though deleted later.
        m_pReading = nullptr;
        if (QWidget* frame = window()) {
            frame->activateWindow();
            frame->raise();
        }
        setFocus();
    });
    m_pReading->showFullScreen();
    m_pReading->activateWindow();
    m_pReading->setFocus();
}
