/*
 * Paints the front panel on a child canvas and turns keys and wheel steps into commands on the PC
 * volume. Commands go out through GiveFaceCommand; the observer calls that come back only mark
 * areas as stale, and the next paint reads volume, mute and link afresh from pc. Pointer and focus
 * events go to state, which answers with the rectangles to repaint.
 */
#include "panel/ui/amp_face.h"

#include "ampconf/amp_setting_record.h"
#include "common/ui/translation.h"
#include "panel/keyed_picture.h"

#include <wx/dcbuffer.h>
#include <wx/region.h>
#include <wx/settings.h>

namespace varnel {

namespace {

// The lamp's glass with no light behind it.
const wxColour kLampDark(30, 40, 52);

// The deep copy keeps the mask out of the caller's picture. Dots that are white in the keyed mask
// become transparent.
wxBitmap MaskedBitmap(const KeyedPicture& keyed) {
    wxImage image = keyed.picture.Copy();
    image.SetMaskFromImage(keyed.mask, 255, 255, 255);
    return wxBitmap(image);
}

wxRect ToRect(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

} // namespace

// The 193 by 58 client size lasts until LoadPictures takes the main picture's size; if that
// picture does not load, it stays.
AmpFace::AmpFace(wxWindow* parent, const AmpSettingRecord& record, PcVolume& volume)
    : FloatingPanel(parent, "ID_AMPFACE", wxEmptyString,
                    wxBORDER_NONE | wxWANTS_CHARS | wxFRAME_SHAPED, wxSize(193, 58)),
      ampRecord(record), pc(volume) {
    // Replaces the theme colour set by the base class. It must come before LoadPictures, which
    // reads it back as the fill behind the main picture.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_DESKTOP));
    canvas = new wxWindow(this, wxID_ANY, wxPoint(0, 0), GetClientSize(),
                          wxBORDER_NONE | wxWANTS_CHARS, "ID_FACECANVAS");
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT); // no erase: the paint covers everything
    LoadPictures();
    // LoadPictures may have resized the client area, so the canvas is fitted to it again.
    canvas->SetSize(GetClientSize());

    canvas->Bind(wxEVT_PAINT, &AmpFace::OnPaint, this);
    canvas->Bind(wxEVT_KEY_DOWN, &AmpFace::OnKeyDown, this);
    canvas->Bind(wxEVT_MOUSEWHEEL, &AmpFace::OnWheel, this);
    canvas->Bind(wxEVT_MOTION, &AmpFace::OnMotion, this);
    canvas->Bind(wxEVT_LEAVE_WINDOW, &AmpFace::OnLeave, this);
    canvas->Bind(wxEVT_LEFT_DOWN, &AmpFace::OnLeftDown, this);
    canvas->Bind(wxEVT_RIGHT_DOWN,
                 [this](wxMouseEvent& e) { ShowMenuAt(canvas->ClientToScreen(e.GetPosition())); });
    canvas->Bind(wxEVT_SET_FOCUS, &AmpFace::OnFocus, this);
    canvas->Bind(wxEVT_KILL_FOCUS, &AmpFace::OnKillFocus, this);
    // Activation arrives at the top-level window, but the key handlers sit on the canvas, so the
    // focus is passed on.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive())
            canvas->SetFocus();
    });
    noLinkNote.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HideNoLinkNote(); });
    // Observing starts last, so a notification finds the canvas and the pictures in place.
    watch = pc.Observe(*this);
}

FaceVolumeRange AmpFace::Range() const {
    return FaceRangeFrom(ampRecord);
}

