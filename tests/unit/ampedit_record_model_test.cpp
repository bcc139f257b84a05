/*
 * Checks how a change to one AmpSettingRecord reaches the views that follow it, and how the pages'
 * controls read and write its fields. RecordModel works on the caller's record: Edit changes it,
 * marks it modified and tells the followers which RecordPart changed, while Tell only tells them.
 * A follower hears for as long as its Subscription lives. A RecordField row joins a control to the
 * record: ShownValue brings the value to the control, StoreValue takes it back within the field's
 * rules, and PartOf says what has to be drawn again.
 */
#include "ampedit/display_page_logic.h"
#include "ampedit/hardware_setting_logic.h"
#include "ampedit/record_field.h"
#include "ampedit/record_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace varnel;

namespace {

// What each follower heard, in order.
struct Heard {
    // All listeners made by one Heard write to this log, so it also shows the order in which
    // different followers were told.
    std::vector<std::string> log;
    // The listener keeps a pointer to this Heard and its own copy of `who`. The tests therefore
    // declare Heard before the subscriptions, which go first at the end of the scope.
    RecordModel::Listener As(const std::string& who) {
        return [this, who](RecordPart part) {
            log.push_back(who + ":" + std::to_string(static_cast<int>(part)));
        };
    }
};

// Must build the same text as the listener in Heard, since expected logs are compared with it word
// for word.
std::string Line(const std::string& who, RecordPart part) {
    return who + ":" + std::to_string(static_cast<int>(part));
}

} // namespace

TEST(RecordModel, AnEditStoresMarksModifiedAndEveryFollowerHearsWhatChanged) {
    AmpSettingRecord record;
    RecordModel model(record);
    Heard heard;
    RecordModel::Subscription a = model.Follow(heard.As("a"));
    RecordModel::Subscription b = model.Follow(heard.As("b"));
    // The record has to start unmodified, or the 1 checked below would not prove that Edit set it.
    ASSERT_EQ(record.modified, 0);

    // The lambda gets the record itself, so the change shows in `record` outside the model.
    model.Edit(RecordPart::Screens, [](AmpSettingRecord& r) { r.meterBarWidth = 20; });
    EXPECT_EQ(record.meterBarWidth, 20);
    EXPECT_EQ(record.modified, 1);
    // One entry for each follower, in the order in which they followed.
    EXPECT_EQ(heard.log, (std::vector<std::string>{Line("a", RecordPart::Screens),
                                                   Line("b", RecordPart::Screens)}));

    // Telling is no edit: a record shown again stays unmodified.
    record.modified = 0;
    heard.log.clear();
    model.Tell(RecordPart::Everything);
    EXPECT_EQ(record.modified, 0);
    // Both followers heard Tell once, although nothing in the record changed.
    EXPECT_EQ(heard.log.size(), 2u);
}

TEST(RecordModel, AFollowerHearsUntilItsSubscriptionEnds) {
    AmpSettingRecord record;
    RecordModel model(record);
    Heard heard;
    RecordModel::Subscription kept = model.Follow(heard.As("kept"));
    {
        // Both inner subscriptions go at the closing brace. Nobody calls End on `moved`, so "gone"
        // missing from the Icons entry proves that the destructor ends the following.
        RecordModel::Subscription gone = model.Follow(heard.As("gone"));
        // Moved, it still hears once, and the moved-from one ends nothing.
        RecordModel::Subscription moved = std::move(gone);
        gone.End();
        model.Tell(RecordPart::Glyphs);
    }
    model.Tell(RecordPart::Icons);
    // Ended by hand this time; the Startup part told next must leave no entry.
    kept.End();
    model.Tell(RecordPart::Startup);
    EXPECT_EQ(heard.log, (std::vector<std::string>{Line("kept", RecordPart::Glyphs),
                                                   Line("gone", RecordPart::Glyphs),
                                                   Line("kept", RecordPart::Icons)}));
}

