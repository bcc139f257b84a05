/*
 * Sets up the shared DisplayLayoutPage as the volume change screen by passing its title, control
 * names, checker mode and field table.
 */
#include "ampedit/ui/volume_change_disp.h"

#include "common/translatable.h"

namespace varnel {

VolumeChangeDisp::VolumeChangeDisp(wxWindow* parent)
    : DisplayLayoutPage(parent, {"VolumeChangeDisp", N_("VOLUME CHANGE DISPLAY"), true,
                                 "ID_SOLIDCOLOURSELECT", "IDMETERVERTICAL", "ID_METERHORIZONTAL",
                                 CheckerMode::VolumeChange, &VolumeChangeFields}) {}

} // namespace varnel
