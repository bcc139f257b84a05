// The one way a window fills its list of ports: the names of a PortList in
// its order, the list's own pick selected. The port settings and power
// dialogs and the PC settings' communication page all offer ports this way.
#pragma once

#include "link/port_list.h"

class wxItemContainer;

namespace varnel {

// Replaces the control's entries (a wxChoice, a wxComboBox) with the list's
// names; with `selectListed`, selects the list's pick where it has one.
void FillPortChoice(wxItemContainer& control, const PortList& list, bool selectListed = true);

} // namespace varnel