// A page's windows go after its dialog's members: a subscription that
// outlives its model ends quietly.
TEST(RecordModel, ASubscriptionMayOutliveItsModel) {
    AmpSettingRecord record;
    // Held by pointer so that the model can be destroyed while `s` is still in scope.
    auto model = std::make_unique<RecordModel>(record);
    Heard heard;
    RecordModel::Subscription s = model->Follow(heard.As("s"));
    model.reset();
    // End runs with the model gone, and the destructor of `s` follows at the end of the test.
    // Neither may reach for the model.
    s.End();
    EXPECT_TRUE(heard.log.empty());
}

// A view that goes while the others hear (a page closed by what it was told)
// is not told after it went; the others still are.
TEST(RecordModel, AFollowerEndedWhileOthersHearIsNotToldAgain) {
    AmpSettingRecord record;
    RecordModel model(record);
    Heard heard;
    // Declared before `first` because that listener captures it by reference, and filled only
    // afterwards, so that `second` comes after `first` in the telling order.
    RecordModel::Subscription second;
    // Ends another subscription from inside Tell, while the model is still going through its
    // followers.
    RecordModel::Subscription first = model.Follow([&](RecordPart part) {
        heard.As("first")(part);
        second.End();
    });
    second = model.Follow(heard.As("second"));
    RecordModel::Subscription third = model.Follow(heard.As("third"));
    // "second" has not had its turn when it ends. A model that told a list copied beforehand,
    // without looking again, would still call it and put a third entry in the log.
    model.Tell(RecordPart::Accent);
    EXPECT_EQ(heard.log, (std::vector<std::string>{Line("first", RecordPart::Accent),
                                                   Line("third", RecordPart::Accent)}));
}

