// The live link inside the real main window (run under Xvfb):
//  - frame handling latency: from the device writing a frame's last byte to
//    the frame handler having run on the GUI thread;
//  - the 25 ms tick's duration with the monitor shown and 50 meter frames a
//    second arriving.
// Prints figures; judges nothing.
#include "app/ui/varnel_dialog.h"
#include "gui_bench.h"
#include "link/ui/port_history.h"
#include "pty_pair.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace varnel;
using varnel::test::Percentile;
using varnel::test::PumpFor;
using Clock = std::chrono::steady_clock;

namespace {

// When the amplifier's volume last reached the PC's.
struct TimedVolume : PcVolumeObserver {
    Clock::time_point handledAt;
    std::atomic<int> volumes{0};
    void VolumeChanged(int32_t) override {
        handledAt = Clock::now();
        ++volumes;
    }
};

std::vector<uint8_t> Status() {
    uint8_t f[26];
    BuildStatusFrame(f, 26, -30000, false, 1);
    return {f, f + 26};
}

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "needs a display: run under xvfb-run\n");
        return 1;
    }
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        varnel::test::PtyPair amp;
        AppOptions options;
        options.port = amp.SlavePath();
        auto* dialog = new VarnelDialog(nullptr, wxID_ANY, options);
        TimedVolume timed;
        const PcVolume::Watch watch = dialog->Link().Volume().Observe(timed);
        dialog->Show();
        dialog->Monitor()->Show();
        dialog->StopTickTimer(); // the bench drives the tick itself
        if (!dialog->Link().IsPortOpen()) {
            std::fprintf(stderr, "cannot open the pty\n");
            return 1;
        }
        dialog->MainTick(); // status request
        amp.Write(Status());
        for (int i = 0; i < 200 && dialog->Link().State() != LinkState::Linked; ++i)
            PumpFor(loop, 5);
        amp.Read(64, 50);

        // 1. Latency of a 'V' frame from the amplifier to its handler.
        std::vector<double> latencyUs;
        for (int i = 0; i < 300; ++i) {
            uint8_t v[10];
            BuildVolumeFrame(v, -40000 + (i % 50) * 100, 0);
            const int before = timed.volumes;
            amp.Write(std::vector<uint8_t>(v, v + 10));
            const auto written = Clock::now();
            while (timed.volumes == before && Clock::now() - written < std::chrono::seconds(1)) {
                loop.DispatchTimeout(1);
                wxTheApp->ProcessPendingEvents();
            }
            latencyUs.push_back(
                std::chrono::duration<double, std::micro>(timed.handledAt - written).count());
            PumpFor(loop, 2);
        }
        std::printf("frame handling latency ('V' written -> handler ran), %zu frames:\n",
                    latencyUs.size());
        std::printf("  median %.0f us, p90 %.0f us, p99 %.0f us (goal: median <= 2000 us)\n",
                    Percentile(latencyUs, 0.5), Percentile(latencyUs, 0.9),
                    Percentile(latencyUs, 0.99));

        // 2. Tick duration under 50 meter frames a second, monitor shown.
        for (bool onArrival : {true, false}) {
            dialog->HandleFramesOnArrival(onArrival ? VarnelDialog::FrameArrival::All
                                                    : VarnelDialog::FrameArrival::InTheTick);
            std::atomic<bool> run{true};
            std::thread meters([&] {
                MeterReadings r{48768, 40000, 60000, 52000};
                uint8_t f[18];
                BuildMeterFrame(f, r);
                while (run) {
                    amp.Write(std::vector<uint8_t>(f, f + 18));
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            std::vector<double> tickUs;
            const auto end = Clock::now() + std::chrono::seconds(4);
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                dialog->MainTick();
                tickUs.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                PumpFor(loop, 25);
                amp.Read(1 << 16, 0); // keep the line drained
            }
            run = false;
            meters.join();
            std::printf("tick duration, monitor shown, 50 meter frames/s, frames handled %s,"
                        " %zu ticks:\n",
                        onArrival ? "on arrival" : "in the tick", tickUs.size());
            std::printf("  median %.0f us, p99 %.0f us, max %.0f us (goal: p99 <= 2000 us)\n",
                        Percentile(tickUs, 0.5), Percentile(tickUs, 0.99), Percentile(tickUs, 1.0));
        }
        dialog->Destroy();
        PumpFor(loop, 20);
    }
    wxEntryCleanup();
    return 0;
}
