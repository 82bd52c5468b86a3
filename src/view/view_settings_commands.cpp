// The settings dialogs and the go-to-page dialog, opened from the view.

#include "dialogs/color_settings_dlg.h"
#include "dialogs/dir_settings_dlg.h"
#include "dialogs/page_dlg.h"
#include "document/page_canvas.h"
#include "media/dir_select_dlg.h"
#include "res/resource.h"
#include "view/kivelon_view.h"

void CKivelonView::BuildSettingsCommands()
{
    OnCommand(ID_OPTION_COLORS, [this](int) {
        CColorSettingsDlg dlg(this);
        if (dlg.DoModal() == IDOK)
            m_pCanvas->LoadFramePens();
        // Also after Cancel: the dialog covered part of the view.
        Repaint();
    });
    OnCommand(ID_OPTION_CURDIR, [this](int) {
        CDirSettingsDlg dlg(this);
        dlg.m_pfnChooseDir = DirChooserOf<CDirSelectDlg>(IDC_DIR_OK);
        dlg.DoModal();
    });
}

void CKivelonView::OnPageGoto()
{
    CPageCanvas* c = m_pCanvas;
    CPageDlg dlg(this);
    dlg.SetCurPage(c->GetCurPage());
    dlg.SetPageCount(c->GetPageCount());
    if (dlg.DoModal() != IDOK)
        return;
    c->SetCurPage(dlg.GetCurPage());
}