// One field of the hardware page from the record to its control and back:
// what the control shows, and what the record holds after the user leaves
// (or puts) `typed` in it.
TEST(RecordFields, HardwareFieldsShowAndStoreAsThePageDoes) {
    struct Case {
        const char* what;
        const char* name;
        std::function<void(AmpSettingRecord&)> setUp;
        int shown;
        // The control's value handed to StoreValue: a number for a spin, an index for a choice
        // with -1 for none, or a tick.
        int typed;
        // Reads the field as an int, so that fields of different types can share one table.
        std::function<int(const AmpSettingRecord&)> field;
        int stored;
    };
    auto headphone = [](const AmpSettingRecord& r) { return int{r.headphoneGain}; };
    // Levels are kept in thousandths of a dB and shown in whole dB: typing 12 stores 12000. An
    // upper limit of -30000 would end the range at -30, below its floor of -20; the floor wins, so
    // typing 5 stores -20000. A rate of 25 shows as choice 4, and storing that choice gives 30,
    // not 25.
    const Case cases[] = {
        {"a gain as it is", "ID_HEADPHONEADJUST", [](AmpSettingRecord&) {}, -10, -10, headphone,
         -10},
        {"a gain from a file past the spin shows at its end, and is stored so",
         "ID_HEADPHONEADJUST", [](AmpSettingRecord& r) { r.headphoneGain = 50; }, 20, 20, headphone,
         20},
        {"a number past the spin is clamped", "ID_ANALOGADJUST", [](AmpSettingRecord&) {}, 20, -99,
         [](const AmpSettingRecord& r) { return int{r.analogGain}; }, -20},
        {"an EEPROM type past the entries shows none; none stores the first", "ID_EEPROM1SEL",
         [](AmpSettingRecord& r) { r.eeprom1Type = 7; }, -1, -1,
         [](const AmpSettingRecord& r) { return int{r.eeprom1Type}; }, 0},
        {"a rate off the table lands on a neighbour", "ID_VOLUMEROCUP",
         [](AmpSettingRecord& r) { r.rateUp = 25; }, 4, 4,
         [](const AmpSettingRecord& r) { return int{r.rateUp}; }, 30},
        {"no rate chosen stores the first", "ID_VOLUMEROCDOWN", [](AmpSettingRecord&) {}, 1, -1,
         [](const AmpSettingRecord& r) { return int{r.rateDown}; }, 5},
        {"the max level in whole dB", "ID_VOLAMXLEVEL", [](AmpSettingRecord&) {}, 10, 12,
         [](const AmpSettingRecord& r) { return r.volumeMaxLevel; }, 12000},
        {"a max level past a 0 dB chip's limit shows at the limit", "ID_VOLAMXLEVEL",
         [](AmpSettingRecord& r) { r.volumeUpperLimit = 0; }, 0, 31,
         [](const AmpSettingRecord& r) { return r.volumeMaxLevel; }, 0},
        {"a limit that turns the range inside out closes it at its floor", "ID_VOLAMXLEVEL",
         [](AmpSettingRecord& r) { r.volumeUpperLimit = -30000; }, -20, 5,
         [](const AmpSettingRecord& r) { return r.volumeMaxLevel; }, -20000},
        {"the min level is truncated to whole dB", "ID_VOLMINLEVEL", [](AmpSettingRecord&) {}, -95,
         -95, [](const AmpSettingRecord& r) { return r.volumeMinLevel; }, -95000},
        {"a polarity pair: HIGH is 1", "ID_CSDPOLHIGH",
         [](AmpSettingRecord& r) { r.csdPolarity = 5; }, 1, 0,
         [](const AmpSettingRecord& r) { return int{r.csdPolarity}; }, 0},
        {"a box stores 1 for any tick", "ID_SHOWSTATUSFLAG", [](AmpSettingRecord&) {}, 0, 7,
         [](const AmpSettingRecord& r) { return int{r.showStatus}; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmpSettingRecord record;
        c.setUp(record);
        // Kept to show that ShownValue leaves these fields alone. The control interval, tested
        // below, is a field that it does rewrite.
        const AmpSettingRecord before = record;
        const RecordField& field = HardwareField(c.name);
        EXPECT_EQ(ShownValue(field, record), c.shown);
        EXPECT_EQ(c.field(record), c.field(before)) << "showing is no edit";
        StoreValue(field, record, c.typed);
        EXPECT_EQ(c.field(record), c.stored);
    }
}

TEST(RecordFields, ShowingAnIntervalOffTheTableRewritesItAsTheChoiceShowsIt) {
    AmpSettingRecord record;
    // 3 is not among the offered intervals. Choice 0 is shown for it, and the record takes that
    // choice's value, 1, so that control and record agree.
    record.controlInterval = 3;
    EXPECT_EQ(ShownValue(HardwareField("ID_CONTROLINTERVAL"), record), 0);
    EXPECT_EQ(record.controlInterval, 1);
}

TEST(RecordFields, AChipStoresItsLevelsAndShowsThePageAgain) {
    AmpSettingRecord record;
    const RecordField& chip = HardwareField("ID_VOLUMETYPE");
    // One store changes four fields: the chip, its upper limit and the two levels. The old levels
    // could lie outside what the new chip allows.
    StoreValue(chip, record, kChipNjw1159d);
    EXPECT_EQ(record.volumeChip, kChipNjw1159d);
    EXPECT_EQ(record.volumeUpperLimit, 0);
    EXPECT_EQ(record.volumeMaxLevel, 0);
    EXPECT_EQ(record.volumeMinLevel, -95000);
    // Other controls on the page now show old values, so the row asks for the page to be shown
    // again.
    EXPECT_TRUE(chip.showsAgain);
    // The level spin's range follows the new limits.
    const FieldRange max = RangeOf(HardwareField("ID_VOLAMXLEVEL"), record);
    // The range is in whole dB: the floor stays at -20 and the upper limit of 0 becomes the top.
    EXPECT_EQ(max.min, -20);
    EXPECT_EQ(max.max, 0);
}

TEST(RecordFields, EveryHardwareControlHasOneRow) {
    std::vector<std::string> names;
    AmpSettingRecord record;
    for (const RecordField& field : HardwareFields()) {
        SCOPED_TRACE(field.name);
        // Counted before the name is added, so a duplicate fails at its second row.
        EXPECT_EQ(std::count(names.begin(), names.end(), field.name), 0);
        names.push_back(field.name);
        EXPECT_EQ(PartOf(field, record), RecordPart::Undrawn)
            << "no preview draws the hardware page";
    }
    // An unknown control name throws and does not fall back to some row, so a misspelt name shows
    // at its first use.
    EXPECT_THROW(HardwareField("ID_NOSUCHCONTROL"), std::logic_error);
}

// The layout pages' rows: a moved item changes the screen only while it is
// drawn, and the exclusive boxes store by their rules.
TEST(RecordFields, LayoutRowsStoreByTheirRulesAndSayWhetherTheScreenChanged) {
    AmpSettingRecord record;
    const RecordField jacketX =
        RowPositionField("ID_JACKETPOSH", &OperationFields, PositionRow::Jacket, true);
    // The jacket starts hidden; the Undrawn result below depends on it.
    ASSERT_EQ(record.operationItems[kItemJacket].shown, 0);
    // 400 lies past the screen and is cut to its last column. The position is stored even though
    // the item is hidden.
    StoreValue(jacketX, record, 400);
    EXPECT_EQ(record.operationItems[kItemJacket].x, kDisplayWidth - 1);
    EXPECT_EQ(PartOf(jacketX, record), RecordPart::Undrawn);
    // PartOf looks at the record at each call, so the same row gives another answer once the item
    // is shown.
    record.operationItems[kItemJacket].shown = 1;
    EXPECT_EQ(PartOf(jacketX, record), RecordPart::Screens);

    const RecordField volumeY =
        RowPositionField("ID_LARGEVOLPOSV", &VolumeChangeFields, PositionRow::Volume, false);
    // One volume row moves the large and the small volume of its screen together.
    StoreValue(volumeY, record, 30);
    EXPECT_EQ(record.changeItems[kItemLargeVolume].y, 30);
    EXPECT_EQ(record.changeItems[kItemSmallVolume].y, 30);
    EXPECT_EQ(record.operationItems[kItemSmallVolume].y, 12) << "the other screen is apart";

    const RecordField vertical =
        ItemShownField("ID_METERVERTICAL", &OperationFields, kItemMeterLeft);
    // The right meter must be on at first, so that its going off can only come from the store
    // below.
    ASSERT_EQ(record.operationItems[kItemMeterRight].shown, 1);
    StoreValue(vertical, record, 1);
    EXPECT_EQ(ShownValue(vertical, record), 1);
    EXPECT_EQ(record.operationItems[kItemMeterRight].shown, 0);
    // Storing one box cleared another, which its control does not know until the page is shown
    // again.
    EXPECT_TRUE(vertical.showsAgain);
    EXPECT_EQ(PartOf(vertical, record), RecordPart::Screens);
}

TEST(RecordFields, StartupRowsReachEachAccentPoint) {
    AmpSettingRecord record;
    // Control names count the circles from 1 and the array from 0, so circle 3 is accentPoints[2].
    // 500 is cut to the last row of the screen.
    StoreValue(FieldNamed(StartupFields(), "ID_CIRCLE3TOP"), record, 500);
    EXPECT_EQ(record.accentPoints[2].top, kDisplayHeight - 1);
    // The neighbouring point keeps its default, so the row reached only its own point.
    EXPECT_EQ(record.accentPoints[1].top, 32);
    StoreValue(FieldNamed(StartupFields(), "ID_CIRCLE2ENABLE"), record, 0);
    EXPECT_EQ(record.accentPoints[1].enabled, 0);
    EXPECT_EQ(ShownValue(FieldNamed(StartupFields(), "ID_BLINKTYPE"), record), 2);
    for (const RecordField& field : StartupFields())
        EXPECT_EQ(field.part, RecordPart::Startup) << field.name;
}
