// The "Operation Display" tab: the screen the amplifier shows in normal
// operation. A name typed into its file field is stored and converted at
// once, as one chosen with "SELECT".
#pragma once

#include "ampedit/ui/display_layout_page.h"

namespace varnel {

class OperationDisp : public DisplayLayoutPage {
public:
    explicit OperationDisp(wxWindow* parent);
};

} // namespace varnel
