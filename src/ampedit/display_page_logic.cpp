#include "ampedit/display_page_logic.h"

#include "common/translatable.h"

#include <cstdio>

namespace varnel {

namespace {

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

void ToggleVolumeFigure(DisplayItems& items, bool large, bool ticked) {
    DisplayItem& own = items[large ? kItemLargeVolume : kItemSmallVolume];
    DisplayItem& other = items[large ? kItemSmallVolume : kItemLargeVolume];
    own.shown = ticked ? 1 : 0;
    if (ticked && other.shown)
        other.shown = 0;
}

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
    auto set = [&](int i) { (horizontal ? items[i].x : items[i].y) = value; };
    if (row == PositionRow::Volume)
        set(kItemLargeVolume);
    set(PositionItem(row));
}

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

int NextPreviewStep(int step, const AmpSettingRecord& record) {
    const int next = step + 1;
    return next > record.blinkHigh + record.blinkLow ? 0 : next;
}

} // namespace varnel
