// What the three display pages (startup, operation, volume change) decide
// without a window: the background kind behind the "Solid Color" and "Image"
// boxes, the boxes that exclude each other, which position edits change the
// preview, the preview's blink step, and which of the record's fields a page
// edits, as rows of the pages' field tables.
//
// The pages keep their boxes in step with the record, so every rule here
// works on the record's values and the page then shows the result.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "ampconf/picture_slot.h"
#include "ampedit/record_field.h"
#include "common/colour.h"

#include <array>
#include <string>

namespace varnel {

// Background kinds as the record keeps them.
enum BackgroundKind : int32_t {
    kBackgroundBlack = 0,
    kBackgroundColour = 1,
    kBackgroundPicture = 2,
};

struct BackgroundBoxes {
    bool solid = false;
    bool image = false;
};
// Kind 1 ticks "Solid Color", 2 ticks "Image", anything else neither.
BackgroundBoxes BoxesForKind(int32_t kind);
// One box toggled to `ticked`, with the other box as it was: the boxes after
// the rule (ticking one unticks the other) and the kind they mean.
struct BackgroundChange {
    BackgroundBoxes boxes;
    int32_t kind = kBackgroundBlack;
};
BackgroundChange ToggleSolidColour(BackgroundBoxes before, bool ticked);
BackgroundChange ToggleImage(BackgroundBoxes before, bool ticked);

using DisplayItems = std::array<DisplayItem, kDisplayItemCount>;

// "L" (large) or "S" (small) toggled: the box's flag is stored; ticking one
// while the other is ticked unticks the other. Unticking leaves the other.
void ToggleVolumeFigure(DisplayItems& items, bool large, bool ticked);
// "Vertical" or "Horizontal" toggled: the flag is stored; ticking one always
// unticks the other, so at most one meter type is chosen once either box is
// used (the defaults have both set).
void ToggleMeterType(DisplayItems& items, bool vertical, bool ticked);

// The rows of position spins on the operation and volume-change pages.
enum class PositionRow {
    Jacket,
    Volume,
    MeterLeft,
    MeterRight,
    Frequency,
    Input,
    OverCurrentLeft,
    OverCurrentRight,
    Communication,
};
// Moving an item that is not drawn changes nothing on the preview: the
// volume row counts as drawn when either figure is, the meters when either
// meter type is, the over-current rows when either side is.
bool PositionChangeRepaints(const DisplayItems& items, PositionRow row);
// The item whose position a row's spins show. Both volume figures share one
// place; the spins show the small figure's, as it is the one set last.
int PositionItem(PositionRow row);
// Writes a spin's value to the items of its row (both volume figures share
// one position).
void SetRowPosition(DisplayItems& items, PositionRow row, bool horizontal, int value);

// The EEPROM keeps the volume-change time in five bits, so the spin stops at
// what arrives unchanged.
constexpr int kExpressionTimeMax = kChangeDisplayTimeMax;
constexpr int kExpressionTimeMin = 0;

// What one of the two layout pages edits in the record.
struct DisplayFields {
    int32_t& background;
    Colour& colour;
    std::string& imageFile;
    PictureSlot& pixels;
    DisplayItems& items;
};
DisplayFields OperationFields(AmpSettingRecord& record);
DisplayFields VolumeChangeFields(AmpSettingRecord& record);

using FieldsOf = DisplayFields (*)(AmpSettingRecord&);
// The shown box `name` of an item on a layout page: the box stores its flag
// by the rules above (the volume figures and the meter types exclude each
// other), so the page shows its boxes again after it.
RecordField ItemShownField(const char* name, FieldsOf fields, int item);
// A position spin of a row: it changes what the screen shows only while the
// row's item is drawn.
RecordField RowPositionField(const char* name, FieldsOf fields, PositionRow row, bool horizontal);

// The startup page's plain controls: the startup time, the accent switch,
// the three points' boxes and places, the blink type and cycles.
const FieldTable& StartupFields();

// " (8 x 8 dots) ": the accent's converted size as the startup page shows it.
std::string AccentSizeText(int width, int height);

// The startup preview's step after step s: it runs from 0 to blinkHigh +
// blinkLow inclusive and starts again (with no cycle it stays at 0).
int NextPreviewStep(int step, const AmpSettingRecord& record);

} // namespace varnel
