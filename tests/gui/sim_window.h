// The main window as the program opens it, connected to a varnel-sim
// program, for window tests that watch what reaches the amplifier.
#pragma once

#include "app/ui/varnel_app.h"
#include "app/ui/varnel_dialog.h"
#include "gui_test.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "sim_process.h"
#include "text_helpers.h"
#include "working_directory.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace varnel::test {

// `size` random bytes (from `seed`) written as an Intel HEX firmware file
// `name` in `dir`, by srec_cat as a vendor's tools would; the bytes, or empty
// when srec_cat failed.
inline std::string WriteFirmwareFile(const ScratchDir& dir, const std::string& name,
                                     std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    std::ofstream(dir.File(name + ".bin"), std::ios::binary) << data;
    const int status = RunShell("cd " + ShellQuote(dir.Path()) + " && srec_cat " + name +
                                ".bin -binary -o " + name + " -intel -address-length=4")
                           .status;
    return status == 0 ? data : std::string();
}

// The progress window of `mainWindow` on screen (not one being torn down),
// or null.
inline wxWindow* ProgressWindowOf(wxWindow* mainWindow) {
    for (wxWindow* child : mainWindow->GetChildren())
        if (child->GetName() == "ID_TRANSFERPROGRESS" && child->IsShown() &&
            !child->IsBeingDeleted())
            return child;
    return nullptr;
}

// The text of the progress window's label `name` ("ID_TRANSFERPHASE"...);
// empty with no progress window.
inline std::string ProgressText(wxWindow* mainWindow, const char* name) {
    wxWindow* progress = ProgressWindowOf(mainWindow);
    auto* label = progress ? dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, progress))
                           : nullptr;
    // Wrapped lines read as the one text they are.
    std::string text = label ? label->GetLabel().utf8_string() : std::string();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The main window as the program opens it, on the port of a varnel-sim
// program, in a working directory of its own (the download writes its dump
// there).
class SimWindow {
public:
    // Starts the simulator with `simArgs`, then the main window on its port
    // with `options` (their port is the simulator's), and waits for the link.
    bool Start(const std::vector<std::string>& simArgs, AppOptions options = {}) {
        std::string error;
        if (!sim.Start(simArgs, &error)) {
            ADD_FAILURE() << "varnel-sim: " << error;
            return false;
        }
        options.port = sim.LinkPath();
        window = VarnelApp::OpenMainWindow(*wxTheApp, options);
        // The program's tick, counted as it comes (handlers bound later run
        // first, and this one hands the tick on).
        if (window)
            window->Bind(wxEVT_TIMER, [ticks = ticks](wxTimerEvent& event) {
                if (event.GetInterval() == LinkSession::kTickMs)
                    ++*ticks;
                event.Skip();
            });
        // The default pictures need both EEPROMs, as a user is told on the
        // first download; these tests are about the transfer, not the refusal.
        if (window)
            window->AmpSettings().eeprom2Type = 1;
        if (!WaitFor([&] { return window && window->Link().State() == LinkState::Linked; }, 10000))
            return false;
        // The handshake's 'N' 1 is written before the link counts as linked,
        // but the simulator logs it when it reads it: wait for that, so a
        // test that counts the frames from here does not count the handshake.
        for (int tries = 0; tries < 25; ++tries)
            if (sim.Apply("", "nflag 1", 200))
                return true;
        ADD_FAILURE() << "the simulator never took the handshake's N flag";
        return false;
    }
    ~SimWindow() {
        if (window)
            window->Destroy();
        PumpEvents(50);
    }

    bool Choose(const char* label) {
        return ChooseMenuEntry(window, window->GetPopupMenu(), label);
    }
    wxWindow* Named(const char* name, wxWindow* parent = nullptr) {
        return wxWindow::FindWindowByName(name, parent ? parent : window.get());
    }
    wxWindow* Progress() { return ProgressWindowOf(window); }
    std::string Text(const char* name) { return ProgressText(window, name); }
    std::string Memory(const char* option, const std::string& name) {
        (void)option;
        const std::string path = sim.PathFor(name);
        std::remove(path.c_str());
        EXPECT_TRUE(sim.Command("save"));
        EXPECT_TRUE(sim.WaitFile(path, 5000));
        return ReadFile(path);
    }
    // The frames the simulator received, as hex text.
    std::vector<std::string> Received() {
        std::vector<std::string> frames;
        for (const std::string& line : sim.LogLines())
            if (const std::size_t rx = line.find(" rx "); rx != std::string::npos)
                frames.push_back(line.substr(rx + 4));
        return frames;
    }
    // Those from index `from` on.
    std::vector<std::string> ReceivedSince(std::size_t from) {
        std::vector<std::string> frames = Received();
        frames.erase(frames.begin(), frames.begin() + std::min(from, frames.size()));
        return frames;
    }
    // Writes a marker on the line and waits until the simulator has logged
    // it: whatever the program wrote before this call came before it,
    // however late the simulator read it. Returns where the frames after the
    // marker start, for ReceivedBeforeMarker.
    std::size_t Mark() {
        std::vector<std::string> frames;
        return MarkIn(&frames) + 1;
    }
    // The frames received from `from` on, up to a marker written now
    // (markers left out).
    std::vector<std::string> ReceivedBeforeMarker(std::size_t from) {
        std::vector<std::string> frames;
        const std::size_t marker = MarkIn(&frames);
        std::vector<std::string> before;
        for (std::size_t i = from; i < marker; ++i)
            if (!SimProcess::IsMarker(frames[i]))
                before.push_back(frames[i]);
        return before;
    }
    // Waits until the program's own timer has ticked `count` times more:
    // what those ticks had to send has been written by then.
    bool WaitTicks(int count) {
        const int until = *ticks + count;
        return WaitFor([&] { return *ticks >= until; });
    }

    SimProcess sim;
    ScratchDir dir;
    WorkingDirectory cwd{dir.Path()};
    wxWeakRef<VarnelDialog> window;

private:
    // Writes a marker, waits until `frames` (what was received) holds it, and
    // returns its index there (the end of `frames` when it never came).
    std::size_t MarkIn(std::vector<std::string>* frames) {
        const std::string marker = sim.WriteMarker();
        EXPECT_FALSE(marker.empty()) << "the marker could not be written";
        std::size_t at = 0;
        const bool marked = !marker.empty() && WaitFor([&] {
            *frames = Received();
            at = static_cast<std::size_t>(std::find(frames->begin(), frames->end(), marker) -
                                          frames->begin());
            return at < frames->size();
        });
        EXPECT_TRUE(marked) << "the simulator never logged the marker " << marker;
        return at;
    }

    std::shared_ptr<int> ticks = std::make_shared<int>(0);
};

} // namespace varnel::test
