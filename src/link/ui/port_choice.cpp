#include "link/ui/port_choice.h"

#include "common/utf8_text.h"

#include <wx/ctrlsub.h>

namespace varnel {

void FillPortChoice(wxItemContainer& control, const PortList& list, bool selectListed) {
    control.Clear();
    for (const std::string& name : list.names)
        control.Append(FromUtf8(name));
    if (selectListed && list.selection >= 0)
        control.SetSelection(list.selection);
}

} // namespace varnel
