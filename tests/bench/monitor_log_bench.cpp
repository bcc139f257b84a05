// What logging costs the 25 ms tick: formatting a frame line, and appending
// lines to a multi-line text control like the monitor's as its log grows.
// The append figures need a display (run under xvfb-run); without one only the
// formatting is measured.
//
//   xvfb-run -a ./monitor_log_bench
#include "link/frame_codec.h"
#include "link/monitor_log.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

double NsSince(Clock::time_point start, long count) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

void PumpEvents() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        while (loop->Pending())
            loop->Dispatch();
    }
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

void MeasureFormatting() {
    uint8_t volume[varnel::kFrameCapacity];
    varnel::BuildVolumeFrame(volume, -30000, -30000);
    uint8_t meter[varnel::kFrameCapacity];
    varnel::BuildMeterFrame(meter, varnel::MeterReadings{});
    const long n = 200000;
    std::size_t sink = 0;

    auto start = Clock::now();
    for (long i = 0; i < n; ++i)
        sink += varnel::FormatFrameLine(volume, 10, 'S', "Tue Dec 15 02:00:00 2026").size();
    std::printf("format frame line (10 bytes):     %8.0f ns\n", NsSince(start, n));

    start = Clock::now();
    for (long i = 0; i < n; ++i)
        sink += varnel::TimeStamp(std::time(nullptr)).size();
    std::printf("time stamp (%%c, local time):      %8.0f ns\n", NsSince(start, n));

    start = Clock::now();
    for (long i = 0; i < n; ++i)
        sink += varnel::FormatMeterLine(meter, 18).size();
    std::printf("format meter line (18 bytes):     %8.0f ns\n", NsSince(start, n));
    if (sink == 0)
        std::printf("(nothing formatted)\n");
}

void MeasureAppends() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    auto* log = new wxTextCtrl(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(960, 320),
                               wxTE_MULTILINE | wxTE_READONLY);
    frame->Show();
    PumpEvents();

    uint8_t volume[varnel::kFrameCapacity];
    varnel::BuildVolumeFrame(volume, -30000, -30000);
    const std::string stamp = varnel::TimeStamp(std::time(nullptr));
    const wxString line = wxString::FromUTF8(varnel::FormatFrameLine(volume, 10, 'S', stamp));

    // A busy link logs about two frames a tick; a tick is 25 ms.
    const long batch = 1000;
    const long checkpoints[] = {0, 20000, 100000, 200000};
    long lines = 0;
    double first = 0;
    std::printf("\nappend one frame line to a log of N lines (shown, scrolled to the end):\n");
    for (long target : checkpoints) {
        while (lines < target) {
            // Grow the log quickly in big chunks; only the measured appends go line by line.
            wxString chunk;
            for (int i = 0; i < 5000 && lines < target; ++i, ++lines)
                chunk += line;
            log->AppendText(chunk);
            PumpEvents();
        }
        const auto start = Clock::now();
        double appendNs = 0;
        for (long i = 0; i < batch; ++i) {
            const auto before = Clock::now();
            log->AppendText(line);
            appendNs += std::chrono::duration<double, std::nano>(Clock::now() - before).count();
            if (i % 2 == 1)
                PumpEvents(); // a tick's worth, then the toolkit redraws
        }
        PumpEvents();
        const double ns = NsSince(start, batch);
        lines += batch;
        if (first == 0)
            first = ns;
        std::printf("  N = %6ld: %7.1f us per line in AppendText, %7.1f us with redraws "
                    "(%.2f x the empty log)\n",
                    target, appendNs / batch / 1000, ns / 1000, ns / first);
    }
    frame->Destroy();
    PumpEvents();
}

} // namespace

int main(int argc, char** argv) {
    MeasureFormatting();
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::printf("\nno display: text control appends not measured (run under xvfb-run)\n");
        return 0;
    }
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        MeasureAppends();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
