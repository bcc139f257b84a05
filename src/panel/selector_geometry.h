// The input selector window's arithmetic: the knob's inner radius, where the
// two input labels and the pointer dot go, which quarter of the knob a press
// selects, and the row of lamps that mirror the other panels' docked flags.
// Client pixels, knob centred at (80, 120).
#pragma once

#include "common/colour.h"
#include "panel/face_logic.h"

namespace varnel {

constexpr int kSelectorUsb = 1;
constexpr int kSelectorSpdif = 0;
constexpr int kSelectorLamps = 5;
extern const char* const kSelectorLabels[2]; // by input: "S/PDIF", "USB"

// The integer part of r x 0.9999996829318346 (49 for a radius of 50).
int SelectorInnerRadius(int radius);
// Top-left corner of an input's label of the given text size, its bottom
// edge on the line above the knob.
Point SelectorLabelPosition(int input, int radius, Size text);
Point SelectorDotCentre(int input, int radius);

// A left press, in screen pixels, with (cx, cy) the window's centre.
enum class SelectorPress { Outside, Spdif, Usb, Nothing };
SelectorPress SelectorPressAt(int cx, int cy, int radius, int mx, int my);

Rect SelectorLamp(int index, Size client);
Colour SelectorLampColour(bool docked);

} // namespace varnel
