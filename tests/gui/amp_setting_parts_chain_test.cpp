// The whole chain on a fresh install, through the program's start-up against
// the varnel-sim program: "Amp Setting" opened from an empty working
// directory, the second EEPROM named (the default pictures need it), "Save
// Definition", then "Download" in the dialog puts exactly that file's image
// into the amplifier.
#include "ampconf/amp_down_data.h"
#include "ampconf/definition_file.h"
#include "ampedit/ui/amp_setting.h"
#include "app/ui/varnel_app.h"
#include "app/ui/varnel_dialog.h"
#include "gui_test.h"
#include "scratch_dir.h"
#include "sim_process.h"
#include "sim_window.h"
#include "text_helpers.h"
#include "working_directory.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace varnel;
using namespace varnel::test;

TEST(AmpSettingChain, FreshInstallSaveThenDownloadPutsThatFileIntoTheAmplifier) {
    SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start({"--baud", "460800", "--eeprom-out", sim.PathFor("eeprom.bin")}, &error))
        << error;
    ScratchDir dir;
    WorkingDirectory cwd{dir.Path()};
    ASSERT_TRUE(std::filesystem::is_empty(dir.Path()));

    AppOptions options;
    options.port = sim.LinkPath();
    wxWeakRef<VarnelDialog> window(VarnelApp::OpenMainWindow(*wxTheApp, options));
    ASSERT_TRUE(
        WaitFor([&] { return window && window->Link().State() == LinkState::Linked; }, 10000));
    // In the settings dialog, in its own loop: the default pictures need
    // more than the first EEPROM, so the user names the second, as the
    // download's refusal asks; then "Save Definition" and "Download", and
    // the dialog closed once the download shows its progress.
    WithDialog(
        [&] { ASSERT_TRUE(ChooseMenuEntry(window, window->GetPopupMenu(), "Amp Setting")); },
        [&](wxDialog* dialog) {
            auto* settings = dynamic_cast<AmpSetting*>(dialog);
            ASSERT_NE(settings, nullptr) << dialog->GetTitle();
            Choose(dynamic_cast<wxChoice*>(wxWindow::FindWindowByName("ID_EEPROM2SEL", settings)),
                   1);
            Press(settings->SaveButton());
            Press(settings->DownloadButton());
            EXPECT_TRUE(WaitFor([&] { return !ProgressText(window, "ID_TRANSFERPHASE").empty(); }))
                << "no progress window; last question: " << LastModal().title << ": "
                << LastModal().message;
            Press(settings->CloseButton());
        });
    ASSERT_TRUE(std::filesystem::exists(dir.File("varnelamp.cnf")));
    ASSERT_TRUE(WaitFor(
        [&] { return ProgressText(window, "ID_TRANSFERPHASE") == "Done, verified"; }, 90000))
        << ProgressText(window, "ID_TRANSFERPHASE") << " "
        << ProgressText(window, "ID_TRANSFEROUTCOME");

    AmpSettingRecord saved;
    ASSERT_TRUE(LoadDefinition(saved, dir.File("varnelamp.cnf")).Ok());
    AmpDownData image(saved);
    image.BuildImage();
    const std::string path = sim.PathFor("eeprom.bin");
    std::remove(path.c_str());
    ASSERT_TRUE(sim.Command("save"));
    ASSERT_TRUE(sim.WaitFile(path, 5000));
    const std::string eeprom = ReadFile(path);
    ASSERT_GE(eeprom.size(), image.imageEnd);
    std::size_t differing = 0;
    for (uint32_t a = 0; a < image.imageEnd; ++a)
        if (static_cast<uint8_t>(eeprom[a]) != image.imageBytes[a])
            ++differing;
    EXPECT_EQ(differing, 0u) << "of " << image.imageEnd << " bytes";

    window->Destroy();
    PumpEvents(50);
}