void AmpFace::LoadPictures() {
    const KeyedPicture main = MakeKeyed(LoadFaceMainPicture(kMainPicture));
    if (main.IsOk()) {
        mainSize = main.GetSize();
        wxImage composed(mainSize.width, mainSize.height);
        const wxColour desk = GetBackgroundColour();
        // The fill makes the composed picture opaque: keyed dots hold the desktop colour, and
        // Render can draw the base without a mask.
        composed.SetRGB(wxRect(0, 0, mainSize.width, mainSize.height), desk.Red(), desk.Green(),
                        desk.Blue());
        DrawKeyed(composed, main, 0, 0);
        base = wxBitmap(composed);
        SetClientSize(mainSize.width, mainSize.height);
        // Where the picture is blue the desktop shows through: the window
        // takes the picture's outline.
        if (main.TransparentDots() > 0) {
            wxImage keyed = main.picture.Copy();
            keyed.SetMaskFromImage(main.mask, 255, 255, 255);
            outline = wxRegion(wxBitmap(keyed));
            SetShape(outline);
        }
    }
    const struct {
        const char* file;
        wxBitmap* bitmap;
        Size* size;
    } pictures[] = {
        {kKnobPicture, &knob, &knobSize},
        {kMuteOnPicture, &muteOn, &muteOnSize},
        {kMuteOffPicture, &muteOff, &muteOffSize},
    };
    for (const auto& p : pictures) {
        const KeyedPicture keyed = MakeKeyed(LoadPanelPicture(p.file));
        // A picture that fails to load leaves its bitmap invalid, and Render tests for that before
        // drawing the part.
        if (!keyed.IsOk())
            continue;
        *p.bitmap = MaskedBitmap(keyed);
        *p.size = keyed.GetSize();
    }
}

void AmpFace::VolumeChanged(int32_t) {
    // The old and the new cap position, and the focus frame round them, are
    // all inside the track's area.
    canvas->RefreshRect(ToRect(VolumeArea(state.Layout(), 5)), false);
}

// The value passed in is not kept; the paint asks pc again.
void AmpFace::MuteChanged(bool) {
    canvas->RefreshRect(ToRect(MuteArea(state.Layout())), false);
}

void AmpFace::LinkChanged(bool linked) {
    canvas->RefreshRect(ToRect(LinkLampArea(state.Layout())), false);
    // Back on the link: what the note said no longer holds.
    if (linked)
        HideNoLinkNote();
}

// Starting the one-shot timer again restarts its full time: refusals at 0 and 1000 ms take the
// note down at 3500 ms.
void AmpFace::CommandRefused() {
    // Each refused step keeps the note up a little longer.
    noLinkNote.StartOnce(kNoLinkNoteMs);
    noteShown = true;
    canvas->RefreshRect(ToRect(NoLinkNoteArea(state.Layout())), false);
}

// Reached from the timer and from LinkChanged. Stopping the timer covers the second case, and the
// early return saves a repaint when no note is up.
void AmpFace::HideNoLinkNote() {
    noLinkNote.Stop();
    if (!noteShown)
        return;
    noteShown = false;
    canvas->RefreshRect(ToRect(NoLinkNoteArea(state.Layout())), false);
}

void AmpFace::DrawNoLinkNote(wxDC& dc) {
    const wxRect area = ToRect(NoLinkNoteArea(state.Layout()));
    dc.SetPen(wxPen(wxColour(255, 176, 64), 1));
    dc.SetBrush(wxBrush(wxColour(8, 8, 10)));
    dc.DrawRectangle(area);
    dc.SetTextForeground(wxColour(255, 176, 64));
    dc.SetFont(GetFont());
    dc.DrawLabel(_("No link to the amplifier:\nthe volume stays as it is."), area, wxALIGN_CENTRE);
}

void AmpFace::Stale(const std::vector<RepaintRequest>& rects) {
    for (const RepaintRequest& r : rects)
        canvas->RefreshRect(ToRect(r.rect), r.erase);
}

