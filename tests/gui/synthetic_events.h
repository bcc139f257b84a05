// Events the tests make themselves and hand straight to a control's handlers,
// as the toolkit would after the control changed: the control's state is set
// first, then its event goes out. They skip GTK, the focus and the window
// manager, so they set a test up or work one window's logic on its own; the
// user's action a journey is about goes through the X server instead
// (ClickAt, TypeKey and the rest in gui_test.h), and so do Press and Choose,
// which refuse a control no user could reach.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/event.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>

namespace varnel::test {

// A command event of `type` from `control`, carrying `value`.
inline void SendCommand(wxWindow* control, wxEventType type, int value = 0) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->ProcessWindowEvent(event);
}

inline void SendClick(wxButton* button) {
    SendCommand(button, wxEVT_BUTTON);
}

inline void SetCheck(wxCheckBox* box, bool ticked) {
    box->SetValue(ticked);
    SendCommand(box, wxEVT_CHECKBOX, ticked ? 1 : 0);
}

inline void PickRadio(wxRadioButton* radio) {
    radio->SetValue(true);
    SendCommand(radio, wxEVT_RADIOBUTTON, 1);
}

inline void SetSlider(wxSlider* slider, int value) {
    slider->SetValue(value);
    SendCommand(slider, wxEVT_SLIDER, value);
}

// What an arrow click or a typed value does: the value changes, then the
// spin control reports it.
inline void SetSpin(wxSpinCtrl* spin, int value) {
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(spin->GetValue());
    spin->ProcessWindowEvent(event);
}

// Sets the text as typing would leave it, every intermediate text reported
// to the page; not a user's keys (TypeText in gui_test.h types through X).
inline void SetText(wxTextCtrl* text, const std::string& typed) {
    text->SetValue(wxEmptyString);
    for (std::size_t n = 1; n <= typed.size(); ++n)
        text->SetValue(wxString::FromUTF8(typed.substr(0, n)));
}

// One of a spin button's arrows, reported before the button moves (its
// handler decides where it goes).
inline void SendSpinArrow(wxSpinButton* spin, bool up) {
    wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(spin->GetValue());
    spin->ProcessWindowEvent(event);
}

// A key pressed on `target`; `modifiers` are wxMOD_SHIFT and wxMOD_CONTROL.
inline void SendKey(wxWindow* target, int keyCode, int modifiers = 0,
                    wxEventType type = wxEVT_KEY_DOWN) {
    wxKeyEvent event(type);
    event.m_keyCode = keyCode;
    event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.SetEventObject(target);
    target->ProcessWindowEvent(event);
}

// A pointer event at a point of `target`'s client area; `rotation` is the
// wheel's, in 120ths of a notch.
struct MouseState {
    int rotation = 0;
    bool leftDown = false;
    bool shift = false;
};
inline void SendMouse(wxWindow* target, wxEventType type, wxPoint client, MouseState state = {}) {
    wxMouseEvent event(type);
    event.m_x = client.x;
    event.m_y = client.y;
    event.m_wheelRotation = state.rotation;
    event.m_wheelDelta = 120;
    event.m_leftDown = state.leftDown;
    event.m_shiftDown = state.shift;
    event.SetEventObject(target);
    target->ProcessWindowEvent(event);
}

} // namespace varnel::test
