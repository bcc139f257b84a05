// The subcommands that talk to the amplifier: download, verify, readback,
// backup, restore, erase and firmware. Each opens the port, runs one transfer of the core to
// its end, shows a progress line while stderr is a terminal and prints a
// one-line summary. Exit 0 only on (verified) success, 1 on any failure,
// refusal or cancel (Ctrl-C asks the transfer to stop where it safely can),
// 2 for a wrong command line.
#pragma once

#include "ctl_command.h"

namespace varnel::ctl {

// download --port NAME [-d FILE] [--verify] [--speed BAUD]
void AddDownloadCommand(CLI::App& app, CtlAction& action);
// verify --port NAME [-d FILE]
void AddVerifyCommand(CLI::App& app, CtlAction& action);
// readback --port NAME [--start ADDR] [--length N] -o FILE
void AddReadbackCommand(CLI::App& app, CtlAction& action);
// backup --port NAME -o FILE [--length N]
void AddBackupCommand(CLI::App& app, CtlAction& action);
// restore --port NAME FILE [--verify]
void AddRestoreCommand(CLI::App& app, CtlAction& action);
// erase --port NAME
void AddEraseCommand(CLI::App& app, CtlAction& action);
// firmware --port NAME FILE.mcs
void AddFirmwareCommand(CLI::App& app, CtlAction& action);

} // namespace varnel::ctl
