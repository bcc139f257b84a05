/*
 * Checks the plain functions behind the port settings: turning a speed into a label or table index
 * and back, wording the outcome of an open or close, and deciding which selection and buttons
 * apply. They work on values alone, so no port is opened here.
 */
#include "link/port_setting_logic.h"

#include <gtest/gtest.h>

using namespace varnel;

TEST(PortSettingSpeeds, LabelsRightAlignTheThousands) {
    const char* expected[] = {"   9,600 baud", "  19,200 baud", "  38,400 baud",
                              "  57,600 baud", " 115,200 baud", " 230,400 baud"};
    // Has to stop the test on a mismatch, because the loop runs to the size of kLinkSpeeds and
    // would read past the end of expected.
    ASSERT_EQ(kLinkSpeeds.size(), std::size(expected));
    for (std::size_t i = 0; i < kLinkSpeeds.size(); ++i) {
        SCOPED_TRACE(kLinkSpeeds[i]);
        EXPECT_EQ(SpeedLabel(kLinkSpeeds[i]), expected[i]);
    }
    EXPECT_EQ(SpeedLabel(kLinkSpeeds[kDefaultSpeedIndex]), " 115,200 baud");
}

TEST(PortSettingSpeeds, SelectionOutsideTheTableFallsBackTo9600) {
    struct Case {
        int index;
        unsigned speed;
    };
    // The valid indexes are 0 to 5, so -1 and 6 are the nearest values outside on either side.
    const Case cases[] = {{-1, 9600}, {0, 9600}, {1, 19200}, {4, 115200}, {5, 230400}, {6, 9600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(SpeedAt(c.index), c.speed);
    }
}

TEST(PortSettingSpeeds, AnOpenPortsSpeedFindsItsEntry) {
    struct Case {
        unsigned speed;
        int index;
    };
    // An unlisted speed such as 1200 or 0 gives index 4, which is 115200. That differs from
    // SpeedAt, where a bad index gives 9600.
    const Case cases[] = {{9600, 0}, {57600, 3}, {115200, 4}, {230400, 5}, {1200, 4}, {0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(SpeedIndexOf(c.speed), c.index);
    }
}

TEST(PortSettingResult, LinesNameThePortAndSpeed) {
    EXPECT_EQ(OpenSucceededText("/dev/ttyUSB1", 9600), "OPEN:SUCCESS /dev/ttyUSB1 / 9,600\n");
    EXPECT_EQ(OpenSucceededText("/dev/pts/4", 115200), "OPEN:SUCCESS /dev/pts/4 / 115,200\n");
    EXPECT_EQ(CloseSucceededText(), "CLOSE:SUCCESS\n");
    EXPECT_EQ(CloseNotOpenedText(), "CLOSE:FAILED  (not opened)\n");
}

TEST(PortSettingResult, FailureCarriesTheReasonOnItsOwnLine) {
    EXPECT_EQ(OpenFailedText("Cannot open /dev/ttyUSB0: Device or resource busy."),
              "OPEN:FAILED\nCannot open /dev/ttyUSB0: Device or resource busy.\n");
    // The line end is added only where the reason lacks one, and an empty reason adds no blank
    // line.
    EXPECT_EQ(OpenFailedText("already ends\n"), "OPEN:FAILED\nalready ends\n");
    EXPECT_EQ(OpenFailedText(""), "OPEN:FAILED\n");
}

TEST(PortSettingChoices, ChangesSnapBackOnlyWhileTheLinkIsOpen) {
    // With true the new choice, 4, stands; with false the previous one comes back, even when the
    // new choice is -1 for no selection.
    EXPECT_EQ(AcceptedSelection(true, 4, 0), 4);
    EXPECT_EQ(AcceptedSelection(false, 4, 0), 0);
    EXPECT_EQ(AcceptedSelection(false, -1, 2), 2);
}

TEST(PortSettingButtons, OpenLinkNeedsAStoredName) {
    struct Case {
        const char* what;
        const char* name;
        bool isOpen;
        bool open, close;
    };
    const Case cases[] = {
        {"never opened", "", false, true, false},
        {"open", "/dev/ttyUSB0", true, false, true},
        {"closed again", "/dev/ttyUSB0", false, true, false},
        {"open flag without a name", "", true, true, false},
    };
    // Exactly one of the two buttons is enabled in each case. An open flag without a name counts
    // as closed, so Open is offered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PortButtons b = ButtonsFor(c.name, c.isOpen);
        EXPECT_EQ(b.open, c.open);
        EXPECT_EQ(b.close, c.close);
    }
}
