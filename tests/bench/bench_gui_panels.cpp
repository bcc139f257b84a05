// The front panel windows on their own (run under Xvfb), all six shown:
//  - the panel work of one tick that carries a meter update: both meters
//    given new levels and repainted;
//  - a change of the PC's volume and mute shown by the front panel and both
//    volume windows, which watch it, and everything repainted;
//  - a key press on the front panel until its knob is repainted;
//  - drawing the whole front panel once.
// Then the same panels in the real main window, all six open and docked,
// linked to a simulated amplifier that sends 20 meter frames a second:
//  - the time from a key press on the front panel to its 'V' frame reaching
//    the amplifier, with the real 25 ms timer (a change goes out on the
//    next tick);
//  - the 25 ms tick's duration, including the repaints it causes.
// Repaints are forced with Update(), so each figure includes the painting a
// tick causes. Prints figures; judges nothing.
#include "ampconf/amp_setting_record.h"
#include "app/ui/varnel_dialog.h"
#include "gui_bench.h"
#include "link/pc_volume.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "varnel_simulator.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace varnel;
using varnel::test::Percentile;
using varnel::test::PumpFor;
using Clock = std::chrono::steady_clock;

namespace {

void Report(const char* what, const std::vector<double>& ms) {
    std::printf("%-44s n=%4zu  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", what, ms.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
}

std::vector<double> Time(wxGUIEventLoop& loop, int runs, const std::function<void(int)>& step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        step(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        PumpFor(loop, 2); // what else the event loop has to do between ticks
    }
    return ms;
}

// A pop-up menu entry chosen as a click would choose it.
void ChooseEntry(VarnelDialog* window, const char* label) {
    wxMenu* menu = window->GetPopupMenu();
    wxMenuItem* item = menu->FindItem(menu->FindItem(label));
    if (item->IsCheckable())
        item->Check(!item->IsChecked());
    wxCommandEvent event(wxEVT_MENU, item->GetId());
    event.SetEventObject(menu);
    event.SetInt(item->IsChecked() ? 1 : 0);
    window->ProcessWindowEvent(event);
}

// One of the tool panel's panel toggles, pressed.
void PressToggle(VarnelDialog* window, const char* name) {
    auto* toggle = dynamic_cast<wxToggleButton*>(wxWindow::FindWindowByName(name, window));
    toggle->SetValue(!toggle->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
    event.SetEventObject(toggle);
    event.SetInt(toggle->GetValue() ? 1 : 0);
    toggle->ProcessWindowEvent(event);
}

// Paints whatever the tick (or a frame handled since the last one) left stale.
void RepaintPanels(VarnelDialog* window) {
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             window->FrontPanel()->Canvas(), window->SelectorWindow(), window->LeftMeter(),
             window->RightMeter(), window->RoundVolumeWindow(), window->SlideVolumeWindow()})
        w->Update();
}

bool PumpUntil(wxGUIEventLoop& loop, const std::function<bool()>& done, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        while (loop.Pending())
            loop.Dispatch();
        loop.DispatchTimeout(1);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

// The panels in the main window, against the simulator.
int MainWindowFigures(wxGUIEventLoop& loop) {
    SimulatorOptions simOptions;
    simOptions.meterRate = 20;
    VarnelSimulator sim(simOptions);
    if (const Result started = sim.Start(); !started) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", started.Message().c_str());
        return 1;
    }
    AppOptions options;
    options.port = sim.SlavePath();
    auto* window = new VarnelDialog(nullptr, wxID_ANY, options);
    window->Show();
    if (!PumpUntil(
            loop,
            [&] { return window->StartupDone() && window->Link().State() == LinkState::Linked; },
            5000)) {
        std::fprintf(stderr, "the main window did not link to the simulator\n");
        return 1;
    }
    ChooseEntry(window, "Meter Panel");
    ChooseEntry(window, "Slider Volume");
    PressToggle(window, "ID_SELECTORCONTROL");
    PressToggle(window, "ID_VOLUMECONTROL");
    PumpFor(loop, 500);
    AmpFace* face = window->FrontPanel();
    std::printf("\nin the main window, all six panels open and docked, %d meter frames/s:\n",
                simOptions.meterRate);

    // 1. Key press to 'V' frame at the amplifier, pressed at random moments
    // of the tick.
    std::mt19937 random(1);
    std::uniform_int_distribution<int> pause(0, 160);
    std::vector<double> latencyMs;
    for (int i = 0; i < 160; ++i) {
        const int32_t before = sim.VolumeMdb();
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = i % 2 ? WXK_DOWN : WXK_UP;
        key.SetEventObject(face->Canvas());
        const auto pressed = Clock::now();
        face->Canvas()->ProcessWindowEvent(key);
        if (!PumpUntil(
                loop, [&] { return sim.VolumeMdb() != before; }, 1000)) {
            std::fprintf(stderr, "a key press never reached the amplifier\n");
            return 1;
        }
        latencyMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
        PumpFor(loop, pause(random));
    }
    std::printf("key press on the front panel -> 'V' at the amplifier, %zu presses:\n",
                latencyMs.size());
    std::printf("  median %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms"
                " (goal: max < 60 ms, median < 30 ms)\n",
                Percentile(latencyMs, 0.5), Percentile(latencyMs, 0.9), Percentile(latencyMs, 0.99),
                Percentile(latencyMs, 1.0));

    // 2. The tick with its repaints: frames handled as they arrive (the
    // program's way; their repaints wait for the next Update) and handled by
    // the tick itself (every frame since the last tick in one go).
    window->StopTickTimer();
    for (bool onArrival : {true, false}) {
        window->HandleFramesOnArrival(onArrival ? VarnelDialog::FrameArrival::All
                                                : VarnelDialog::FrameArrival::InTheTick);
        std::vector<double> tickMs;
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end) {
            const auto start = Clock::now();
            window->MainTick();
            RepaintPanels(window);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            tickMs.push_back(ms);
            PumpFor(loop, std::max(1, 25 - static_cast<int>(ms)));
        }
        std::printf("tick with its repaints, frames handled %s, %zu ticks:\n",
                    onArrival ? "on arrival" : "in the tick", tickMs.size());
        std::printf("  median %.3f ms, p99 %.3f ms, max %.3f ms (goal: p99 <= 3 ms)\n",
                    Percentile(tickMs, 0.5), Percentile(tickMs, 0.99), Percentile(tickMs, 1.0));
    }
    window->Destroy();
    PumpFor(loop, 50);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the window system (run under xvfb-run)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    int status = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);

        AmpSettingRecord record;
        PcVolume pc;
        auto* face = new AmpFace(nullptr, record, pc);
        auto* selector = new SelectorDialog(nullptr);
        auto* left = new MeterDialog(nullptr, pc, "LEFT");
        auto* right = new MeterDialog(nullptr, pc, "RIGHT");
        auto* round = new VolRoundDialog(nullptr, pc);
        auto* slide = new VolSlideDialog(nullptr, pc);
        // The docked row: the front panel, and the others beside each other below it.
        face->Move(0, 0);
        int x = 0;
        for (wxWindow* w : std::initializer_list<wxWindow*>{selector, left, right, round, slide}) {
            w->Move(x, 220);
            x += w->GetSize().x;
        }
        for (wxWindow* w :
             std::initializer_list<wxWindow*>{face, selector, left, right, round, slide})
            w->Show();
        PumpFor(loop, 500);
        if (!face->HasMainPicture())
            std::fprintf(stderr, "note: front panel pictures not found (set VARNEL_PICTURE_DIR)\n");

        const int runs = 400;
        Report("meter update (both meters, repainted)", Time(loop, runs, [&](int i) {
                   const int level = int(300 * std::sin(i * 0.3)) - 200;
                   left->SetLevels(level, level + 80);
                   right->SetLevels(level - 40, level + 40);
                   left->Update();
                   right->Update();
               }));
        Report("volume and mute shown (3 windows, repainted)", Time(loop, runs, [&](int i) {
                   pc.VolumeFromAmp(-6000 + (i % 80) * 100);
                   pc.MuteFromAmp((i / 10) % 2);
                   face->Canvas()->Update();
                   round->Update();
                   slide->Update();
               }));
        Report("front panel key press to repainted knob", Time(loop, runs, [&](int i) {
                   wxKeyEvent key(wxEVT_KEY_DOWN);
                   key.m_keyCode = (i / 40) % 2 ? WXK_DOWN : WXK_UP;
                   key.SetEventObject(face->Canvas());
                   face->Canvas()->ProcessWindowEvent(key);
                   face->Canvas()->Update();
               }));
        wxBitmap target(face->GetClientSize());
        Report("front panel drawn whole into memory", Time(loop, 200, [&](int) {
                   wxMemoryDC dc(target);
                   face->Render(dc);
               }));

        for (wxWindow* w :
             std::initializer_list<wxWindow*>{face, selector, left, right, round, slide})
            w->Destroy();
        PumpFor(loop, 50);

        status = MainWindowFigures(loop);
    }
    wxEntryCleanup();
    return status;
}
