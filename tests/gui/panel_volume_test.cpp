// The round and slide volume windows, the input selector and the meters on
// their own: their controls follow the PC's volume they show, user actions
// command it through the grid rule, and a drag docks them with a panel manager.
#include "gui_test.h"
#include "link/pc_volume.h"
#include "panel/meter_scale.h"
#include "panel/selector_geometry.h"
#include "panel/ui/glyph_strip.h"
#include "panel/ui/meter_dialog.h"
#include "panel/ui/selector_dialog.h"
#include "panel/ui/vol_round_dialog.h"
#include "panel/ui/vol_slide_dialog.h"
#include "screen_shots.h"
#include "synthetic_events.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace varnel;
using varnel::test::SendClick;
using varnel::test::SendSpinArrow;
using varnel::test::SetSlider;
using varnel::test::WaitFor;

namespace {

template <typename W> W* Shown(W* window, int x = 40, int y = 40) {
    window->Move(x, y);
    window->Show();
    EXPECT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
    varnel::test::WaitStill(window); // presses are aimed by its place on the screen
    return window;
}

// A press at a client point, as a real press would report it.
void Press(wxWindow* w, wxEventType type, wxPoint client, bool leftDown = true) {
    varnel::test::MouseState state;
    state.leftDown = leftDown;
    varnel::test::SendMouse(w, type, client, state);
}

// Follows the pointer to a screen point and lets go, as a user's drag does:
// each event is reported relative to where the window is by then.
// Each step once the window stands where the last one put it: under a
// window manager it gets there a moment later, and a step aimed from where
// it was would land elsewhere.
void DragTo(wxWindow* w, wxPoint screen) {
    varnel::test::WaitPlaced(w, w->GetScreenPosition());
    Press(w, wxEVT_MOTION, w->ScreenToClient(screen));
    varnel::test::WaitPlaced(w, w->GetScreenPosition());
    Press(w, wxEVT_LEFT_UP, w->ScreenToClient(screen), false);
}

wxPoint ClientCentre(wxWindow* w) {
    // The press test uses the window's centre on the screen.
    const wxRect r = w->GetScreenRect();
    return w->ScreenToClient(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
}

std::string Text(wxTextCtrl* box) {
    return box->GetValue().utf8_string();
}

// The main window as the manager sees it: a fixed rectangle on the screen.
struct FakeOwner : PanelOwner {
    wxRect rect{600, 500, 400, 200};
    Size client;
    Point ScreenPosition() const override { return {rect.x, rect.y}; }
    Size OuterSize() const override { return {rect.width, rect.height}; }
    void SetClientSize(Size s) override { client = s; }
    int CreditHeight() const override { return 200; }
    Point AnchorWindowPosition() const override { return {rect.x, rect.y}; }
    int MaxRowWidth() const override { return 0; }
};

} // namespace

TEST(VolRoundWindow, StartsAtMuteAndFollowsThePcsVolume) {
    PcVolume pc;
    auto* w = Shown(new VolRoundDialog(nullptr, pc));
    EXPECT_EQ(Text(w->ValueBox()), "MUTE");
    EXPECT_EQ(w->Spin()->GetValue(), kMuteVolume);
    EXPECT_EQ(w->MuteButton()->GetBackgroundColour(), wxColour(255, 64, 64));
    // A value from the amplifier is shown exactly, off the grid.
    pc.VolumeFromAmp(-2037);
    EXPECT_EQ(Text(w->ValueBox()), "-20.37");
    EXPECT_EQ(w->Spin()->GetValue(), -2037);
    EXPECT_EQ(w->MuteButton()->GetBackgroundColour(), wxColour(255, 216, 216));
    pc.VolumeFromAmp(-12000);
    EXPECT_EQ(Text(w->ValueBox()), "MUTE");
    EXPECT_EQ(w->Spin()->GetValue(), kMuteVolume);
    w->Destroy();
}

TEST(VolRoundWindow, KnobSpinWheelAndButtonsGoThroughTheGrid) {
    PcVolume pc;
    auto* w = Shown(new VolRoundDialog(nullptr, pc));
    pc.VolumeFromAmp(-2037);
    SendSpinArrow(w->Spin(), true);
    EXPECT_EQ(w->Volume(), -2000) << "-20.37 + 0.25, truncated onto the grid";
    const wxPoint c = ClientCentre(w);
    Press(w, wxEVT_LEFT_DOWN, c + wxPoint(6, 0));
    EXPECT_EQ(w->Volume(), -1900);
    Press(w, wxEVT_LEFT_DOWN, c + wxPoint(3, 0));
    EXPECT_EQ(w->Volume(), -1900) << "the dead band round the centre";
    Press(w, wxEVT_LEFT_DOWN, c + wxPoint(-10, 20));
    EXPECT_EQ(w->Volume(), -2000);
    EXPECT_FALSE(w->IsDragging());
    SendClick(w->ZeroButton());
    EXPECT_EQ(w->Volume(), 0);
    EXPECT_EQ(Text(w->ValueBox()), "0.00");
    SendClick(w->MuteButton());
    EXPECT_TRUE(w->Muted());
    EXPECT_EQ(w->MuteButton()->GetBackgroundColour(), wxColour(255, 64, 64));
    SendClick(w->MuteButton());
    EXPECT_FALSE(w->Muted());

    // The wheel counts only with the pointer over the window.
    wxUIActionSimulator sim;
    sim.MouseMove(w->GetScreenRect().GetBottomRight() + wxPoint(50, 50));
    ASSERT_TRUE(WaitFor([&] { return !w->GetScreenRect().Contains(wxGetMousePosition()); }));
    varnel::test::MouseState notch;
    notch.rotation = 120;
    const auto wheel = [&] { varnel::test::SendMouse(w, wxEVT_MOUSEWHEEL, wxPoint(0, 0), notch); };
    wheel();
    EXPECT_EQ(w->Volume(), 0);
    sim.MouseMove(w->ClientToScreen(c + wxPoint(0, 60)));
    ASSERT_TRUE(WaitFor([&] { return w->GetScreenRect().Contains(wxGetMousePosition()); }));
    wheel();
    EXPECT_EQ(w->Volume(), 300);
    w->Destroy();
}

// The amplifier has one volume and reports one: both channels show it and
// either commands it; "Sync" cannot be turned off.
TEST(VolSlideWindow, BothChannelsShowTheOneVolumeAndEitherCommandsIt) {
    PcVolume pc;
    auto* w = Shown(new VolSlideDialog(nullptr, pc));
    const auto& left = w->Controls(Channel::Left);
    const auto& right = w->Controls(Channel::Right);
    EXPECT_EQ(Text(left.value), "MUTE");
    EXPECT_TRUE(w->SyncBox()->GetValue());
    EXPECT_FALSE(w->SyncBox()->IsEnabled()) << "the channels cannot part";
    pc.VolumeFromAmp(-2500);
    EXPECT_EQ(left.slider->GetValue(), -2500);
    EXPECT_EQ(right.spin->GetValue(), -2500);
    EXPECT_EQ(Text(right.value), "-25.00");

    SetSlider(left.slider, -1510);
    EXPECT_EQ(pc.Volume(), -1500);
    EXPECT_EQ(left.slider->GetValue(), -1500) << "the slider shows where the value landed";
    EXPECT_EQ(right.slider->GetValue(), -1500);
    SendSpinArrow(right.spin, false);
    EXPECT_EQ(pc.Volume(), -1525);
    EXPECT_EQ(Text(left.value), "-15.25");
    SendClick(right.zero);
    EXPECT_EQ(pc.Volume(), 0) << "the right channel commands the one volume";
    EXPECT_EQ(Text(left.value), "0.00");
    SetSlider(right.slider, -1000);
    EXPECT_EQ(Text(left.value), "-10.00");
    EXPECT_EQ(Text(right.value), "-10.00");

    SendClick(w->MuteButton());
    EXPECT_TRUE(pc.Muted());
    EXPECT_EQ(w->MuteButton()->GetBackgroundColour(), wxColour(255, 64, 64));
    pc.MuteFromAmp(false);
    EXPECT_EQ(w->MuteButton()->GetBackgroundColour(), wxColour(255, 216, 216));
    w->Destroy();
}

// The sliders and spin buttons end at the user's maximum level and follow
// it when it changes; their floor stays MUTE.
TEST(VolumeWindows, RangesEndAtTheUsersMaximum) {
    PcVolume pc;
    pc.SetUpperBound(1000);
    auto* slide = Shown(new VolSlideDialog(nullptr, pc));
    auto* round = Shown(new VolRoundDialog(nullptr, pc), 300, 40);
    const auto ends = [&](int top) {
        for (Channel c : {Channel::Left, Channel::Right}) {
            EXPECT_EQ(slide->Controls(c).slider->GetMax(), top);
            EXPECT_EQ(slide->Controls(c).slider->GetMin(), kMuteVolume);
            EXPECT_EQ(slide->Controls(c).spin->GetMax(), top);
        }
        EXPECT_EQ(round->Spin()->GetMax(), top);
        EXPECT_EQ(round->Spin()->GetMin(), kMuteVolume);
    };
    ends(1000);
    SetSlider(slide->Controls(Channel::Left).slider, 2900);
    EXPECT_EQ(pc.Volume(), 1000);
    SendSpinArrow(round->Spin(), true);
    EXPECT_EQ(pc.Volume(), 1000);
    EXPECT_EQ(Text(round->ValueBox()), "10.00");

    pc.SetUpperBound(-510);
    ends(-525);
    EXPECT_EQ(Text(round->ValueBox()), "10.00") << "the volume the PC has is still shown";
    SendSpinArrow(slide->Controls(Channel::Right).spin, false);
    EXPECT_EQ(pc.Volume(), -550) << "a step starts from the value as the controls show it";
    pc.SetUpperBound(PcVolume::kNoUpperBound);
    ends(kTopVolume);
    slide->Destroy();
    round->Destroy();
}

TEST(PanelDrag, DocksOverTheOwnerAndTheSelectorShowsIt) {
    FakeOwner owner;
    DlgManager manager(&owner, 6);
    auto* selector = Shown(new SelectorDialog(nullptr), 40, 40);
    PcVolume pc;
    auto* round = Shown(new VolRoundDialog(nullptr, pc), 300, 40);
    manager.RegisterPanel(1, selector);
    manager.RegisterPanel(4, round);
    manager.SetRepaintSlot(1);
    selector->AttachTo(&manager, 1);
    round->AttachTo(&manager, 4);
    manager.SetOpen(1, true);
    manager.SetOpen(4, true);

    auto lampColour = [&](int slot) {
        wxBitmap bitmap(selector->GetClientSize());
        {
            wxMemoryDC dc(bitmap);
            selector->Render(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        const wxSize client = selector->GetClientSize();
        const Point corner = SelectorLamp(slot, {client.x, client.y}).origin;
        const Point at{corner.x + 10, corner.y + 10};
        return Colour::Rgb(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y),
                           image.GetBlue(at.x, at.y));
    };
    EXPECT_EQ(lampColour(4), SelectorLampColour(true)) << "every slot starts docked";

    // Drag the round window from its corner (outside the knob) to empty space.
    const wxPoint grip(4, 4);
    Press(round, wxEVT_LEFT_DOWN, grip);
    EXPECT_TRUE(round->IsDragging());
    DragTo(round, round->ClientToScreen(grip) + wxPoint(100, 300));
    EXPECT_FALSE(manager.IsDocked(4));
    EXPECT_FALSE(round->IsDragging());
    const wxPoint dropped = round->GetScreenPosition();
    EXPECT_EQ(manager.PanelPosition(4), (Point{dropped.x, dropped.y})) << "kept where dropped";
    EXPECT_EQ(lampColour(4), SelectorLampColour(false));

    // And back over the owner: docked again (once the window stands where
    // it was dropped: under a window manager it gets there a moment later).
    ASSERT_TRUE(varnel::test::WaitPlaced(round, dropped));
    Press(round, wxEVT_LEFT_DOWN, grip);
    DragTo(round, wxPoint(owner.rect.x + 50, owner.rect.y + 50));
    EXPECT_TRUE(manager.IsDocked(4));
    EXPECT_EQ(lampColour(4), SelectorLampColour(true));
    round->Destroy();
    selector->Destroy();
}

TEST(SelectorWindow, UpperQuartersChooseTheInput) {
    auto* w = Shown(new SelectorDialog(nullptr));
    EXPECT_EQ(w->SelectedInput(), kSelectorUsb);
    const wxPoint c = ClientCentre(w);
    Press(w, wxEVT_LEFT_DOWN, c + wxPoint(-20, -20));
    EXPECT_EQ(w->SelectedInput(), kSelectorSpdif);
    Press(w, wxEVT_LEFT_DOWN, c + wxPoint(20, 20));
    EXPECT_EQ(w->SelectedInput(), kSelectorSpdif) << "the lower half changes nothing";
    EXPECT_FALSE(w->IsDragging()) << "and starts no drag";
    Press(w, wxEVT_LEFT_DOWN, c + wxPoint(0, -20));
    EXPECT_EQ(w->SelectedInput(), kSelectorSpdif) << "on the centre line";
    Press(w, wxEVT_LEFT_DOWN, c + wxPoint(20, -20));
    EXPECT_EQ(w->SelectedInput(), kSelectorUsb);
    w->Destroy();
}

TEST(MeterWindow, ShowsTheLevelsItIsGiven) {
    PcVolume pc;
    auto* w = Shown(new MeterDialog(nullptr, pc, "LEFT"));
    auto painted = [&] {
        wxBitmap bitmap(w->GetClientSize());
        {
            wxMemoryDC dc(bitmap);
            w->Render(dc);
        }
        return bitmap.ConvertToImage();
    };
    // A point on the VU needle for -25 dB, between its outer end and the scale.
    const MeterRay needle = VuNeedle(-250);
    const wxPoint on(needle.outer.x + (needle.inner.x - needle.outer.x) / 4,
                     needle.outer.y + (needle.inner.y - needle.outer.y) / 4);
    EXPECT_EQ(painted().GetRed(on.x, on.y), 255) << "nothing there before";
    w->SetLevels(-250, -100);
    EXPECT_EQ(w->Needles().vuLevel, -250);
    EXPECT_EQ(w->Needles().peakLevel, -100);
    const wxImage image = painted();
    int darkest = 255; // the line may be smoothed over two dots
    for (int dx = -1; dx <= 1; ++dx)
        darkest = std::min(darkest, static_cast<int>(image.GetRed(on.x + dx, on.y)));
    EXPECT_LT(darkest, 160) << "the black needle";
    w->SetLevels(-250, -300);
    EXPECT_EQ(w->Needles().peakLevel, -105) << "the peak falls half a dB";
    w->SetAlarm(true);
    const wxImage before = painted();
    pc.SetMeterGain(200);
    EXPECT_EQ(w->MeterGain(), 200);
    const wxImage after = painted();
    EXPECT_FALSE(std::equal(before.GetData(),
                            before.GetData() + before.GetWidth() * before.GetHeight() * 3,
                            after.GetData()))
        << "the gain legend changed";
    w->Destroy();
}

// The read-outs come from a strip of their characters: every read-out the
// meter can show must come out dot for dot as the text engine draws it, over
// the white of the meter and over a darker ground.
TEST(MeterWindow, ReadoutsFromTheStripMatchTheTextEngine) {
    const wxSize area(160, 30);
    GlyphStrip strip;
    {
        wxBitmap target(area, 24);
        wxMemoryDC dc(target);
        strip.Prepare(dc, *wxNORMAL_FONT, MeterDialog::ReadoutPieces());
    }
    ASSERT_TRUE(strip.Usable()) << "the font is drawn in colour here";
    auto drawn = [&](const wxColour& ground, const std::function<void(wxDC&)>& draw) {
        wxBitmap bitmap(area, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(ground));
            dc.Clear();
            draw(dc);
        }
        return bitmap.ConvertToImage();
    };
    int differing = 0;
    std::string first;
    for (int level = -1000; level <= 200; ++level) {
        for (const wxString& text : {wxString(VuReadout(level)), wxString(PeakReadout(level))}) {
            for (const wxColour& ground : {*wxWHITE, wxColour(150, 170, 190)}) {
                if (ground != *wxWHITE && level % 37 != 0)
                    continue;
                ASSERT_TRUE(strip.Holds(text)) << text;
                const wxImage engine = drawn(ground, [&](wxDC& dc) {
                    dc.SetFont(*wxNORMAL_FONT);
                    dc.SetTextForeground(*wxBLACK);
                    dc.SetBackgroundMode(wxTRANSPARENT);
                    dc.DrawText(text, 5, 5);
                });
                const wxImage fromStrip = drawn(ground, [&](wxDC& dc) {
                    strip.Draw(dc, text, {5, 5});
                });
                const std::size_t bytes = std::size_t(area.x) * area.y * 3;
                if (!std::equal(engine.GetData(), engine.GetData() + bytes, fromStrip.GetData())) {
                    if (differing++ == 0)
                        first = text.ToStdString();
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first: " << first;
    // The width the paint asks for is the text's own.
    wxBitmap scratch(1, 1, 24);
    wxMemoryDC measure(scratch);
    measure.SetFont(*wxNORMAL_FONT);
    EXPECT_EQ(strip.Extent("PM:-100.00"), measure.GetTextExtent("PM:-100.00"));
}

// The same on the screen: a window's surface shapes text with its own font
// options, and the strip made for it must give the dots DrawText gives there.
// Every read-out, drawn a column at a time in two windows, read back from
// the X server.
TEST(MeterWindow, ReadoutsFromTheStripMatchTheTextEngineOnTheScreen) {
    std::vector<wxString> texts;
    for (int level = -1000; level <= 200; ++level) {
        texts.push_back(VuReadout(level));
        texts.push_back(PeakReadout(level));
    }
    constexpr int kRows = 40, kRowHeight = 20, kColumns = 4, kColumnWidth = 100;
    const wxSize size(kColumns * kColumnWidth, kRows * kRowHeight);
    struct Sheet {
        wxFrame* frame;
        std::size_t first = 0;
    };
    GlyphStrip strip;
    auto sheet = [&](int x, bool fromStrip) {
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "", wxPoint(x, 0), size, wxBORDER_NONE | wxSTAY_ON_TOP);
        frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
        auto* s = new Sheet{frame};
        frame->Bind(wxEVT_PAINT, [=, &strip, &texts](wxPaintEvent&) {
            wxPaintDC dc(frame);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            if (fromStrip && !strip.Prepared())
                strip.Prepare(dc, *wxNORMAL_FONT, MeterDialog::ReadoutPieces());
            dc.SetFont(*wxNORMAL_FONT);
            dc.SetTextForeground(*wxBLACK);
            dc.SetBackgroundMode(wxTRANSPARENT);
            for (int i = 0; i < kRows * kColumns && s->first + i < texts.size(); ++i) {
                const wxPoint at((i / kRows) * kColumnWidth + 5, (i % kRows) * kRowHeight + 2);
                if (fromStrip)
                    strip.Draw(dc, texts[s->first + i], at);
                else
                    dc.DrawText(texts[s->first + i], at);
            }
        });
        frame->Show();
        return s;
    };
    std::unique_ptr<Sheet> engine(sheet(0, false)), fromStrip(sheet(size.x + 10, true));
    ASSERT_TRUE(WaitFor(
        [&] { return engine->frame->IsShownOnScreen() && fromStrip->frame->IsShownOnScreen(); }));
    varnel::test::WaitStill(engine->frame);
    varnel::test::WaitStill(fromStrip->frame);
    auto readBack = [&](wxFrame* frame) {
        frame->Refresh();
        frame->Update();
        varnel::test::PumpEvents(30);
        return varnel::test::ScreenArea(wxRect(frame->GetScreenPosition(), size));
    };
    int differing = 0;
    for (std::size_t first = 0; first < texts.size(); first += kRows * kColumns) {
        engine->first = fromStrip->first = first;
        const wxImage a = readBack(engine->frame), b = readBack(fromStrip->frame);
        ASSERT_TRUE(strip.Usable()) << "the font is drawn in colour here";
        const std::size_t bytes = std::size_t(size.x) * size.y * 3;
        if (!std::equal(a.GetData(), a.GetData() + bytes, b.GetData())) {
            ++differing;
            ADD_FAILURE() << "a difference among the read-outs from " << texts[first];
        }
    }
    EXPECT_EQ(differing, 0);
    engine->frame->Destroy();
    fromStrip->frame->Destroy();
}

// Only the needles' and the read-outs' places are repainted as the levels
// move: every dot that differs between two levels must lie in the places
// the meter asks to repaint.
TEST(MeterWindow, RepaintsEveryDotALevelChanges) {
    PcVolume pc;
    auto* w = new MeterDialog(nullptr, pc, "LEFT");
    auto render = [&] {
        wxBitmap bitmap(w->GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            w->Render(dc);
        }
        return bitmap.ConvertToImage();
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-600, 200);
    wxImage before = render();
    int outside = 0;
    for (int i = 0; i < 200; ++i) {
        const MeterNeedles was = w->Needles();
        const int vu = level(random);
        w->SetLevels(vu, i % 3 ? std::min(200, vu + 40) : -600);
        const wxImage after = render();
        const std::vector<wxRect> areas = w->ChangedAreas(was, w->Needles());
        for (int y = 0; y < after.GetHeight(); ++y)
            for (int x = 0; x < after.GetWidth(); ++x) {
                if (after.GetRed(x, y) == before.GetRed(x, y) &&
                    after.GetGreen(x, y) == before.GetGreen(x, y) &&
                    after.GetBlue(x, y) == before.GetBlue(x, y))
                    continue;
                if (std::none_of(areas.begin(), areas.end(),
                                 [&](const wxRect& r) { return r.Contains(x, y); }))
                    ++outside;
            }
        before = after;
    }
    EXPECT_EQ(outside, 0);
    w->Destroy();
}

// A level that moves nothing on the screen paints nothing; one that moves a
// needle paints.
TEST(MeterWindow, RepaintsOnlyWhatChangedOnTheScreen) {
    PcVolume pc;
    auto* w = Shown(new MeterDialog(nullptr, pc, "LEFT"));
    w->SetLevels(-250, -100);
    ASSERT_TRUE(WaitFor([&] { return w->Paints() > 0; }));
    varnel::test::PumpEvents(100);
    const long paints = w->Paints();
    // The peak falls half a dB, and -100 is higher again: nothing moves.
    w->SetLevels(-250, -100);
    varnel::test::PumpEvents(100);
    EXPECT_EQ(w->Paints(), paints);
    w->SetLevels(-200, -100);
    EXPECT_TRUE(WaitFor([&] { return w->Paints() > paints; }));
    w->Destroy();
}
