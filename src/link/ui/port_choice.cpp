/*
 * Fills a control from a PortList and turns a refused port change into a message box, keeping no
 * state of its own.
 */
#include "link/ui/port_choice.h"

#include "common/utf8_text.h"
#include "link/link_session.h"

#include <wx/ctrlsub.h>
#include <wx/msgdlg.h>

#include "common/ui/translation.h"

namespace varnel {

void FillPortChoice(wxItemContainer& control, const PortList& list, bool selectListed) {
    control.Clear();
    for (const std::string& name : list.names)
        control.Append(FromUtf8(name));
    // A negative selection means the list has no pick, and the control is left as filled.
    if (selectListed && list.selection >= 0)
        control.SetSelection(list.selection);
}

Result RefuseWhilePortHeld(wxWindow* parent, const LinkSession& link) {
    Result free = link.MayChangePort();
    if (!free)
        wxMessageBox(FromUtf8(free.Shown()), _("Port in use"), wxOK | wxICON_WARNING | wxCENTRE,
                     parent);
    return free;
}

} // namespace varnel
