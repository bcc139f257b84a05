/*
 * Supplies the parts pages with jacket counts, remote control lookups and texts, and the tables of
 * indicator icons. The functions keep no state; the tables are constant, and their order is the
 * order of the choices and previews.
 */
#include "ampedit/parts_logic.h"

#include <cstdio>

namespace varnel {

int JacketCount(int width, int height) {
    if (width <= 0 || height <= 0)
        return 0;
    // Widening before the multiplication keeps large sides from overflowing int, and the check
    // above rules out a zero divisor. The division drops any part jacket, so a size larger than
    // the store gives 0.
    return static_cast<int>(kJacketDots / (static_cast<std::size_t>(width) * height));
}

const std::array<RemoteFunction, 8> kRemoteFunctions = {{
    {"POWER CONTROL", 1},
    {"OLED CONTROL", 2},
    {"JACKET SELECT", 4},
    {"INPUT SELECT", 8},
    {"HEADPHONE", 16},
    {"MUTE", 32},
    {"VOLUME UP", 33},
    {"VOLUME DOWN", 34},
}};

uint8_t RemoteFunctionCode(int choiceIndex) {
    if (choiceIndex < 0 || choiceIndex >= static_cast<int>(kRemoteFunctions.size()))
        return 0;
    return kRemoteFunctions[static_cast<std::size_t>(choiceIndex)].code;
}

// Compares whole codes, not bits: 33 is VOLUME UP, although its bits are those of 32 and 1
// together.
int RemoteFunctionChoice(uint8_t code) {
    for (std::size_t i = 0; i < kRemoteFunctions.size(); ++i)
        if (kRemoteFunctions[i].code == code)
            return static_cast<int>(i);
    return -1;
}

std::string RemoteKeyIconFile(int key) {
    char name[48];
    // The key is one lower-case hex digit, so key 10 gives Ba.png and key 12 gives Bc.png.
    std::snprintf(name, sizeof name, "image\\amp\\remocon\\B%x.png", static_cast<unsigned>(key));
    return name;
}

std::string RemoteCodeText(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
    return text;
}

namespace {

const IndicatorIcon kFrequencyIcons[] = {
    {"44.1KHz", "ID_ICONF441", kIcon44k1},    {"48KHz", "ID_ICONF48", kIcon48k},
    {"88.2KHz", "ID_ICONF882", kIcon88k2},    {"96KHz", "ID_ICONF96", kIcon96k},
    {"176.4KHz", "ID_ICONF1764", kIcon176k4}, {"192KHz", "ID_ICONF192", kIcon192k},
    {"KHz", "ID_ICONKHZ", kIconKhz},
};
const IndicatorIcon kInputIcons[] = {
    {"USB", "ID_ICONUSB", kIconInputUsb},
    {"SPDI/F", "ID_ICONSPDIF", kIconInputSpdif},
    {"ANALOG", "ID_ICONANALOG", kIconInputAnalog},
};
// ID_ICONNORMAL is also used in the communication group with another slot, so a name identifies an
// icon only within its group.
const IndicatorIcon kOverCurrentIcons[] = {
    {"Normal", "ID_ICONNORMAL", kIconCurrentNormal},
    {"Detedted", "ID_ICONOVER", kIconOverCurrent},
};
const IndicatorIcon kCommunicationIcons[] = {
    {"Normal", "ID_ICONNORMAL", kIconOnline},
    {"Downloading", "ID_ICONDOWNLOAD", kIconDownloading},
    {"Offline\n(Abnormal)", "ID_ICONOFFLINE", kIconOffline},
};

} // namespace

// The last number is the length of the icon array beside it, written by hand; change both
// together.
const std::array<IndicatorGroup, 4> kIndicatorGroups = {{
    {"FreqIndicator", "Sampling Frequency", "FREQUENCY INDICATOR", kFrequencyIcons, 7},
    {"InputIndicator", "Input Selector", "INPUT SELECTOR", kInputIcons, 3},
    {"OverCurrentIndicator", "Over Current", "OVERCURRENT INDICATOR", kOverCurrentIcons, 2},
    {"CommunicationIndicator", "Communication", "COMMUNICATION INDICATOR", kCommunicationIcons, 3},
}};

} // namespace varnel
