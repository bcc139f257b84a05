// The main window's pop-up menu: its entries' labels, and the order it shows
// them in with the separators between the groups. What an entry does is the
// window's; where it stands is read from here, by the window that builds the
// menu and by whatever works the menu from the keyboard, where a separator is
// no stop.
#pragma once

#include "common/translatable.h"

#include <array>
#include <string_view>

namespace varnel::main_menu {

inline constexpr const char* kMeterPanel = N_("Meter Panel");
inline constexpr const char* kSliderVolume = N_("Slider Volume");
inline constexpr const char* kRoundVolume = N_("Round Volume");
inline constexpr const char* kInputSelector = N_("Input Selector");
inline constexpr const char* kAlwaysOnTop = N_("Always on Top");
inline constexpr const char* kJacketDownload = N_("Jacket Download");
inline constexpr const char* kShowCredit = N_("Show Credit");
inline constexpr const char* kCreditHeight = N_("Credit Height");
inline constexpr const char* kPcSetting = N_("PC Setting");
inline constexpr const char* kAmpSetting = N_("Amp Setting");
inline constexpr const char* kAmpConfiguration = N_("Amp Configuration");
inline constexpr const char* kVerifyAmpConfiguration = N_("Verify Amp Configuration");
inline constexpr const char* kRestoreAmpConfiguration = N_("Restore Amp Configuration…");
inline constexpr const char* kPortSetting = N_("PortSetting");
inline constexpr const char* kFpgaUpdate = N_("FPGA Update");
inline constexpr const char* kEraseFpgaRom = N_("Erase FPGA ROM");
inline constexpr const char* kCommHistory = N_("CommHistory");
inline constexpr const char* kStatusReport = N_("TEST1 statusReport");
inline constexpr const char* kRefreshConf = N_("TEST2 RefreshConf");
inline constexpr const char* kUpload = N_("TEST3 upload");
inline constexpr const char* kMinimize = N_("Minimize");
inline constexpr const char* kGainPlus40 = N_("SetGain +40dB");
inline constexpr const char* kGainPlus20 = N_("SetGain +20dB");
inline constexpr const char* kGain0 = N_("SetGain 0dB");
inline constexpr const char* kClose = N_("Close");

inline constexpr const char* kSeparator = nullptr;

// The menu, top to bottom.
inline constexpr std::array<const char*, 29> kOrder = {
    kMeterPanel,
    kSliderVolume,
    kRoundVolume,
    kInputSelector,
    kAlwaysOnTop,
    kJacketDownload,
    kShowCredit,
    kCreditHeight,
    kSeparator,
    kPcSetting,
    kAmpSetting,
    kAmpConfiguration,
    kVerifyAmpConfiguration,
    kRestoreAmpConfiguration,
    kPortSetting,
    kFpgaUpdate,
    kEraseFpgaRom,
    kSeparator,
    kCommHistory,
    kStatusReport,
    kRefreshConf,
    kUpload,
    kMinimize,
    kSeparator,
    kGainPlus40,
    kGainPlus20,
    kGain0,
    kSeparator,
    kClose,
};

// Where the keyboard finds the entry labelled `label`: its index among the
// entries, separators not counted (Home, then Down that many times); -1 when
// the menu has no such entry.
constexpr int KeyStopOf(std::string_view label) {
    int stop = 0;
    for (const char* entry : kOrder) {
        if (entry == kSeparator)
            continue;
        if (label == entry)
            return stop;
        ++stop;
    }
    return -1;
}

} // namespace varnel::main_menu
