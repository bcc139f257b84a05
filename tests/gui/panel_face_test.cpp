// The front panel window on its own: keys, the wheel, the pointer, what it
// paints, and finding its pictures from any working directory.
#include "ampconf/amp_setting_record.h"
#include "gui_test.h"
#include "link/pc_volume.h"
#include "panel/keyed_picture.h"
#include "panel/ui/amp_face.h"
#include "scratch_dir.h"
#include "synthetic_events.h"
#include "working_directory.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

using namespace varnel;
using varnel::test::WaitFor;

namespace {

// Puts a front panel window up with no parent and checks how it answers input and what it paints.
// Each fixture test gets its own setting record, volume and window; the window keeps working from
// that record and volume, so a test can change either midway and see the effect. Input goes to the
// canvas as synthetic events, or once as simulated real input. Results come back through the
// window's getters or as dots read from an off-screen render. Volumes are in hundredths of a
// decibel: -9650 is -96.50 dB.
class AmpFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        face = new AmpFace(nullptr, record, pc);
        face->Move(20, 20);
        face->Show();
        // A fatal failure here skips the test body, while TearDown still runs and destroys the
        // window.
        ASSERT_TRUE(WaitFor([&] { return face->IsShownOnScreen(); }));
    }
    void TearDown() override { face->Destroy(); }

    void Key(int code, bool shift = false, bool ctrl = false) {
        varnel::test::SendKey(face->Canvas(), code,
                              (shift ? wxMOD_SHIFT : 0) | (ctrl ? wxMOD_CONTROL : 0));
    }
    void Mouse(wxEventType type, int x, int y, int rotation = 0) {
        varnel::test::MouseState state;
        state.rotation = rotation;
        varnel::test::SendMouse(face->Canvas(), type, wxPoint(x, y), state);
    }
    wxImage Painted() {
        const wxSize size = face->GetClientSize();
        wxBitmap bitmap(size);
        {
            // The inner block ends the DC before the bitmap is converted: a bitmap must not be
            // read while a DC still has it selected.
            wxMemoryDC dc(bitmap);
            face->Render(dc);
        }
        return bitmap.ConvertToImage();
    }
    static wxColour At(const wxImage& image, Point p) {
        return {image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)};
    }

    AmpSettingRecord record;
    PcVolume pc;
    AmpFace* face = nullptr;
};

} // namespace

TEST_F(AmpFaceTest, TakesTheSizeOfItsPictureAndStartsBelowTheTrack) {
    EXPECT_TRUE(face->HasMainPicture());
    EXPECT_EQ(face->GetClientSize(), wxSize(1000, 200));
    EXPECT_EQ(face->Volume(), PcVolume::kStartVolume);
    EXPECT_FALSE(face->Muted());
}

TEST_F(AmpFaceTest, KeysAndWheelStepAsTheRangeAllows) {
    Key(WXK_UP);
    EXPECT_EQ(face->Volume(), -9650) << "the first step from -130 dB is clamped";
    // With both modifiers the page key moves 12.00 dB: -9650 + 1200 = -8450.
    Key(WXK_PAGEUP, true, true);
    EXPECT_EQ(face->Volume(), -8450);
    Mouse(wxEVT_MOUSEWHEEL, 500, 100, -360);
    EXPECT_EQ(face->Volume(), -8550) << "one step per event";
    Mouse(wxEVT_MOUSEWHEEL, 500, 100, 120);
    EXPECT_EQ(face->Volume(), -8450);
    // The record counts in thousandths: -85000 is -85.00 dB, or -8500 as a volume. That is below
    // the current -8450, so the next key press lands on the new top, lower than where it began.
    record.volumeMaxLevel = -85000; // the range is read on every use
    Key('u');
    EXPECT_EQ(face->Volume(), -8500);
    Key('m');
    EXPECT_TRUE(face->Muted());
    Key(WXK_HOME);
    EXPECT_FALSE(face->Muted());
}

TEST_F(AmpFaceTest, ARealKeyPressReachesThePanel) {
    face->Raise();
    wxUIActionSimulator sim;
    // A click gives the panel the keyboard, as it does for a user.
    sim.MouseMove(face->ClientToScreen(wxPoint(500, 20)));
    sim.MouseClick();
    // Focus arrives through the event loop, and a key sent before it would go to another window or
    // to none.
    ASSERT_TRUE(WaitFor([&] { return face->State().hasFocus; }));
    sim.Char(WXK_DOWN);
    // The volume starts under the range, so even the down key raises it, to the range's bottom.
    ASSERT_TRUE(WaitFor([&] { return face->Volume() != PcVolume::kStartVolume; }));
    EXPECT_EQ(face->Volume(), -9650);
}

