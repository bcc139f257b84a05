#include "transfer/ui/transfer_progress_dialog.h"

#include "common/line_breaks.h"
#include "common/ui/dialog_focus.h"
#include "common/ui/dialog_home.h"
#include "common/utf8_text.h"
#include "transfer/progress_view.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

// Wide enough for the longest phase and note without the window jumping.
constexpr int kTextWidth = 420;
// The controls follow the transfer this often: often enough to move, seldom
// enough that a fast download does not spend its time relabelling.
constexpr int kRedrawMs = 100;

wxStaticText* Label(wxWindow* parent, const wxString& text, const char* name = "") {
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, name);
}

} // namespace

wxString ShownEnd(const TransferEnd& end) {
    // A message core keeps as a marked text is looked up; one naming an
    // address or a file without Say comes as it is.
    return end.shown.empty() ? _(end.message) : wxString::FromUTF8(end.shown);
}

namespace {

// An empty text takes no room: the window keeps no gap for a note it lacks.
void SetWrapped(wxStaticText* text, const wxString& value) {
    text->SetLabel(BreakIntoLines(value, kTextWidth,
                                  [text](const wxString& s) { return text->GetTextExtent(s).x; }));
    text->Show(!value.empty());
}

} // namespace

TransferProgressDialog::TransferProgressDialog(wxWindow* parent, const std::string& title,
                                               Kind kind, const std::string& detail,
                                               const Checks& checks, Handlers handlers)
    : wxDialog(parent, wxID_ANY, _(title), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      kind(kind), handlers(std::move(handlers)), phaseSeen(std::chrono::steady_clock::now()) {
    SetName("ID_TRANSFERPROGRESS");
    Build(title, detail, checks);
    // Opened by the user's command, it has the keys: Escape cancels.
    TakeKeyboardWhenShown(this);
    Bind(wxEVT_BUTTON, &TransferProgressDialog::OnButton, this, button->GetId());
    // Escape does what the button does: Cancel while running, Close after.
    SetEscapeId(button->GetId());
    Bind(wxEVT_CLOSE_WINDOW, &TransferProgressDialog::OnClose, this);
    redrawTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &TransferProgressDialog::OnRedrawTimer, this, redrawTimer.GetId());
    redrawTimer.Start(kRedrawMs);
}

TransferProgressDialog::~TransferProgressDialog() {
    redrawTimer.Stop();
}

