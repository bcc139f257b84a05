#include "panel/ui/vol_round_dialog.h"

#include "panel/ui/panel_widgets.h"
#include "panel/volume_grid.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>

#include "common/ui/translation.h"

namespace varnel {

namespace {
const wxColour kMuteRed(255, 64, 64);
const wxColour kMutePale(255, 216, 216);
} // namespace

VolRoundDialog::VolRoundDialog(wxWindow* parent, PcVolume& volume)
    : FloatingPanel(parent, "ID_VOLROUNDDIALOG", _("Round Volume"), wxBORDER_RAISED, wxSize(160, 240)), pc(volume),
      top(GridTop(volume.UpperBound())) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    muteButton = new wxButton(this, wxWindow::NewControlId(), _("MUTE"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "ID_MUTE");
    zeroButton = new wxButton(this, wxWindow::NewControlId(), "0 dB", wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "ID_VOLZERO");
    valueBox = new wxTextCtrl(this, wxWindow::NewControlId(), "Text", wxDefaultPosition,
                              wxDefaultSize, wxTE_RIGHT, wxDefaultValidator, "ID_VOLVALUE");
    valueBox->Enable(false);
    valueBox->SetMinSize(ValueBoxSize(valueBox, "-111.25", wxSize(48, 22)));
    spin = std::make_unique<GridSpin>(
        new wxSpinButton(this, wxWindow::NewControlId(), wxDefaultPosition, wxDefaultSize,
                         wxSP_VERTICAL | wxSP_ARROW_KEYS, "ID_VOLSPIN"),
        [this](int direction) { Step(direction * kVolumeGrid); }, [this] { return pc.Volume(); });
    spin->SetTop(top);

    const wxSize client =
        PlaceRows({{{valueBox, wxRect(48, 24, 48, 22)},
                    {spin->Button(), wxRect(96, 24, spin->Button()->GetBestSize().x, 22)}},
                   {{muteButton, wxRect(16, 200, 40, 18)}, {zeroButton, wxRect(96, 200, 40, 18)}}},
                  wxSize(160, 240));
    SetClientSize(client);

    Bind(wxEVT_PAINT, &VolRoundDialog::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &VolRoundDialog::OnLeftDown, this);
    Bind(wxEVT_MOUSEWHEEL, &VolRoundDialog::OnWheel, this);
    // The pointer brings the keyboard along only while the user already
    // works in this program (one of its windows is the active one): taking
    // it from another program would let the keys typed there press MUTE
    // here. The wheel reaches the window under the pointer without the
    // focus. (wxApp::IsActive stays true on GTK whoever is active.)
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) {
        event.Skip();
        if (wxGetActiveWindow())
            SetFocus();
    });
    muteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { pc.ToggleMute(); });
    zeroButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetVolume(0); });

    ShowValue(pc.Volume());
    LinkChanged(pc.Linked());
    watch = pc.Observe(*this);
}

void VolRoundDialog::LinkChanged(bool linked) {
    ShowLinkState(this, {muteButton, zeroButton, spin->Button()}, linked);
    Refresh(); // the knob
}

void VolRoundDialog::ShowValue(int value) {
    // The knob does not show the volume: only the controls change.
    spin->Show(value);
    const wxString text = VolumeText(std::min(value, kTopVolume));
    if (valueBox->GetValue() != text)
        valueBox->ChangeValue(text);
    ColourMute();
}

void VolRoundDialog::UpperBoundChanged(int32_t hundredthsDb) {
    top = GridTop(hundredthsDb);
    spin->SetTop(top);
    spin->Show(pc.Volume());
}

void VolRoundDialog::ColourMute() {
    // Red while the level is at MUTE or the mute is on, so the window shows
    // what the MUTE button did. Setting a colour restyles the button: only
    // on a change.
    const wxColour colour = pc.Volume() <= kMuteVolume || pc.Muted() ? kMuteRed : kMutePale;
    if (muteButton->GetBackgroundColour() != colour) {
        muteButton->SetBackgroundColour(colour);
        muteButton->Refresh();
    }
}

void VolRoundDialog::SetVolume(int requested) {
    pc.SetVolume(SnapVolume(requested, top));
}

// Steps start from the volume as the controls show it.
void VolRoundDialog::Step(int step) {
    const int reach = top;
    pc.StepVolume(step,
                  [reach](int32_t from, int32_t by) { return GridStepFrom(from, by, reach); });
}

void VolRoundDialog::OnPaint(wxPaintEvent&) {
    CountPaint();
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // The press test uses the window's centre: draw the knob there.
    const wxSize client = GetClientSize();
    DrawRoundKnob(dc, wxPoint(client.x / 2, client.y / 2), knobRadius, GetBackgroundColour(),
                  pc.Linked());
}

void VolRoundDialog::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    const wxRect window = GetScreenRect();
    const wxPoint centre(window.x + window.width / 2, window.y + window.height / 2);
    const wxPoint pointer = ClientToScreen(event.GetPosition());
    switch (RoundKnobPress(centre.x, centre.y, knobRadius, pointer.x, pointer.y)) {
    case KnobPress::Outside:
        StartDrag(pointer);
        break;
    case KnobPress::Louder:
        Step(kKnobClickStep);
        break;
    case KnobPress::Quieter:
        Step(-kKnobClickStep);
        break;
    case KnobPress::DeadBand:
        break;
    }
}

void VolRoundDialog::OnWheel(wxMouseEvent& event) {
    if (!GetScreenRect().Contains(wxGetMousePosition()))
        return;
    const int step = RoundWheelStep(event.GetWheelRotation());
    if (step != 0)
        Step(step);
}

} // namespace varnel
