// The progress window of a long transfer: the configuration download and
// its verify, the firmware update and the flash erase. Shown modelessly, so
// the meters, the knob and the monitor keep working beside it. It shows the
// phase, blocks done of total, bytes, rate and time left, offers Cancel while
// the transfer allows it (and says why not once it does not), and at the end
// shows the outcome until the user closes it.
//
// The download's window also offers "Back up the amplifier's configuration
// first": a choice kept for the downloads to come, so a change while one runs
// applies to the next, and the window says so. When a backup was made, the
// window names its file.
//
// It only shows what it is given; Cancel and the two checks go back to its
// owner through the handlers. It stands over the window it was opened from
// (ShowOver), and once the user closes it that window has the keyboard back.
#pragma once

#include "transfer/transfer_listener.h"

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <string>

class wxButton;
class wxCheckBox;
class wxGauge;
class wxStaticText;

namespace varnel {

// A transfer's end as a window says it: in the windows' language where core
// made it with its values (TransferEnd::Tell), else the marked text looked up.
wxString ShownEnd(const TransferEnd& end);

class TransferProgressDialog : public wxDialog {
public:
    enum class Kind {
        Configuration, // download or verify: offers "Verify after download"
        Firmware,      // update or erase: says when Cancel stops being offered
    };
    struct Handlers {
        std::function<void()> cancel;
        std::function<void(bool on)> verifyAfter; // Configuration only
        std::function<void(bool on)> backupFirst; // the download's window only
    };
    // The checks a window offers and their first states (a verify alone
    // offers none).
    struct Checks {
        bool showVerifyAfter = false;
        bool verifyAfter = true;
        bool showBackupFirst = false;
        bool backupFirst = false;
    };

    // `detail` is a line under the title: the firmware file, the range.
    TransferProgressDialog(wxWindow* parent, const std::string& title, Kind kind,
                           const std::string& detail, const Checks& checks, Handlers handlers);
    ~TransferProgressDialog() override;

    // Shows the window over `opener`, the window its command came from (a
    // panel, or the amp settings dialog that stays open under it).
    void ShowOver(wxWindow* opener);

    // The latest progress; the controls follow it a few times a second.
    void ShowProgress(const TransferProgress& progress);
    // The firmware command's Cancel: offered or not, and the reason.
    void ShowCancelOffer(bool canCancel, const std::string& note);
    // A Cancel that was asked for: what happens now, or why it cannot.
    void ShowCancelAnswer(bool accepted, const std::string& text);
    // The backup before the download: where it goes, where it went, or why
    // it failed (`failed` shows it as an error).
    void ShowBackup(const std::string& text, bool failed = false);
    // The outcome; Cancel becomes Close.
    void ShowEnd(const TransferEnd& end);

private:
    void Build(const std::string& title, const std::string& detail, const Checks& checks);
    void Redraw();
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnRedrawTimer(wxTimerEvent& event);
    // The user closed it: the keyboard goes back where the command came from.
    void CloseByUser();

    Kind kind;
    Handlers handlers;
    TransferProgress latest;
    bool dirty = false;
    bool ended = false;
    bool cancelAsked = false;
    std::chrono::steady_clock::time_point phaseSeen;
    TransferPhase shownPhase = TransferPhase::Idle;
    wxTimer redrawTimer;
    wxWeakRef<wxWindow> opener;

    wxStaticText* phaseText = nullptr;
    wxGauge* gauge = nullptr;
    wxStaticText* blocksText = nullptr;
    wxStaticText* bytesText = nullptr;
    wxStaticText* rateText = nullptr;
    wxStaticText* timeLeftText = nullptr;
    wxStaticText* backupText = nullptr;
    wxCheckBox* verifyCheck = nullptr;
    wxCheckBox* backupCheck = nullptr;
    wxStaticText* backupNote = nullptr;
    wxStaticText* noteText = nullptr;
    wxStaticText* outcomeText = nullptr;
    wxButton* button = nullptr;
};

} // namespace varnel
