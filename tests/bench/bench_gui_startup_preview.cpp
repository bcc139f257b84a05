// The startup page's animated preview inside the real amp settings dialog
// (run under Xvfb): what one 100 ms tick costs with the accent on all three
// points, from composing the frame in the core's pixel buffer to the window
// having painted it; and the same split into its steps.
// Prints figures; judges nothing. Goal: at most 1 ms a tick.
#include "ampconf/display_renderer.h"
#include "ampconf/ui/display_view.h"
#include "ampedit/ui/amp_setting.h"
#include "ampedit/ui/startup_display_setting.h"
#include "gui_bench.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/notebook.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

double CpuUs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

void Print(const char* what, const std::vector<double>& us) {
    std::printf("  %-44s median %6.0f us, p90 %6.0f us, p99 %6.0f us, max %6.0f us\n", what,
                Percentile(us, 0.5), Percentile(us, 0.9), Percentile(us, 0.99),
                *std::max_element(us.begin(), us.end()));
}

// An accent of the given side on a picture background, lit at all three
// points and fading (the costliest kind: every accent dot is mixed).
void UseAccent(AmpSettingRecord& r, int side) {
    r.startupBackground = 2;
    for (std::size_t i = 0; i < r.startupPixels.size(); ++i)
        r.startupPixels[i] = Colour::Rgb(uint8_t(i), uint8_t(i >> 8), 40);
    r.accentEnable = 1;
    r.accentWidth = side;
    r.accentHeight = side;
    for (int i = 0; i < side * side; ++i)
        r.accentPixels[static_cast<std::size_t>(i)] = Colour::Rgb(255, 255, 255);
    r.blinkType = 2;
    r.blinkHigh = 10;
    r.blinkLow = 10;
    r.blinkOffset = 5;
    for (int k = 0; k < 3; ++k)
        r.accentPoints[static_cast<std::size_t>(k)] = {1, 46 + 30 * k, 32};
}

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "needs a display: run under xvfb-run\n");
        return 1;
    }
    constexpr int kRounds = 3000;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        AmpSettingRecord record;
        auto* dialog = new AmpSetting(nullptr, record);
        dialog->Show();
        dialog->OuterNotebook()->SetSelection(1); // "Displays": the startup page in front
        PumpFor(loop, 300);
        auto* page = static_cast<StartupDisplaySetting*>(dialog->Page(AmpPage::StartupDisplay));
        DisplayView* preview = page->Preview();
        const std::array<bool, 3> all = {true, true, true};

        std::printf("startup preview, one 100 ms tick, accent on three points, GRADUALLY, "
                    "%d ticks each (goal: at most 1000 us a tick):\n",
                    kRounds);
        for (int side : {8, 24}) {
            UseAccent(record, side);
            std::printf(" accent %d x %d:\n", side, side);
            const double cpu0 = CpuUs();
            Print("whole tick (compose, copy, paint)", TimeEachUs(kRounds, [&] {
                      page->PreviewTick();
                      preview->Update();
                  }));
            // The wall time above includes waiting for the X server and for
            // the cores; this is what the program itself spends.
            std::printf("  %-44s mean   %6.0f us\n", "whole tick, this process's CPU time",
                        (CpuUs() - cpu0) / kRounds);
            DisplayBuffer frame;
            int step = 0;
            Print("compose in the pixel buffer", TimeEachUs(kRounds, [&] {
                      DrawStartupPreview(frame, record, step, all);
                      step = (step + 1) % 21;
                  }));
            Print("compose and copy into the bitmap",
                  TimeEachUs(kRounds, [&] { preview->Redraw(); }));
            Print("paint the bitmap", TimeEachUs(kRounds, [&] {
                      preview->Refresh(false);
                      preview->Update();
                  }));
        }
        dialog->Destroy();
        PumpFor(loop, 50);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