void TransferProgressDialog::Build(const std::string& title, const std::string& detail,
                                   const Checks& checks) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxStaticText* heading = Label(this, _(title));
    heading->SetFont(heading->GetFont().Bold().Larger());
    column->Add(heading, 0, wxBOTTOM, 4);
    if (!detail.empty()) {
        wxStaticText* detailText = Label(this, "", "ID_TRANSFERDETAIL");
        SetWrapped(detailText, FromUtf8(detail));
        detailText->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        column->Add(detailText, 0, wxBOTTOM, 8);
    }
    backupText = Label(this, "", "ID_TRANSFERBACKUP");
    backupText->Hide();
    column->Add(backupText, 0, wxBOTTOM, 8);

    phaseText = Label(this, _("Starting"), "ID_TRANSFERPHASE");
    phaseText->SetFont(phaseText->GetFont().Bold());
    column->Add(phaseText, 0, wxBOTTOM, 4);
    gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(kTextWidth, -1),
                        wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "ID_TRANSFERGAUGE");
    column->Add(gauge, 0, wxEXPAND | wxBOTTOM, 8);

    auto* grid = new wxFlexGridSizer(2, 4, 16);
    const struct {
        const char* label;
        const char* name;
        wxStaticText* TransferProgressDialog::*text;
    } rows[] = {
        {N_("Blocks"), "ID_TRANSFERBLOCKS", &TransferProgressDialog::blocksText},
        {N_("Bytes"), "ID_TRANSFERBYTES", &TransferProgressDialog::bytesText},
        {N_("Rate"), "ID_TRANSFERRATE", &TransferProgressDialog::rateText},
        {N_("Time left"), "ID_TRANSFERTIMELEFT", &TransferProgressDialog::timeLeftText},
    };
    for (const auto& row : rows) {
        grid->Add(Label(this, _(row.label)));
        this->*row.text = Label(this, "-", row.name);
        grid->Add(this->*row.text);
    }
    column->Add(grid, 0, wxBOTTOM, 8);

    if (checks.showVerifyAfter) {
        verifyCheck = new wxCheckBox(this, wxID_ANY, _("Verify after download"), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "ID_VERIFYAFTER");
        verifyCheck->SetValue(checks.verifyAfter);
        verifyCheck->SetToolTip(_("Read the configuration back once it is written and compare "
                                  "it byte for byte: the frames carry no checksum, so this is "
                                  "the only proof the amplifier holds what was sent."));
        verifyCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
            if (this->handlers.verifyAfter)
                this->handlers.verifyAfter(e.IsChecked());
        });
        column->Add(verifyCheck, 0, wxBOTTOM, 8);
    }
    if (checks.showBackupFirst) {
        backupCheck = new wxCheckBox(
            this, wxID_ANY, _("Back up the amplifier's configuration first"), wxDefaultPosition,
            wxDefaultSize, 0, wxDefaultValidator, "ID_BACKUPFIRST");
        backupCheck->SetValue(checks.backupFirst);
        backupCheck->SetToolTip(_("Before writing, read the amplifier's whole EEPROM into a file "
                                  "that \"Restore Amp Configuration\" can send back. The choice "
                                  "is kept for the downloads to come."));
        column->Add(backupCheck, 0, wxBOTTOM, 2);
        backupNote = Label(this, "", "ID_BACKUPNOTE");
        backupNote->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        // The note's room is there from the start: a tick only writes it, so
        // nothing under the box (the button the user reaches for next) moves.
        const auto wrapped = [this](const wxString& text) {
            return BreakIntoLines(text, kTextWidth, [this](const wxString& s) {
                return backupNote->GetTextExtent(s).x;
            });
        };
        const wxString notes[] = {_("The next download backs up first."),
                                  _("The next download does not back up.")};
        wxSize room;
        for (const wxString& note : notes) {
            int width = 0, height = 0;
            backupNote->GetTextExtent(wrapped(note), &width, &height);
            room.IncTo(wxSize(width, height));
        }
        backupNote->SetMinSize(room);
        column->Add(backupNote, 0, wxLEFT | wxBOTTOM, 8);
        backupCheck->Bind(wxEVT_CHECKBOX, [this, wrapped](wxCommandEvent& e) {
            if (this->handlers.backupFirst)
                this->handlers.backupFirst(e.IsChecked());
            // The run under way keeps what it began with.
            backupNote->SetLabel(wrapped(e.IsChecked() ? _("The next download backs up first.")
                                                       : _("The next download does not back up.")));
        });
        column->AddSpacer(6);
    }
    noteText = Label(this, "", "ID_TRANSFERNOTE");
    noteText->Hide();
    column->Add(noteText, 0, wxBOTTOM, 4);
    outcomeText = Label(this, "", "ID_TRANSFEROUTCOME");
    outcomeText->Hide();
    column->Add(outcomeText, 0, wxBOTTOM, 4);

    button = new wxButton(this, wxID_ANY, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "ID_TRANSFERCANCEL");
    column->Add(button, 0, wxALIGN_RIGHT | wxTOP, 4);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 1, wxEXPAND | wxALL, 12);
    SetSizerAndFit(outer);
}

void TransferProgressDialog::ShowProgress(const TransferProgress& progress) {
    if (ended)
        return;
    if (progress.phase != latest.phase)
        phaseSeen = std::chrono::steady_clock::now();
    // A phase that has just begun is shown at once; counts within it wait
    // for the next redraw.
    const bool newPhase = progress.phase != shownPhase;
    latest = progress;
    dirty = true;
    if (newPhase)
        Redraw();
}

