// The progress window of a long transfer: the configuration download and
// its verify, the firmware update and the flash erase. Shown modelessly, so
// the meters, the knob and the monitor keep working beside it. It shows the
// phase, blocks done of total, bytes, rate and time left, offers Cancel while
// the transfer allows it (and says why not once it does not), and at the end
// shows the outcome until the user closes it.
//
// It only shows what it is given; Cancel and the "Verify after download"
// check go back to its owner through the handlers.
#pragma once

#include "transfer/transfer_listener.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <string>

class wxButton;
class wxCheckBox;
class wxGauge;
class wxStaticText;

namespace varnel {

class TransferProgressDialog : public wxDialog {
public:
    enum class Kind {
        Configuration, // download or verify: offers "Verify after download"
        Firmware,      // update or erase: says when Cancel stops being offered
    };
    struct Handlers {
        std::function<void()> cancel;
        std::function<void(bool on)> verifyAfter; // Configuration only
    };

    // `detail` is a line under the title: the firmware file, the range.
    // `verifyAfter` is the check's first state (a verify alone shows none).
    TransferProgressDialog(wxWindow* parent, const std::string& title, Kind kind,
                           const std::string& detail, bool showVerifyAfter, bool verifyAfter,
                           Handlers handlers);
    ~TransferProgressDialog() override;

    // The latest progress; the controls follow it a few times a second.
    void ShowProgress(const TransferProgress& progress);
    // The firmware command's Cancel: offered or not, and the reason.
    void ShowCancelOffer(bool canCancel, const std::string& note);
    // A Cancel that was asked for: what happens now, or why it cannot.
    void ShowCancelAnswer(bool accepted, const std::string& text);
    // The outcome; Cancel becomes Close.
    void ShowEnd(const TransferEnd& end);
    bool Ended() const { return ended; }

private:
    void Build(const std::string& title, const std::string& detail, bool showVerifyAfter,
               bool verifyAfter);
    void Redraw();
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnRedrawTimer(wxTimerEvent& event);

    Kind kind;
    Handlers handlers;
    TransferProgress latest;
    bool dirty = false;
    bool ended = false;
    bool cancelAsked = false;
    std::chrono::steady_clock::time_point phaseSeen;
    TransferPhase shownPhase = TransferPhase::Idle;
    wxTimer redrawTimer;

    wxStaticText* phaseText = nullptr;
    wxGauge* gauge = nullptr;
    wxStaticText* blocksText = nullptr;
    wxStaticText* bytesText = nullptr;
    wxStaticText* rateText = nullptr;
    wxStaticText* timeLeftText = nullptr;
    wxCheckBox* verifyCheck = nullptr;
    wxStaticText* noteText = nullptr;
    wxStaticText* outcomeText = nullptr;
    wxButton* button = nullptr;
};

} // namespace varnel
