// varnelctl: the amplifier configuration from the command line.
//
//   varnelctl defaults -o FILE      the default definition with its pictures
//   varnelctl image -d FILE -o OUT  the EEPROM image a download would send
//   varnelctl render ...            what the amplifier's display will show
//
// Exit status: 0 done, 1 the input or output failed, 2 the command line is wrong.

#include "config_commands.h"
#include "ctl_command.h"

#include "ampconf/picture_convert.h"

#include <wx/init.h>

#include <cstdio>

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "0.1.0"
#endif

using namespace varnel::ctl;

int main(int argc, char** argv) {
    CLI::App app("The Varnel amplifier's configuration from the command line.", "varnelctl");
    app.footer("Relative picture paths in a definition are looked up in the working directory,\n"
               "then in the installed picture folder.\n"
               "Exit status: 0 done, 1 a file could not be read or written, 2 wrong usage.");
    // One help shows every command with its options, wherever it is asked for.
    app.set_help_flag();
    app.set_help_all_flag("-h,--help", "Show every command and option, then exit");
    app.set_version_flag("--version", std::string("varnelctl ") + VARNEL_VERSION);
    app.fallthrough();

    CtlAction action;
    AddDefaultsCommand(app, action);
    AddImageCommand(app, action);
    AddRenderCommand(app, action);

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
