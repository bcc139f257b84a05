#include "ampedit/ui/operation_disp.h"

namespace varnel {

OperationDisp::OperationDisp(wxWindow* parent)
    : DisplayLayoutPage(parent, {"OperationDisp", "OPERATION DISPLAY", false, "ID_COLOURSELECT",
                                 "ID_METERVERTICAL", "ID_METERHORIZONT", CheckerMode::Operation,
                                 &OperationFields}) {}

} // namespace varnel
