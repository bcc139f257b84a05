// The front panel windows on their own (run under Xvfb), all six shown:
//  - the panel work of one tick that carries a meter update: both meters
//    given new levels and repainted;
//  - one panel synchronisation: a volume and mute written into the front
//    panel and both volume windows, and everything repainted;
//  - a key press on the front panel until its knob is repainted;
//  - drawing the whole front panel once.
// Repaints are forced with Update(), so each figure includes the painting a
// tick causes. Prints figures; judges nothing.
#include "ampconf/amp_setting_record.h"
#include "panel/ui/amp_face.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace varnel;
using Clock = std::chrono::steady_clock;

namespace {

void Pump(wxGUIEventLoop& loop, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        while (loop.Pending())
            loop.Dispatch();
        loop.DispatchTimeout(1);
        wxTheApp->ProcessPendingEvents();
    }
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::size_t(p * (v.size() - 1))];
}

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
        Pump(loop, 2); // what else the event loop has to do between ticks
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the window system (run under xvfb-run)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);

        AmpSettingRecord record;
        auto* face = new AmpFace(nullptr, record);
        auto* selector = new SelectorDialog(nullptr);
        auto* left = new MeterDialog(nullptr, "LEFT");
        auto* right = new MeterDialog(nullptr, "RIGHT");
        auto* round = new VolRoundDialog(nullptr);
        auto* slide = new VolSlideDialog(nullptr);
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
        Pump(loop, 500);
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
        Report("panel synchronisation (3 windows, repainted)", Time(loop, runs, [&](int i) {
                   const int volume = -6000 + (i % 80) * 100;
                   const bool muted = (i / 10) % 2;
                   face->SetVolume(volume);
                   face->SetMuted(muted);
                   round->WriteVolume(volume);
                   round->WriteMuted(muted);
                   slide->WriteVolume(volume);
                   slide->SetMute(muted);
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
        Pump(loop, 50);
    }
    wxEntryCleanup();
    return 0;
}
