/*
 * Turns a toggled box or moved spin on a display page into changes to the record. The toggle
 * functions apply the exclusion rules to plain values, and the row builders wrap them in
 * RecordField closures that read and store through whichever record they are handed. A FieldsOf
 * function selects the operation or the volume-change half of the record, so the same builders
 * serve both pages. The startup page has a single table, built on first use and shared afterwards.
 */
#include "ampedit/display_page_logic.h"

#include "common/translatable.h"

#include <cstdio>
#include <type_traits>

namespace varnel {

namespace {

// Solid is tested first, but the order does not matter for boxes coming from the two toggles,
// which never leave both set. With neither set the kind is black.
int32_t KindOf(BackgroundBoxes boxes) {
    if (boxes.solid)
        return kBackgroundColour;
    if (boxes.image)
        return kBackgroundPicture;
    return kBackgroundBlack;
}

} // namespace

BackgroundBoxes BoxesForKind(int32_t kind) {
    BackgroundBoxes b;
    b.solid = kind == kBackgroundColour;
    b.image = kind == kBackgroundPicture;
    return b;
}

// The kind is worked out from the boxes after the rule, not before it. Ticking this with Image set
// gives solid only and kind 1; unticking it again gives kind 0, because the earlier Image tick is
// not remembered.
BackgroundChange ToggleSolidColour(BackgroundBoxes before, bool ticked) {
    BackgroundChange c;
    c.boxes.solid = ticked;
    c.boxes.image = ticked ? false : before.image;
    c.kind = KindOf(c.boxes);
    return c;
}

BackgroundChange ToggleImage(BackgroundBoxes before, bool ticked) {
    BackgroundChange c;
    c.boxes.image = ticked;
    c.boxes.solid = ticked ? false : before.solid;
    c.kind = KindOf(c.boxes);
    return c;
}

// Both figures may end up hidden, since unticking touches only the box's own flag. With small
// shown, ticking large gives large 1 and small 0; unticking large then leaves both at 0.
void ToggleVolumeFigure(DisplayItems& items, bool large, bool ticked) {
    DisplayItem& own = items[large ? kItemLargeVolume : kItemSmallVolume];
    DisplayItem& other = items[large ? kItemSmallVolume : kItemLargeVolume];
    own.shown = ticked ? 1 : 0;
    if (ticked && other.shown)
        other.shown = 0;
}

// Only a tick clears the other type. From a record with both set, unticking vertical leaves
// horizontal shown, while ticking vertical again clears horizontal.
void ToggleMeterType(DisplayItems& items, bool vertical, bool ticked) {
    items[vertical ? kItemMeterLeft : kItemMeterRight].shown = ticked ? 1 : 0;
    if (ticked)
        items[vertical ? kItemMeterRight : kItemMeterLeft].shown = 0;
}

bool PositionChangeRepaints(const DisplayItems& items, PositionRow row) {
    auto shown = [&](int i) { return items[i].shown != 0; };
    switch (row) {
    case PositionRow::Jacket:
        return shown(kItemJacket);
    case PositionRow::Volume:
        return shown(kItemLargeVolume) || shown(kItemSmallVolume);
    case PositionRow::MeterLeft:
    case PositionRow::MeterRight:
        return shown(kItemMeterLeft) || shown(kItemMeterRight);
    case PositionRow::Frequency:
        return shown(kItemFrequency);
    case PositionRow::Input:
        return shown(kItemInput);
    case PositionRow::OverCurrentLeft:
    case PositionRow::OverCurrentRight:
        return shown(kItemOverCurrentLeft) || shown(kItemOverCurrentRight);
    case PositionRow::Communication:
        return shown(kItemCommunication);
    }
    // Reached only by a value outside the enum; it counts as drawn, so an edit would repaint
    // rather than go unseen.
    return true;
}

int PositionItem(PositionRow row) {
    switch (row) {
    case PositionRow::Jacket:
        return kItemJacket;
    case PositionRow::Volume:
        return kItemSmallVolume;
    case PositionRow::MeterLeft:
        return kItemMeterLeft;
    case PositionRow::MeterRight:
        return kItemMeterRight;
    case PositionRow::Frequency:
        return kItemFrequency;
    case PositionRow::Input:
        return kItemInput;
    case PositionRow::OverCurrentLeft:
        return kItemOverCurrentLeft;
    case PositionRow::OverCurrentRight:
        return kItemOverCurrentRight;
    case PositionRow::Communication:
        return kItemCommunication;
    }
    return kItemJacket;
}

void SetRowPosition(DisplayItems& items, PositionRow row, bool horizontal, int value) {
    // The conditional selects the member itself, not a copy, so the assignment lands in the item.
    // That works only while x and y have the same type.
    auto set = [&](int i) { (horizontal ? items[i].x : items[i].y) = value; };
    // The large figure is written here and the small one by the common line below, because
    // PositionItem names only the small one for this row. Without this step the two figures would
    // drift apart.
    if (row == PositionRow::Volume)
        set(kItemLargeVolume);
    set(PositionItem(row));
}

// The braces bind references in the order DisplayFields declares its members, so the two orders
// must agree. The result refers into the record and must not outlive it.
DisplayFields OperationFields(AmpSettingRecord& record) {
    return {record.operationBackground, record.operationColour, record.operationImageFile,
            record.operationPixels, record.operationItems};
}

DisplayFields VolumeChangeFields(AmpSettingRecord& record) {
    return {record.changeBackground, record.changeColour, record.changeImageFile,
            record.changePixels, record.changeItems};
}

std::string AccentSizeText(int width, int height) {
    return FormatText(Tr(" (%d x %d dots) "), width, height);
}

// With blinkHigh 3 and blinkLow 2 the steps run 0 to 5, six in all: 5 gives 6, which is past the
// sum, and returns 0.
int NextPreviewStep(int step, const AmpSettingRecord& record) {
    const int next = step + 1;
    return next > record.blinkHigh + record.blinkLow ? 0 : next;
}

// The closures keep the FieldsOf function and the item number, never a reference into a record, so
// one row works for any record passed to it later.
RecordField ItemShownField(const char* name, FieldsOf fields, int item) {
    const std::size_t i = static_cast<std::size_t>(item);
    RecordField f{
        name,
        FieldKind::Box,
        {0, 1},
        [fields, i](AmpSettingRecord& r) { return fields(r).items[i].shown != 0 ? 1 : 0; },
        [fields, item](AmpSettingRecord& r, int ticked) {
            DisplayItems& items = fields(r).items;
            switch (item) {
            case kItemLargeVolume:
            case kItemSmallVolume:
                // The comparison tells the toggle which of the pair was clicked; storing the flag
                // directly would skip the exclusion.
                ToggleVolumeFigure(items, item == kItemLargeVolume, ticked != 0);
                break;
            case kItemMeterLeft:
            case kItemMeterRight:
                ToggleMeterType(items, item == kItemMeterLeft, ticked != 0);
                break;
            default:
                items[static_cast<std::size_t>(item)].shown = ticked ? 1 : 0;
                break;
            }
        },
        RecordPart::Screens};
    // A store may also have cleared the partner item's flag, and that box would go on showing its
    // old tick if the page were not shown again.
    f.showsAgain = true;
    return f;
}

// Reading uses the one item PositionItem gives, while storing goes through SetRowPosition, which
// may write two. The top of the range is the last dot, one less than the display's width or
// height.
RecordField RowPositionField(const char* name, FieldsOf fields, PositionRow row, bool horizontal) {
    const std::size_t item = static_cast<std::size_t>(PositionItem(row));
    RecordField f{name,
                  FieldKind::Spin,
                  {0, (horizontal ? kDisplayWidth : kDisplayHeight) - 1},
                  [fields, item, horizontal](AmpSettingRecord& r) {
                      const DisplayItem& shown = fields(r).items[item];
                      return static_cast<int>(horizontal ? shown.x : shown.y);
                  },
                  [fields, row, horizontal](AmpSettingRecord& r, int v) {
                      SetRowPosition(fields(r).items, row, horizontal, v);
                  },
                  RecordPart::Screens};
    // Asked with the record as it is at the time, not fixed when the row is built, because ticking
    // an item's box changes the answer for its row.
    f.partFor = [fields, row](AmpSettingRecord& r) {
        return PositionChangeRepaints(fields(r).items, row) ? RecordPart::Screens
                                                            : RecordPart::Undrawn;
    };
    return f;
}

const FieldTable& StartupFields() {
    // The static is filled by the lambda on the first call and kept until the program ends, so
    // references to its rows stay valid.
    static const FieldTable table = [] {
        const RecordPart part = RecordPart::Startup;
        FieldTable t;
        t.push_back(NumberField("ID_STARTUPTIME", &AmpSettings::startupTime, {3, 100}, part));
        t.push_back(FlagField("ID_USEONEPOINT", &AmpSettings::accentEnable, part));
        const char* const enableNames[] = {"ID_CIRCLE1ENABLE", "ID_CIRCLE2ENABLE",
                                           "ID_CIRCLE3ENABLE"};
        const char* const leftNames[] = {"ID_CIRCLE1LEFT", "ID_CIRCLE2LEFT", "ID_CIRCLE3LEFT"};
        const char* const topNames[] = {"ID_CIRCLE1TOP", "ID_CIRCLE2TOP", "ID_CIRCLE3TOP"};
        // One member of accent point k as a control's number.
        auto pointField = [part](const char* name, FieldKind kind, FieldRange range, std::size_t k,
                                 auto member) {
            // The member pointer is a template parameter, so one helper serves the enabled flag
            // and both coordinates whatever their types. k is captured by value because the
            // closures outlive the loop that counts it.
            return RecordField{name,
                               kind,
                               range,
                               [k, member](AmpSettingRecord& r) {
                                   return static_cast<int>(r.accentPoints[k].*member);
                               },
                               [k, member](AmpSettingRecord& r, int v) {
                                   auto& field = r.accentPoints[k].*member;
                                   // The cast converts the control's int to the member's own type,
                                   // taken from the reference with its reference removed.
                                   field = static_cast<std::remove_reference_t<decltype(field)>>(v);
                               },
                               part};
        };
        // The three name arrays and accentPoints are all indexed by k, so a further point needs an
        // entry in each of them as well as a higher bound.
        for (std::size_t k = 0; k < 3; ++k) {
            t.push_back(
                pointField(enableNames[k], FieldKind::Box, {0, 1}, k, &AccentPoint::enabled));
            t.push_back(pointField(leftNames[k], FieldKind::Spin, {0, kDisplayWidth - 1}, k,
                                   &AccentPoint::left));
            t.push_back(pointField(topNames[k], FieldKind::Spin, {0, kDisplayHeight - 1}, k,
                                   &AccentPoint::top));
        }
        t.push_back(PositionField("ID_BLINKTYPE", &AmpSettings::blinkType, 3, part));
        t.push_back(NumberField("ID_BLINKCYCLEHIGH", &AmpSettings::blinkHigh, {0, 100}, part));
        t.push_back(NumberField("ID_BLINKCYCLELOW", &AmpSettings::blinkLow, {0, 100}, part));
        t.push_back(NumberField("ID_BLINKCYCLEOFFSET", &AmpSettings::blinkOffset, {0, 100}, part));
        return t;
    }();
    return table;
}

} // namespace varnel
