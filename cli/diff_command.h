// diff A B: two configurations (definition files or EEPROM images) compared
// setting by setting.
#pragma once

#include "ctl_command.h"

namespace varnel::ctl {

void AddDiffCommand(CLI::App& app, CtlAction& action);

} // namespace varnel::ctl
