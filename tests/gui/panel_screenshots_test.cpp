// Pictures of each front panel window as a user sees it, for looking at:
// written only when VARNEL_SCREENSHOT_DIR names a folder.
#include "ampconf/amp_setting_record.h"
#include "gui_test.h"
#include "link/link_session.h"
#include "link/port_manager.h"
#include "link/ui/power_swith.h"
#include "link_recorder.h"
#include "panel/pc_setting_record.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/pc_setting.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "screen_shots.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace varnel;
using varnel::test::PumpEvents;
using varnel::test::WaitFor;

namespace {

// The screen round a set of windows, with a margin, as a PNG, once each
// window has been painted.
void Shoot(const char* name, std::initializer_list<wxWindow*> windows) {
    wxRect area;
    std::vector<std::shared_ptr<bool>> painted;
    for (wxWindow* w : windows) {
        // The handler stays bound after Shoot returns, since nothing unbinds it, so it shares
        // ownership of the flag. A window shot twice gains a second handler with its own flag.
        auto seen = std::make_shared<bool>(false);
        painted.push_back(seen);
        w->Bind(wxEVT_PAINT, [seen](wxPaintEvent& event) {
            *seen = true;
            // Lets the event go on to the window's own paint handling, which would otherwise be
            // passed over.
            event.Skip();
        });
        wxGetTopLevelParent(w)->Show();
        w->Refresh();
    }
    // A failed wait returns from Shoot alone; the test goes on to its next picture.
    for (const auto& seen : painted)
        ASSERT_TRUE(WaitFor([&] { return *seen; })) << name;
    // Where the window manager puts them.
    for (wxWindow* w : windows) {
        varnel::test::WaitStill(wxGetTopLevelParent(w));
        // The first window replaces the empty rectangle, and later ones widen it.
        area = area.IsEmpty() ? w->GetScreenRect() : area.Union(w->GetScreenRect());
    }
    area.Inflate(8);
    // The margin can reach past the screen's edge: a window at x = 5 gives -3, which is clipped to
    // 0.
    area.Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
    varnel::test::SaveScreenArea(area, name); // once the controls have painted too
}

// The Main Panel page with its Volume tab chosen.
void ShowVolumeTab(PcSetting* settings) {
    settings->Pages()->SetSelection(1);
    // The search covers this page and what it holds. The cast gives null both for no match and for
    // a window of another type, so one check serves both.
    auto* tabs = dynamic_cast<wxNotebook*>(
        wxWindow::FindWindowByName("ID_NOTEBOOK1", settings->Pages()->GetPage(1)));
    ASSERT_NE(tabs, nullptr);
    tabs->SetSelection(1);
}

} // namespace

TEST(PanelScreenshots, EachWindow) {
    if (varnel::test::ScreenshotDir().empty())
        GTEST_SKIP() << "set VARNEL_SCREENSHOT_DIR to write the pictures";

    AmpSettingRecord ampRecord;
    PcVolume pc;
    auto* face = new AmpFace(nullptr, ampRecord, pc);
    face->Move(40, 40);
    pc.VolumeFromAmp(-2000);
    Shoot("front_panel.png", {face->Canvas()});
    // No link: the lamp is dark, and a refused step says why.
    pc.SetLinked(false);
    pc.SetVolume(0);
    Shoot("front_panel_no_link.png", {face->Canvas()});
    pc.SetLinked(true);

    auto* round = new VolRoundDialog(nullptr, pc);
    round->Move(40, 300);
    pc.VolumeFromAmp(-2025);
    Shoot("volume_round.png", {round});

    auto* slide = new VolSlideDialog(nullptr, pc);
    slide->Move(260, 300);
    // The round window follows this too, as both share pc; the picture of the two without a link
    // therefore shows one volume.
    pc.VolumeFromAmp(-2500);
    Shoot("volume_slide.png", {slide});
    pc.SetLinked(false);
    Shoot("volume_windows_no_link.png", {round, slide});
    pc.SetLinked(true);

    auto* selector = new SelectorDialog(nullptr);
    selector->Move(800, 300);
    Shoot("selector.png", {selector});

    auto* left = new MeterDialog(nullptr, pc, "LEFT");
    auto* right = new MeterDialog(nullptr, pc, "RIGHT");
    left->Move(40, 600);
    // Set flush against the left meter by its width, so the two share one picture without a gap.
    right->Move(40 + left->GetSize().x, 600);
    // Levels are in tenths of a decibel: -12.0 dB for the VU needle and -4.0 dB for the peak.
    left->SetLevels(-120, -40);
    right->SetLevels(-180, 25);
    pc.SetMeterGain(200);
    right->SetAlarm(true);
    Shoot("meters.png", {left, right});

    PortManager ports;
    varnel::test::LinkRecorder recorder;
    // Built on the ports and the recorder, it is declared after them and so destroyed before them.
    LinkSession link(ports, recorder);
    auto* power = new PowerSwith(nullptr, link);
    power->Move(760, 600);
    Shoot("power_dialog.png", {power});
    {
        varnel::test::ScopedLanguage japanese(UiLanguage::Japanese);
        // Made inside the block so that it is built while Japanese is in force; the dialog above
        // was built before the switch.
        auto* powerJa = new PowerSwith(nullptr, link);
        powerJa->Move(760, 300);
        Shoot("power_dialog_ja.png", {powerJa});
        powerJa->Destroy();
    }

    PcSettingRecord pcRecord;
    pcRecord.powerSwitchEnabled = true;
    pcRecord.powerSwitchX = 102;
    pcRecord.powerSwitchY = 141;
    pcRecord.volumeImagePath = AmpFace::kKnobPicture;
    auto* settings = new PcSetting(nullptr, pcRecord, link, "");
    for (wxWindow* w :
         std::initializer_list<wxWindow*>{face, round, slide, selector, left, right, power})
        w->Destroy();
    // Destroying a top-level window is put off until the event loop is idle; pumping lets the old
    // windows go before the settings window takes their place on the screen.
    PumpEvents(200);
    settings->Move(40, 40);
    Shoot("pc_settings.png", {settings});
    ShowVolumeTab(settings);
    Shoot("pc_settings_volume.png", {settings});
    settings->Pages()->SetSelection(0);
    Shoot("pc_settings_communication.png", {settings});
    settings->Destroy();
    PumpEvents(100);
    {
        varnel::test::ScopedLanguage japanese(UiLanguage::Japanese);
        auto* settingsJa = new PcSetting(nullptr, pcRecord, link, "");
        settingsJa->Move(40, 40);
        Shoot("pc_settings_ja.png", {settingsJa});
        ShowVolumeTab(settingsJa);
        Shoot("pc_settings_volume_ja.png", {settingsJa});
        settingsJa->Destroy();
    }
}
