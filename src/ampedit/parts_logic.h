// What the parts pages of the amp settings dialog decide without a window:
// the jacket count, the remote control's function table and key pictures,
// and which icon slot each indicator preview shows.
#pragma once

#include "ampconf/amp_setting_record.h"

#include <array>
#include <cstdint>
#include <string>

namespace varnel {

// Jackets of width x height that fit the jacket store; 0 when either side is
// 0 (or less).
int JacketCount(int width, int height);
constexpr int kJacketPlaces = 30;

// The remote control's functions in the order of the key's choice list.
struct RemoteFunction {
    const char* name;
    uint8_t code;
};
extern const std::array<RemoteFunction, 8> kRemoteFunctions;
// The function code of a choice index; 0 (no function) outside the list.
uint8_t RemoteFunctionCode(int choiceIndex);
// The choice index of a function code; -1 when the list has none.
int RemoteFunctionChoice(uint8_t code);
// Key n (1 to 12): "image\amp\remocon\B1.png" to "...\Bc.png".
std::string RemoteKeyIconFile(int key);
// A key's code as the page shows it: eight upper-case hex digits.
std::string RemoteCodeText(uint32_t code);
constexpr const char* kRemoteBodyPicture = "image\\remocon\\body.jpg";

// One icon preview of the indicator pages.
struct IndicatorIcon {
    const char* label;
    const char* name;
    int slot;
};
struct IndicatorGroup {
    const char* pageName; // the class the page is known by
    const char* tab;
    const char* title;
    const IndicatorIcon* icons;
    int count;
};
extern const std::array<IndicatorGroup, 4> kIndicatorGroups;

} // namespace varnel
