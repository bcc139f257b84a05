// The "Volume Change Display" tab: the screen the amplifier shows for a while
// after each volume change, with its switch and time. A typed file name is
// stored, but only "SELECT" converts the picture: the slot keeps what the
// definition file or the last choice put there.
#pragma once

#include "ampedit/ui/display_layout_page.h"

namespace varnel {

class VolumeChangeDisp : public DisplayLayoutPage {
public:
    explicit VolumeChangeDisp(wxWindow* parent);
};

} // namespace varnel
