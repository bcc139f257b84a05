// Entry point of the window tests: a real wx application with an active event
// loop, in which a failed wx assertion fails the running test.
#include "gui_test.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <X11/Xlib.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assertion failed at " << file << ":" << line << " in " << func << ": "
                  << cond << " " << msg;
}

// Modal boxes shown by code under test would block the run: answer them at
// once with their default and note that they appeared.
// A test that drives a modal dialog as a user does has it shown for real:
// its steps run inside the dialog's own loop, once the dialog is up.
std::function<void(wxDialog*)> nextModalDriver;

class AnswerModals : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        // GTK's file chooser enters twice, its own ShowModal then the
        // dialog's: the one being driven is let through the second time.
        if (driven && driven.get() == dialog)
            return wxID_NONE;
        varnel::test::ModalSeen& seen = varnel::test::LastModal();
        ++seen.count;
        seen.title = dialog->GetTitle().utf8_string();
        seen.message.clear();
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            seen.message = box->GetMessage().utf8_string();
        seen.fileChooser = dynamic_cast<wxFileDialogBase*>(dialog) != nullptr;
        if (nextModalDriver) {
            auto driver = std::move(nextModalDriver);
            nextModalDriver = nullptr;
            wxWeakRef<wxDialog> shown(dialog);
            driven = dialog;
            wxTheApp->CallAfter([driver, shown] {
                if (shown)
                    driver(shown.get());
            });
            return wxID_NONE;
        }
        return wxID_OK;
    }
    void Exit(wxDialog* dialog) override {
        if (driven.get() == dialog)
            driven = nullptr;
    }

private:
    wxWeakRef<wxDialog> driven;
};

int toolkitCriticals = 0;

// Every message of the toolkit still reaches the output as before; critical
// ones (GTK's "assertion failed", which a user starting the program from a
// terminal sees) are also counted, for the tests that keep a window free of
// them.
GLogWriterOutput CountCriticals(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer data) {
    if (level & G_LOG_LEVEL_CRITICAL)
        ++toolkitCriticals;
    return g_log_writer_default(level, fields, count, data);
}

} // namespace

namespace varnel::test {

int ToolkitCriticalCount() {
    return toolkitCriticals;
}

void DriveNextModal(std::function<void(wxDialog*)> driver) {
    nextModalDriver = std::move(driver);
}

void WithDialog(const std::function<void()>& action, const std::function<void(wxDialog*)>& steps) {
    auto driven = std::make_shared<bool>(false);
    DriveNextModal([steps, driven](wxDialog* dialog) {
        wxWeakRef<wxDialog> shown(dialog);
        WaitFor([&] { return !shown || shown->IsShownOnScreen(); });
        if (shown)
            WaitStill(dialog); // the user clicks it where it stands
        if (shown)
            steps(dialog);
        if (!WaitFor([&] { return !shown || !shown->IsModal(); }, 3000)) {
            ADD_FAILURE() << "the dialog is still open";
            shown->EndModal(wxID_CANCEL);
        }
        *driven = true;
    });
    action();
    // A press opens its dialog a moment later, once the press is handled.
    if (!WaitFor([&] { return *driven; }, 10000)) {
        ADD_FAILURE() << "no dialog opened";
        DriveNextModal(nullptr);
    }
    PumpEvents(50);
}

ModalSeen& LastModal() {
    static ModalSeen seen;
    return seen;
}

void PumpEvents(int ms) {
    WaitFor([] { return false; }, ms);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (loop) {
            while (loop->Pending())
                loop->Dispatch();
            loop->DispatchTimeout(5);
        }
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

} // namespace varnel::test

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    // Listing the tests needs no display (gtest consumes the flag, so look
    // before it does).
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    g_log_set_writer_func(CountCriticals, nullptr, nullptr);
    if (listing)
        return RUN_ALL_TESTS();

    // The developer's own PC settings (a default port, say) must not reach
    // the windows under test: they read and write a private folder. So do
    // the backups a download makes.
    char configDir[] = "/tmp/varnel-gui-config-XXXXXX";
    if (::mkdtemp(configDir))
        ::setenv("XDG_CONFIG_HOME", configDir, 1);
    char dataDir[] = "/tmp/varnel-gui-data-XXXXXX";
    if (::mkdtemp(dataDir))
        ::setenv("XDG_DATA_HOME", dataDir, 1);

    // An X server without clients resets itself, and refuses connections
    // while it does: hold one connection open until the toolkit has its own.
    Display* holding = nullptr;
    for (int attempt = 0; attempt < 50 && !holding; ++attempt) {
        holding = XOpenDisplay(nullptr);
        if (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Whatever the toolkit says while starting goes to the test's output.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the window system (is DISPLAY set? run under xvfb-run)\n");
        return 1;
    }
    if (holding)
        XCloseDisplay(holding);
    wxSetAssertHandler(FailOnAssert);
    AnswerModals hook;
    hook.Register();
    int result;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
    }
    hook.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
