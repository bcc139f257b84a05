// varnelctl: the amplifier configuration from the command line.
//
//   varnelctl defaults -o FILE      the default definition with its pictures
//   varnelctl image -d FILE -o OUT  the EEPROM image a download would send
//   varnelctl render ...            what the amplifier's display will show
//   varnelctl diff A B              two configurations compared, setting by setting
//   varnelctl download|verify|readback|backup|restore|erase|firmware --port NAME ...
//                                   the transfers to and from the amplifier
//
// Exit status: 0 done, 1 the input or output failed (for a transfer: any
// failure, refusal or cancel), 2 the command line is wrong.

#include "config_commands.h"
#include "ctl_command.h"
#include "diff_command.h"
#include "transfer_commands.h"

#include "ampconf/picture_convert.h"

#include <wx/init.h>

#include <cstdio>

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "0.1.0"
#endif

using namespace varnel::ctl;

int main(int argc, char** argv) {
    CLI::App app("The Varnel amplifier's configuration and transfers from the command line.",
                 "varnelctl");
    app.footer("Relative picture paths in a definition are looked up in the working directory,\n"
               "then in the installed picture folder.\n"
               "Exit status: 0 done (a transfer: done and, where asked, verified), 1 a file\n"
               "could not be read or written or a transfer failed, was refused or cancelled,\n"
               "2 wrong usage.");
    // One help shows every command with its options, wherever it is asked for.
    app.set_help_flag();
    app.set_help_all_flag("-h,--help", "Show every command and option, then exit");
    app.set_version_flag("--version", std::string("varnelctl ") + VARNEL_VERSION);
    app.fallthrough();

    CtlAction action;
    AddDefaultsCommand(app, action);
    AddImageCommand(app, action);
    AddRenderCommand(app, action);
    AddDiffCommand(app, action);
    AddDownloadCommand(app, action);
    AddVerifyCommand(app, action);
    AddReadbackCommand(app, action);
    AddBackupCommand(app, action);
    AddRestoreCommand(app, action);
    AddEraseCommand(app, action);
    AddFirmwareCommand(app, action);

    if (argc < 2)
        return Usage("no command given");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(e);
        return Usage(e.what());
    }
    if (!action)
        return Usage("no command given");

    wxInitializer initializer;
    if (!initializer.IsOk())
        return Failure("the toolkit could not start");
    varnel::InitPictureDecoders();
    return action();
}
