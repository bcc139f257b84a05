/*
 * Supplies the title, control names, checker mode and field table that make the shared layout page
 * the operation screen.
 */
#include "ampedit/ui/operation_disp.h"

#include "common/translatable.h"

namespace varnel {

OperationDisp::OperationDisp(wxWindow* parent)
    : DisplayLayoutPage(parent, {"OperationDisp", N_("OPERATION DISPLAY"), false, "ID_COLOURSELECT",
                                 "ID_METERVERTICAL", "ID_METERHORIZONT", CheckerMode::Operation,
                                 &OperationFields}) {}

} // namespace varnel
