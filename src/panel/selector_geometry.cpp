/*
 * Places the labels, pointer dot and lamps of an input selector and tells which input a press
 * chooses. Labels and dot both derive from SelectorInnerRadius, so they move together when the
 * radius changes.
 */
#include "panel/selector_geometry.h"

namespace varnel {

const char* const kSelectorLabels[2] = {"S/PDIF", "USB"};

int SelectorInnerRadius(int radius) {
    return static_cast<int>(radius * 0.9999996829318346);
}

Point SelectorLabelPosition(int input, int radius, Size text) {
    const double reach = 1.1 * SelectorInnerRadius(radius);
    // For radius 50 the reach is 1.1 * 49 = 53.9, so the line is at y 66 and the labels centre on
    // x 26 and 133.
    const int line = static_cast<int>(120 - reach);
    const int x = static_cast<int>(input == kSelectorUsb ? 80 + reach : 80 - reach);
    return {x - text.width / 2, line - text.height};
}

Point SelectorDotCentre(int input, int radius) {
    const double half = SelectorInnerRadius(radius) / 2.0;
    return {static_cast<int>(input == kSelectorUsb ? 80 + half : 80 - half),
            static_cast<int>(120 - half)};
}

SelectorPress SelectorPressAt(int cx, int cy, int radius, int mx, int my) {
    // The hit area is a square with its edges excluded, not the knob's circle.
    if (!(cx - radius < mx && mx < cx + radius && cy - radius < my && my < cy + radius))
        return SelectorPress::Outside;
    if (mx > cx && my < cy)
        return SelectorPress::Usb;
    if (mx < cx && my < cy)
        return SelectorPress::Spdif;
    // The lower half and the two centre lines select no input.
    return SelectorPress::Nothing;
}

Rect SelectorLamp(int index, Size client) {
    // Five lamps at a pitch of 22 make the 110 that is centred; each is 20 wide, leaving gaps of
    // 2.
    return {{(client.width - 110) / 2 + 22 * index, client.height - 44}, {20, 20}};
}

Colour SelectorLampColour(bool docked) {
    return docked ? Colour::Rgb(192, 192, 255) : Colour::Rgb(255, 192, 192);
}

} // namespace varnel
