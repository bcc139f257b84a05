#include "panel/ui/vol_slide_dialog.h"

#include "panel/ui/panel_widgets.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {
const wxColour kMuteRed(255, 64, 64);
const wxColour kMutePale(255, 216, 216);
const wxColour kZeroGreen(224, 255, 224);
} // namespace

VolSlideDialog::ChannelControls VolSlideDialog::MakeChannel(const char* side) {
    const wxString id = wxString("ID_") + side;
    ChannelControls c;
    c.slider = new wxSlider(
        this, wxWindow::NewControlId(), kMuteVolume, kMuteVolume, kTopVolume, wxDefaultPosition,
        wxDefaultSize, wxSL_VERTICAL | wxSL_INVERSE | wxSL_BOTH, wxDefaultValidator, id + "VOLUME");
    c.slider->SetPageSize(1000);
    c.slider->SetLineSize(300);
    c.slider->SetTick(300);
    c.zero = new wxButton(this, wxWindow::NewControlId(), "0 dB", wxDefaultPosition, wxDefaultSize,
                          0, wxDefaultValidator, id + "ZERO");
    c.zero->SetBackgroundColour(kZeroGreen);
    c.value =
        new wxTextCtrl(this, wxWindow::NewControlId(), "Text", wxDefaultPosition, wxDefaultSize,
                       wxTE_RIGHT | wxTE_READONLY, wxDefaultValidator, id + "VALUE");
    c.value->SetMinSize(ValueBoxSize(c.value, "-111.25", wxSize(48, 22)));
    c.spin = new wxSpinButton(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                              wxSP_VERTICAL | wxSP_ARROW_KEYS, id + "SPIN");
    c.spin->SetRange(kMuteVolume, kTopVolume);
    return c;
}

VolSlideDialog::VolSlideDialog(wxWindow* parent, PcVolume& volume)
    : FloatingPanel(parent, "ID_VOLSLIDEDIALOG", wxBORDER_RAISED | wxSTAY_ON_TOP, wxSize(160, 240)),
      pc(volume) {
    left = MakeChannel("LEFT");
    right = MakeChannel("RIGHT");
    muteButton = new wxButton(this, wxWindow::NewControlId(), _("MUTE"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "ID_MUTEBUTTON");
    syncBox = new wxCheckBox(this, wxWindow::NewControlId(), _("Sync"), wxDefaultPosition,
                             wxDefaultSize, 0, wxDefaultValidator, "ID_SYNC");
    syncBox->SetValue(true);

    const int spinWidth = left.spin->GetBestSize().x;
    const wxSize client =
        PlaceRows({{{left.slider, wxRect(32, 8, 24, 144)}, {right.slider, wxRect(96, 8, 24, 144)}},
                   {{left.zero, wxRect(24, 152, 40, 18)}, {right.zero, wxRect(88, 152, 40, 18)}},
                   {{left.value, wxRect(8, 184, 48, 22)},
                    {left.spin, wxRect(56, 184, spinWidth, 22)},
                    {right.value, wxRect(88, 184, 48, 22)},
                    {right.spin, wxRect(136, 184, spinWidth, 22)}},
                   {{syncBox, wxRect(24, 216, 0, 0)}, {muteButton, wxRect(96, 214, 40, 18)}}},
                  wxSize(160, 240));
    SetClientSize(client);

    for (Channel ch : {Channel::Left, Channel::Right}) {
        const ChannelControls& c = Controls(ch);
        c.slider->Bind(wxEVT_SLIDER,
                       [this, ch](wxCommandEvent& event) { SetChannel(ch, event.GetInt()); });
        c.zero->Bind(wxEVT_BUTTON, [this, ch](wxCommandEvent&) {
            SetChannel(ch, 0);
            Controls(ch).slider->SetFocus();
        });
        c.spin->Bind(wxEVT_SPIN_UP, [this, ch](wxSpinEvent&) { OnSpin(ch, +1); });
        c.spin->Bind(wxEVT_SPIN_DOWN, [this, ch](wxSpinEvent&) { OnSpin(ch, -1); });
    }
    syncBox->Bind(wxEVT_CHECKBOX,
                  [this](wxCommandEvent& event) { volumes.sync = event.IsChecked(); });
    muteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        pc.ToggleMute();
        right.slider->SetFocus();
    });

    volumes.leftVolume = volumes.rightVolume = pc.Volume();
    ShowChannel(Channel::Left, volumes.leftVolume);
    ShowChannel(Channel::Right, volumes.rightVolume);
    MuteChanged(pc.Muted());
    watch = pc.Observe(*this);
}

void VolSlideDialog::ShowChannel(Channel ch, int value) {
    const ChannelControls& c = Controls(ch);
    const int control = std::clamp(value, kMuteVolume, kTopVolume);
    if (c.slider->GetValue() != control)
        c.slider->SetValue(control);
    if (!spinStepping && c.spin->GetValue() != control)
        c.spin->SetValue(control);
    const wxString text = VolumeText(std::min(value, kTopVolume));
    if (c.value->GetValue() != text)
        c.value->ChangeValue(text);
}

void VolSlideDialog::SetChannel(Channel ch, int requested) {
    volumes.Set(ch, requested, true);
    ShowChannel(Channel::Left, volumes.leftVolume);
    ShowChannel(Channel::Right, volumes.rightVolume);
    pc.SetVolume(volumes.leftVolume);
}

void VolSlideDialog::VolumeChanged(int32_t hundredthsDb) {
    if (hundredthsDb == volumes.leftVolume)
        return;
    volumes.leftVolume = hundredthsDb;
    volumes.rightVolume = hundredthsDb;
    ShowChannel(Channel::Left, hundredthsDb);
    ShowChannel(Channel::Right, hundredthsDb);
}

void VolSlideDialog::MuteChanged(bool muted) {
    // Setting a colour restyles the button: only on a change.
    const wxColour colour = muted ? kMuteRed : kMutePale;
    if (muteButton->GetBackgroundColour() != colour) {
        muteButton->SetBackgroundColour(colour);
        muteButton->Refresh();
    }
}

// The step is the grid's, not the spin button's own one. The arrow has
// already moved the button by one when this runs: vetoing that makes GTK put
// it back, which it reports as a step the other way, and so on without end;
// setting the button here leaves it out of step with what the toolkit thinks
// it holds. So the buttons are put on the grid once the toolkit is done.
void VolSlideDialog::OnSpin(Channel ch, int direction) {
    const int from = Controls(ch).slider->GetValue();
    spinStepping = true;
    SetChannel(ch, from + direction * kVolumeGrid);
    spinStepping = false;
    if (spinSyncPosted)
        return;
    spinSyncPosted = true;
    CallAfter([this] {
        spinSyncPosted = false;
        for (Channel c : {Channel::Left, Channel::Right}) {
            const wxSpinButton* spin = Controls(c).spin;
            const int control = std::clamp(volumes.Get(c), kMuteVolume, kTopVolume);
            if (spin->GetValue() != control)
                Controls(c).spin->SetValue(control);
        }
    });
}

} // namespace varnel