// Paints in layers from back to front, with the note last so that nothing covers it. It changes no
// panel state, so it can draw on a DC other than the canvas's.
void AmpFace::Render(wxDC& dc) {
    const FaceLayout& layout = state.Layout();
    if (base.IsOk()) {
        dc.DrawBitmap(base, 0, 0, false);
    } else {
        // The canvas is not erased before a paint, so without a base picture the background must
        // be filled here.
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
    if (knob.IsOk()) {
        const Point p = KnobTopLeft(layout, Range(), pc.Volume(), knobSize);
        dc.DrawBitmap(knob, p.x, p.y, true);
    }
    wxPen dotted(*wxWHITE, 1, wxPENSTYLE_DOT);
    // With a transparent brush the focus and hover frames are outlines only and leave the picture
    // under them visible.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (state.hasFocus && knob.IsOk()) {
        dc.SetPen(dotted);
        dc.DrawRectangle(ToRect(FocusFrame(layout)));
    }
    // Both pictures are required, so the button cannot vanish when mute changes.
    const bool haveMute = muteOn.IsOk() && muteOff.IsOk();
    if (haveMute) {
        const bool muted = pc.Muted();
        const wxBitmap& button = muted ? muteOn : muteOff;
        const Point p = MuteButtonTopLeft(layout, muted ? muteOnSize : muteOffSize);
        dc.DrawBitmap(button, p.x, p.y, true);
        if (state.muteHover) {
            dc.SetPen(dotted);
            dc.DrawRectangle(ToRect(MuteHoverFrame(layout)));
        }
    }
    if (state.powerHover) {
        dc.SetPen(wxPen(*wxWHITE, 2, wxPENSTYLE_DOT));
        const Rect square = PowerHoverSquare(layout);
        dc.DrawEllipse(ToRect(square));
    }
    // The picture shows the lamp lit.
    if (base.IsOk() && !pc.Linked()) {
        // While the link is down, a dark disc of radius 3 covers the lit lamp in the photograph.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kLampDark));
        dc.DrawCircle(layout.linkLamp.x, layout.linkLamp.y, 3);
    }
    if (noteShown)
        DrawNoLinkNote(dc);
}

void AmpFace::OnPaint(wxPaintEvent&) {
    CountPaint();
    // The buffered DC puts the finished layers on the screen in one go, which avoids flicker as
    // there is no erase step.
    wxAutoBufferedPaintDC dc(canvas);
    Render(dc);
}

// The menu keys are taken first. Keys without a face command are skipped on, so that default
// handling still sees them.
void AmpFace::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code == WXK_MENU || code == WXK_WINDOWS_MENU) {
        ShowMenuAt(MenuPoint());
        return;
    }
    const FaceKey key = KeyCommand(code, event.ShiftDown(), event.ControlDown());
    if (key.action == FaceKeyAction::None) {
        event.Skip();
        return;
    }
    GiveFaceCommand(key, Range(), pc);
}

// Horizontal scrolling is ignored, and a rotation that yields step 0 sends no command.
void AmpFace::OnWheel(wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
        return;
    const int step = WheelStep(event.GetWheelRotation(), event.ShiftDown(), event.ControlDown());
    if (step != 0)
        GiveFaceCommand({FaceKeyAction::Step, step}, Range(), pc);
}

void AmpFace::OnMotion(wxMouseEvent& event) {
    Stale(state.Motion(event.GetX(), event.GetY()));
}

void AmpFace::OnLeave(wxMouseEvent& event) {
    event.Skip();
    Stale(state.Leave());
}

AmpFace::~AmpFace() {
    // The canvas outlives this part of the object: the window's base class
    // destroys its children, and the canvas then loses the focus. Its focus
    // handlers must not reach a front panel that is already gone.
    canvas->Unbind(wxEVT_SET_FOCUS, &AmpFace::OnFocus, this);
    canvas->Unbind(wxEVT_KILL_FOCUS, &AmpFace::OnKillFocus, this);
}

// Skipping the event leaves the toolkit's own press handling in place.
void AmpFace::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    canvas->SetFocus();
    // The power dialog runs its own loop: start it after this press is done.
    if (onPowerPress)
        CallAfter([this] {
            // The handler is tested again because it may have been cleared between the press and
            // this deferred call.
            if (onPowerPress)
                onPowerPress();
        });
}

// The event is skipped so that the toolkit can finish its own focus handling; state then names the
// areas the focus frame affects.
void AmpFace::OnFocus(wxFocusEvent& event) {
    event.Skip();
    Stale(state.Focus(true));
}

void AmpFace::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    Stale(state.Focus(false));
}

} // namespace varnel
