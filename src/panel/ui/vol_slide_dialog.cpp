/*
 * Shows one volume in two columns of controls and turns their use into commands to the PcVolume.
 * SetVolume and the observer's VolumeChanged both end in ShowVolume, which puts the same value
 * into both channels, so left and right stay equal. The member top limits what the controls reach,
 * while the value boxes can show a volume above it. The constructor must build every control
 * before it shows the first state and starts observing, because the observer methods use the
 * controls without a null check.
 */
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

// The controls are children of this window, which destroys them; ChannelControls only points at
// them, while the GridSpin belongs to the caller's unique_ptr. The slider and the spin take their
// range from top, so it must be set before the call.
VolSlideDialog::ChannelControls VolSlideDialog::MakeChannel(const char* side,
                                                            std::unique_ptr<GridSpin>& spin) {
    const wxString id = wxString("ID_") + side;
    ChannelControls c;
    c.slider = new wxSlider(
        this, wxWindow::NewControlId(), kMuteVolume, kMuteVolume, top, wxDefaultPosition,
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
    // The lowest grid value above MUTE, -11125, gives the longest text the grid can produce.
    c.value->SetMinSize(ValueBoxSize(c.value, "-111.25", wxSize(48, 22)));
    c.spin = new wxSpinButton(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                              wxSP_VERTICAL | wxSP_ARROW_KEYS, id + "SPIN");
    spin = std::make_unique<GridSpin>(
        c.spin,
        [this](int direction) {
            // The limit is copied, so the step function works without a pointer to this window,
            // whenever it is run.
            const int reach = top;
            pc.StepVolume(direction * kVolumeGrid, [reach](int32_t from, int32_t by) {
                return GridStepFrom(from, by, reach);
            });
        },
        [this] { return pc.Volume(); });
    spin->SetTop(top);
    return c;
}

VolSlideDialog::VolSlideDialog(wxWindow* parent, PcVolume& volume)
    : FloatingPanel(parent, "ID_VOLSLIDEDIALOG", _("Slider Volume"), wxBORDER_RAISED, wxSize(160, 240)),
      pc(volume), top(GridTop(volume.UpperBound())) {
    left = MakeChannel("LEFT", leftSpin);
    right = MakeChannel("RIGHT", rightSpin);
    muteButton = new wxButton(this, wxWindow::NewControlId(), _("MUTE"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "ID_MUTEBUTTON");
    syncBox = new wxCheckBox(this, wxWindow::NewControlId(), _("Sync"), wxDefaultPosition,
                             wxDefaultSize, 0, wxDefaultValidator, "ID_SYNC");
    syncBox->SetValue(true);
    syncBox->Enable(false);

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
        c.slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent& event) { SetVolume(event.GetInt()); });
        c.zero->Bind(wxEVT_BUTTON, [this, ch](wxCommandEvent&) {
            // With a top below zero this ends at top instead: at -1000, SnapVolume turns the 0
            // into -1000.
            SetVolume(0);
            Controls(ch).slider->SetFocus();
        });
    }
    muteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        pc.ToggleMute();
        right.slider->SetFocus();
    });

    ShowVolume(pc.Volume());
    MuteChanged(pc.Muted());
    LinkChanged(pc.Linked());
    watch = pc.Observe(*this);
}

void VolSlideDialog::LinkChanged(bool linked) {
    ShowLinkState(
        this, {left.slider, left.spin, left.zero, right.slider, right.spin, right.zero, muteButton},
        linked);
}

int VolSlideDialog::LeftVolume() const {
    return left.slider->GetValue();
}

int VolSlideDialog::RightVolume() const {
    return right.slider->GetValue();
}

void VolSlideDialog::ShowVolume(int value) {
    // The text is held at kTopVolume, not at top. With top at 1000 and the PC at 1510, the sliders
    // stand at 1000 and the boxes read 15.10.
    const wxString text = VolumeText(std::min(value, kTopVolume));
    for (Channel ch : {Channel::Left, Channel::Right}) {
        const ChannelControls& c = Controls(ch);
        // std::clamp needs its bounds in order; GridTop keeps top from falling under kMuteVolume.
        const int control = std::clamp(value, kMuteVolume, top);
        if (c.slider->GetValue() != control)
            c.slider->SetValue(control);
        (ch == Channel::Left ? leftSpin : rightSpin)->Show(value);
        if (c.value->GetValue() != text)
            c.value->ChangeValue(text);
    }
}

// A drag may stop between grid values, and the slider shows where the value
// landed.
void VolSlideDialog::SetVolume(int requested) {
    // A drag to -1010 becomes -1000. If the volume was -1000 already, nothing changes at the PC,
    // but the slider has moved, so the value is shown again to pull it back.
    pc.SetVolume(SnapVolume(requested, top));
    ShowVolume(pc.Volume());
}

void VolSlideDialog::VolumeChanged(int32_t hundredthsDb) {
    ShowVolume(hundredthsDb);
}

void VolSlideDialog::UpperBoundChanged(int32_t hundredthsDb) {
    // The new range must be in place before the volume is shown, since a slider cannot stand
    // outside its range. A lower limit sends no command from here: the PC keeps its volume and
    // only the controls stop at top.
    top = GridTop(hundredthsDb);
    for (wxSlider* slider : {left.slider, right.slider})
        if (slider->GetMax() != top)
            slider->SetRange(kMuteVolume, top);
    leftSpin->SetTop(top);
    rightSpin->SetTop(top);
    ShowVolume(pc.Volume());
}

void VolSlideDialog::MuteChanged(bool muted) {
    // Setting a colour restyles the button: only on a change.
    const wxColour colour = muted ? kMuteRed : kMutePale;
    if (muteButton->GetBackgroundColour() != colour) {
        muteButton->SetBackgroundColour(colour);
        muteButton->Refresh();
    }
}

} // namespace varnel