TEST_F(AmpFaceTest, PaintsTheKnobOnItsTrackAndTheMuteButtonByState) {
    const FaceLayout layout;
    const wxImage knob = LoadPanelPicture(AmpFace::kKnobPicture);
    ASSERT_TRUE(knob.IsOk());
    const Size knobSize{knob.GetWidth(), knob.GetHeight()};
    const Point centre{knob.GetWidth() / 2, knob.GetHeight() / 2}; // inside the cap
    const wxColour capColour(knob.GetRed(centre.x, centre.y), knob.GetGreen(centre.x, centre.y),
                             knob.GetBlue(centre.x, centre.y));
    // The track runs from (858, 27) at +10.00 dB to (858, 139) at -96.50 dB,
    // the defaults' range; -20.00 dB lies at 27 + 3000 x 112 / 10650 = 58.
    // The knob's top left is half its width left of the track and half its
    // height below the track's point.
    const struct {
        int volume;
        int trackY;
    } cases[] = {{1000, 27}, {-2000, 58}, {-9650, 139}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        pc.VolumeFromAmp(c.volume);
        // The half widths cancel, so the dot read is at x = 858; for -20.00 dB and a knob 20 high
        // it is at y = 58 + 10 + 10 = 78.
        const Point at{858 - knobSize.width / 2, c.trackY + knobSize.height / 2};
        EXPECT_EQ(At(Painted(), {at.x + centre.x, at.y + centre.y}), capColour);
    }
    // The corner of the picture is blue: the desktop shows there.
    EXPECT_EQ(At(Painted(), {0, 0}), wxSystemSettings::GetColour(wxSYS_COLOUR_DESKTOP));
    const Point lamp{layout.mute.x, layout.mute.y + 1 + 24}; // the lamp in the button's cap
    pc.MuteFromAmp(false);
    const wxColour off = At(Painted(), lamp);
    pc.MuteFromAmp(true);
    const wxColour on = At(Painted(), lamp);
    EXPECT_GT(on.Red(), off.Red() + 100) << "the lamp lights red";
}

TEST_F(AmpFaceTest, HoverFocusAndLeaveDrawTheirMarks) {
    const FaceLayout layout;
    const wxColour plain = At(Painted(), {layout.powerSwitch.x - 20, layout.powerSwitch.y});
    Mouse(wxEVT_MOTION, layout.powerSwitch.x, layout.powerSwitch.y);
    EXPECT_TRUE(face->State().powerHover);
    const wxImage hovered = Painted();
    int white = 0;
    const Rect ring = PowerHoverSquare(layout);
    // The scan reaches one dot beyond the square on each side, and white dots are counted rather
    // than looked up by place, as the circle is dotted.
    for (int y = ring.origin.y - 1; y <= ring.origin.y + ring.size.height; ++y)
        for (int x = ring.origin.x - 1; x <= ring.origin.x + ring.size.width; ++x)
            white += At(hovered, {x, y}) == *wxWHITE;
    EXPECT_GT(white, 20) << "a white dotted circle round the switch";
    Mouse(wxEVT_LEAVE_WINDOW, -1, -1);
    EXPECT_FALSE(face->State().powerHover);
    EXPECT_EQ(At(Painted(), {layout.powerSwitch.x - 20, layout.powerSwitch.y}), plain);
}

TEST_F(AmpFaceTest, LeftPressAsksForThePowerDialogAndRightPressForTheMenu) {
    int powerPresses = 0;
    int menus = 0;
    face->SetPowerPressHandler([&] { ++powerPresses; });
    face->SetMenuHandler([&](wxPoint) { ++menus; });
    Mouse(wxEVT_LEFT_DOWN, 300, 50);
    // The wait allows the power handler to run after the press has returned. The menu count below
    // has no wait, so that handler must run before Mouse returns.
    ASSERT_TRUE(WaitFor([&] { return powerPresses == 1; }));
    EXPECT_EQ(face->Volume(), PcVolume::kStartVolume);
    Mouse(wxEVT_RIGHT_DOWN, 300, 50);
    EXPECT_EQ(menus, 1);
    Key(WXK_MENU);
    EXPECT_EQ(menus, 2) << "the menu key opens the menu too";
    EXPECT_EQ(powerPresses, 1);
}

// No fixture here: its SetUp would build the window, and load the pictures, before the directory
// could change.
TEST(AmpFacePictures, AreFoundFromAnyWorkingDirectory) {
    varnel::test::ScratchDir elsewhere;
    varnel::test::WorkingDirectory cd(elsewhere.Path());
    AmpSettingRecord record;
    PcVolume pc;
    auto* face = new AmpFace(nullptr, record, pc);
    EXPECT_TRUE(face->HasMainPicture());
    EXPECT_EQ(face->GetClientSize(), wxSize(1000, 200));
    face->Destroy();
}
