// The configuration subcommands: defaults, image and render.
#pragma once

#include "ctl_command.h"

namespace varnel::ctl {

// defaults -o FILE: the definition of the default settings with their pictures.
void AddDefaultsCommand(CLI::App& app, CtlAction& action);
// image -d FILE -o OUT: the EEPROM image a download would send.
void AddImageCommand(CLI::App& app, CtlAction& action);
// render [-d FILE] --screen NAME -o OUT: what the amplifier's display shows.
void AddRenderCommand(CLI::App& app, CtlAction& action);

} // namespace varnel::ctl
