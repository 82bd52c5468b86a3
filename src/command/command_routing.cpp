/*
 * Finds handlers by command number in tables of inclusive ranges and tries a list of targets in
 * order. Run and update handlers are stored as separate entries, so a command may have either one
 * alone. Where ranges overlap within a target, the entry added first wins.
 */
#include "command/command_routing.h"

bool CCmdTarget::ExecuteCommand(int id)
{
    for (const Entry& e : m_map)
        if (e.handler && id >= e.first && id <= e.last) {
            e.handler(id);
            return true;
        }
    return false;
}

bool CCmdTarget::HasHandler(int id) const
{
    for (const Entry& e : m_map)
        if (e.handler && id >= e.first && id <= e.last)
            return true;
    return false;
}

bool CCmdTarget::UpdateCommand(CCmdUI* ui)
{
    for (const Entry& e : m_map)
        if (e.update && ui->m_nID >= e.first && ui->m_nID <= e.last) {
            // True even when the handler asked to continue; the router checks that flag itself.
            e.update(ui);
            return true;
        }
    return false;
}

void CCmdTarget::OnCommandRange(int first, int last, Handler h) { m_map.push_back(Entry{first, last, std::move(h), {}}); }

void CCmdTarget::OnUpdateRange(int first, int last, UpdateHandler u) { m_map.push_back(Entry{first, last, {}, std::move(u)}); }

bool CCommandRouter::Execute(int id)
{
    for (CCmdTarget* t : m_targets)
        if (t && t->ExecuteCommand(id))
            return true;
    return false;
}

void CCommandRouter::Update(CCmdUI* ui)
{
    for (CCmdTarget* t : m_targets) {
        // Reset for each target, so an earlier target's request to continue does not count for the
        // next.
        ui->m_bContinueRouting = false;
        if (t && t->UpdateCommand(ui) && !ui->m_bContinueRouting)
            return;
    }
    bool handled = false;
    for (CCmdTarget* t : m_targets)
        handled = handled || (t && t->HasHandler(ui->m_nID));
    // Replaces any enabled state set by handlers that passed the decision on.
    ui->Enable(handled);
}

bool CCommandRouter::IsEnabled(int id)
{
    CCmdUI ui(id);
    Update(&ui);
    return ui.m_bEnabled;
}
