// The one way a window fills its list of ports: the names of a PortList in
// its order, the list's own pick selected. The port settings and power
// dialogs and the PC settings' communication page all offer ports this way.
// And the one way the two port dialogs refuse an OPEN or CLOSE while a
// transfer holds the port.
#pragma once

#include "common/result.h"
#include "link/port_list.h"

class wxItemContainer;
class wxWindow;

namespace varnel {

class LinkSession;

// Replaces the control's entries (a wxChoice, a wxComboBox) with the list's
// names; with `selectListed`, selects the list's pick where it has one.
void FillPortChoice(wxItemContainer& control, const PortList& list, bool selectListed = true);

// While a transfer holds the port, says which in a box the user must answer
// over `parent`, and returns the refusal; success while the port is free.
Result RefuseWhilePortHeld(wxWindow* parent, const LinkSession& link);

} // namespace varnel
