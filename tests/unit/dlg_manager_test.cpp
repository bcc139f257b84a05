#include "panel/dlg_manager.h"

#include <gtest/gtest.h>

using namespace varnel;

namespace {

struct FakePanel : PanelWindow {
    Point position;
    Size size;
    bool shown = false;
    int repaints = 0;
    Point ScreenPosition() const override { return position; }
    Size OuterSize() const override { return size; }
    void MoveTo(Point p) override { position = p; }
    void SetShown(bool s) override { shown = s; }
    void RepaintAll() override { ++repaints; }
};

struct FakeOwner : PanelOwner {
    Point position{100, 100};
    Size client{226, 82};
    Point anchorWindow{100, 100};
    Point ScreenPosition() const override { return position; }
    Size OuterSize() const override { return client; }
    void SetClientSize(Size s) override { client = s; }
    int CreditHeight() const override { return 200; }
    Point AnchorWindowPosition() const override { return anchorWindow; }
};

class DlgManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Size sizes[6] = {{400, 150}, {120, 150}, {130, 150},
                               {130, 150}, {150, 150}, {60, 150}};
        for (int i = 0; i < 6; ++i) {
            panels[i].size = sizes[i];
            manager.RegisterPanel(i, &panels[i]);
        }
        manager.SetAnchor({100, 100});
        manager.SetMinOwnerWidth(200);
        manager.MeasureAndLayout();
    }
    FakeOwner owner;
    FakePanel panels[6];
    DlgManager manager{&owner, 6};
};

} // namespace

TEST_F(DlgManagerTest, FrontPanelAloneSizesTheOwner) {
    manager.SetOpen(0, true);
    manager.LayOutApplyAndFit();
    EXPECT_TRUE(panels[0].shown);
    EXPECT_FALSE(panels[1].shown);
    EXPECT_EQ(manager.BoundingSize(), (Size{400, 150}));
    EXPECT_EQ(owner.client, (Size{400, 150}));
}

TEST_F(DlgManagerTest, NothingDockedGivesTheMinimumWidthAndCreditHeight) {
    manager.LayOutApplyAndFit();
    EXPECT_EQ(manager.BoundingSize(), (Size{0, 0}));
    EXPECT_EQ(owner.client, (Size{200, 200}));
    EXPECT_EQ(manager.OpenDockedCount(), 0);
}

TEST_F(DlgManagerTest, MetersFormARowUnderTheFrontPanel) {
    manager.SetOpen(0, true);
    manager.SetOpen(2, true);
    manager.SetOpen(3, true);
    manager.LayOutApplyAndFit();
    EXPECT_EQ(panels[0].position, (Point{100, 100}));
    EXPECT_EQ(panels[2].position, (Point{100, 250}));
    EXPECT_EQ(panels[3].position, (Point{230, 250}));
    EXPECT_EQ(manager.BoundingSize(), (Size{400, 300}));
    EXPECT_EQ(owner.client, (Size{400, 300}));
}

TEST_F(DlgManagerTest, WithoutTheFrontPanelTheRowStartsAtTheAnchor) {
    manager.SetOpen(2, true);
    manager.SetOpen(5, true);
    manager.LayOutApplyAndFit();
    EXPECT_EQ(panels[2].position, (Point{100, 100}));
    EXPECT_EQ(panels[5].position, (Point{230, 100}));
    EXPECT_EQ(manager.BoundingSize(), (Size{190, 150}));
    EXPECT_EQ(owner.client, (Size{200, 150})) << "never narrower than the tool panel";
}

TEST_F(DlgManagerTest, UndockedPanelKeepsItsDropPlaceAndStillMovesWithTheOwner) {
    manager.SetOpen(0, true);
    manager.SetOpen(5, true);
    manager.SetDocked(5, false);
    manager.StorePosition(5, {700, 40});
    manager.LayOutApplyAndFit();
    EXPECT_EQ(panels[5].position, (Point{700, 40}));
    EXPECT_EQ(manager.OpenDockedCount(), 1);
    manager.ShiftAll(10, -5);
    EXPECT_EQ(panels[5].position, (Point{710, 35}));
    EXPECT_EQ(panels[0].position, (Point{110, 95}));
    // Closed panels move too, so they reappear in the right place.
    EXPECT_EQ(manager.PanelPosition(1).x, panels[1].position.x);
}

TEST_F(DlgManagerTest, DockingRepaintsTheSelectorOnlyWhenAsked) {
    manager.SetDocked(5, false);
    EXPECT_EQ(panels[1].repaints, 0);
    manager.SetRepaintSlot(1);
    manager.SetDocked(5, true);
    EXPECT_EQ(panels[1].repaints, 1);
}

TEST_F(DlgManagerTest, OverOwnerIsStrictlyInside) {
    owner.position = {100, 100};
    owner.client = {200, 100};
    struct Case {
        Point p;
        bool inside;
    };
    for (const Case& c : {Case{{150, 150}, true}, Case{{100, 150}, false}, Case{{300, 150}, false},
                          Case{{299, 199}, true}, Case{{150, 200}, false}}) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(manager.IsOverOwner(c.p), c.inside);
    }
}

// A window manager that places a window where it likes when it first shows
// it, as openbox does with a position asked for before the window is mapped.
TEST_F(DlgManagerTest, PanelsAWindowManagerPutElsewhereAreMovedBackAndTheOwnerFitsTheirPlaces) {
    manager.SetOpen(0, true);
    manager.SetOpen(2, true);
    manager.LayOutApplyAndFit();
    panels[0].position = {527, 471}; // the window manager's choice
    panels[2].position = {0, 0};
    EXPECT_EQ(manager.BoundingSize(), (Size{400, 300})) << "sized from where they belong";

    EXPECT_TRUE(manager.PutBackMisplaced());
    EXPECT_EQ(panels[0].position, (Point{100, 100}));
    EXPECT_EQ(panels[2].position, (Point{100, 250}));
    EXPECT_FALSE(manager.PutBackMisplaced()) << "nothing more to move";

    panels[4].position = {5, 5}; // closed panels stay where they are
    EXPECT_FALSE(manager.PutBackMisplaced());
    EXPECT_EQ(panels[4].position, (Point{5, 5}));
}