void TransferProgressDialog::Redraw() {
    const int64_t inPhaseMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - phaseSeen)
                                  .count();
    const ProgressView v = ViewOf(latest, inPhaseMs);
    shownPhase = latest.phase;
    dirty = false;
    phaseText->SetLabel(FromUtf8(v.phase));
    blocksText->SetLabel(FromUtf8(v.blocks.empty() ? "-" : v.blocks));
    bytesText->SetLabel(FromUtf8(v.bytes.empty() ? "-" : v.bytes));
    rateText->SetLabel(FromUtf8(v.rate));
    timeLeftText->SetLabel(FromUtf8(v.timeLeft));
    if (v.pulse)
        gauge->Pulse();
    else
        gauge->SetValue(v.percent);
    if (verifyCheck && latest.phase == TransferPhase::Verifying)
        verifyCheck->Disable(); // it is under way; Cancel stops it
    Layout();
}

void TransferProgressDialog::OnRedrawTimer(wxTimerEvent&) {
    if (!ended && (dirty || latest.phase == TransferPhase::Erasing))
        Redraw();
}

void TransferProgressDialog::ShowBackup(const std::string& text, bool failed) {
    SetWrapped(backupText, FromUtf8(text));
    backupText->SetForegroundColour(failed ? *wxRED
                                           : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    Fit();
}

void TransferProgressDialog::ShowCancelOffer(bool canCancel, const std::string& note) {
    if (ended)
        return;
    button->Enable(canCancel && !cancelAsked);
    SetWrapped(noteText, FromUtf8(note));
    Fit();
}

void TransferProgressDialog::ShowCancelAnswer(bool accepted, const std::string& text) {
    if (ended)
        return;
    if (accepted) {
        cancelAsked = true;
        button->Disable();
    }
    SetWrapped(noteText, FromUtf8(text));
    Fit();
}

void TransferProgressDialog::ShowEnd(const TransferEnd& end) {
    // The last counts first, then the outcome over them.
    Redraw();
    ended = true;
    redrawTimer.Stop();
    switch (end.status) {
    case TransferStatus::Succeeded:
        phaseText->SetLabel(end.verified ? _("Done, verified") : _("Done"));
        gauge->SetValue(100);
        timeLeftText->SetLabel("-");
        break;
    case TransferStatus::Cancelled:
        phaseText->SetLabel(_("Cancelled"));
        break;
    case TransferStatus::Failed:
    case TransferStatus::Refused:
        phaseText->SetLabel(_("Failed"));
        phaseText->SetForegroundColour(*wxRED);
        break;
    }
    if (verifyCheck)
        verifyCheck->Disable();
    SetWrapped(noteText, wxEmptyString);
    SetWrapped(outcomeText, ShownEnd(end));
    button->SetLabel(_("Close"));
    button->Enable();
    // The keys go to Close only where the user already works in this window;
    // elsewhere the window asks for attention (its owner's choice).
    if (HasTheKeyboard(this))
        button->SetFocus();
    Fit();
}

void TransferProgressDialog::ShowOver(wxWindow* from) {
    opener = from;
    varnel::ShowOver(this, from);
}

void TransferProgressDialog::CloseByUser() {
    // Hidden first: a window that held the opener's input lets go of it.
    Hide();
    DialogHome::GiveKeyboardTo(opener.get());
    Destroy();
}

void TransferProgressDialog::OnButton(wxCommandEvent&) {
    if (ended) {
        CloseByUser();
        return;
    }
    if (handlers.cancel)
        handlers.cancel();
}

// Closing a running transfer's window asks it to stop; the window stays to
// show where it stopped.
void TransferProgressDialog::OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    if (ended) {
        CloseByUser();
        return;
    }
    event.Veto();
    if (button->IsEnabled() && handlers.cancel)
        handlers.cancel();
}

} // namespace varnel
