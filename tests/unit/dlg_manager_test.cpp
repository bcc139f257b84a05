#include "panel/dlg_manager.h"
#include "panel/placement_watch.h"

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
    int MaxRowWidth() const override { return maxRowWidth; }
    int maxRowWidth = 0;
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

// The row never runs past the work area: a panel that would starts a row
// under the first, and the owner is fitted round both.
TEST_F(DlgManagerTest, ARowWiderThanTheWorkAreaWrapsUnderItself) {
    for (int slot = 0; slot < 6; ++slot)
        manager.SetOpen(slot, true);
    panels[4].size = {150, 180}; // the tallest of the first row
    manager.MeasureAndLayout();
    struct Case {
        const char* what;
        int maxWidth;
        Point fifth; // slot 5's place
        Size bounds;
    };
    const Case cases[] = {
        {"no limit: one row", 0, {630, 250}, {590, 330}},
        {"exactly wide enough: one row", 590, {630, 250}, {590, 330}},
        {"one pixel short: the last panel wraps", 589, {100, 430}, {530, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.maxRowWidth = c.maxWidth;
        manager.LayOutApplyAndFit();
        EXPECT_EQ(panels[1].position, (Point{100, 250}));
        EXPECT_EQ(panels[5].position, c.fifth);
        EXPECT_EQ(manager.BoundingSize(), c.bounds);
    }
}

// A move the program did not make (the window manager's, on the user's
// Alt+drag) is taken as a drop at the place the panel now stands.
TEST_F(DlgManagerTest, APanelMovedBySomebodyElseIsTakenAsADropThere) {
    owner.position = {100, 100};
    manager.SetOpen(0, true);
    manager.SetOpen(2, true);
    manager.SetOpen(3, true);
    manager.LayOutApplyAndFit(); // the owner is now 400 x 300 at 100,100

    // Off the group: undocked, kept where it was put; the row closes up.
    panels[2].position = {900, 40}; // where the window manager put it
    EXPECT_TRUE(manager.AdoptMove(2, {900, 40}));
    EXPECT_FALSE(manager.IsDocked(2));
    manager.LayOutApplyAndFit();
    EXPECT_EQ(panels[2].position, (Point{900, 40}));
    EXPECT_EQ(panels[3].position, (Point{100, 250}));

    // A floating panel moved again floats on at its new place.
    panels[2].position = {950, 60};
    EXPECT_FALSE(manager.AdoptMove(2, {950, 60}));
    manager.LayOutApplyAndFit();
    EXPECT_EQ(panels[2].position, (Point{950, 60}));

    // Moved over the group, it docks again, at its own place in the row.
    panels[2].position = {200, 150};
    EXPECT_TRUE(manager.AdoptMove(2, {200, 150}));
    EXPECT_TRUE(manager.IsDocked(2));
    manager.LayOutApplyAndFit();
    EXPECT_EQ(panels[2].position, (Point{100, 250}));
    EXPECT_EQ(panels[3].position, (Point{230, 250}));

    // The front panel carries the group: its moves are the owner's.
    EXPECT_FALSE(manager.AdoptMove(0, {500, 500}));
    EXPECT_TRUE(manager.IsDocked(0));
}

// The program's own move is corrected while it is on its way; any other move
// is the user's.
TEST(PlacementWatch, CorrectsOnlyTheFirstPlacementAfterTheProgramsOwnMove) {
    using V = PlacementWatch::Verdict;
    PlacementWatch watch;
    EXPECT_EQ(watch.Look({5, 5}), V::Nothing) << "first sight, nothing asked: where it is";
    EXPECT_EQ(watch.Look({9, 9}), V::Adopt) << "moved by somebody else";

    // Asked for 100,100; the window manager shows it at 0,0 first.
    watch.Asked({100, 100});
    int putBacks = 0;
    for (int look = 0; look < 10; ++look)
        putBacks += watch.Look({0, 0}) == V::PutBack ? 1 : 0;
    EXPECT_GE(putBacks, 1) << "asked again while the placement is its own";
    EXPECT_EQ(watch.Look({100, 100}), V::Nothing) << "landed";
    EXPECT_EQ(watch.Settled(), (std::optional<Point>{{100, 100}}));
    // After landing, the window manager's moves are the user's.
    EXPECT_EQ(watch.Look({300, 120}), V::Adopt);
    EXPECT_EQ(watch.Look({300, 120}), V::Nothing);

    // A window manager that never gives in: after the grace, the program
    // stops asking and takes the place as the user's.
    watch.Asked({100, 100});
    int requests = 1;
    V last = V::Nothing;
    for (int look = 0; look < PlacementWatch::kGraceLooks; ++look) {
        last = watch.Look({7, 7});
        requests += last == V::PutBack ? 1 : 0;
    }
    EXPECT_EQ(requests, PlacementWatch::kMaxRequests);
    EXPECT_EQ(last, V::Adopt);
    EXPECT_FALSE(watch.Expected().has_value());
    EXPECT_EQ(watch.Look({7, 7}), V::Nothing);
}
