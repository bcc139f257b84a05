#include "ampedit/ui/volume_change_disp.h"

namespace varnel {

VolumeChangeDisp::VolumeChangeDisp(wxWindow* parent)
    : DisplayLayoutPage(parent, {"VolumeChangeDisp", "VOLUME CHANGE DISPLAY", true,
                                 "ID_SOLIDCOLOURSELECT", "IDMETERVERTICAL", "ID_METERHORIZONTAL",
                                 CheckerMode::VolumeChange, &VolumeChangeFields}) {}

} // namespace varnel
