// How the PC-side panel is to look (the front panel picture, where its power
// switch and volume track sit, the pictures of the knob and the mute button),
// how the program uses the serial ports at start-up, and whether a download
// backs up the amplifier's configuration first, and the windows' language. Edited in place by
// the PC settings dialog and kept between runs in the user's configuration
// directory.
#pragma once

#include "common/result.h"
#include "common/ui_language.h"

#include <string>

namespace varnel {

// The communication page's options.
struct PcComSettings {
    bool defaultPortEnabled = false; // open `defaultPort` at start-up
    std::string defaultPort;         // a listed name or a typed path
    bool autoDetect = false;         // look for the amplifier when no port is given
    bool autoRecovery = false;       // start-up value of automatic recovery
    bool autoClose = false;          // close the port while minimised

    bool operator==(const PcComSettings& o) const;
};

class PcSettingRecord {
public:
    virtual ~PcSettingRecord() = default;

    std::string mainImagePath = "image\\pc\\Main.bmp";
    bool powerSwitchEnabled = false;
    std::string powerSwitchImagePath;
    int powerSwitchX = 0; // picture pixels
    int powerSwitchY = 0;
    bool volumeControlEnabled = true;
    int volumeStyle = 1; // 0 "ROUND", 1 "SLIDER"
    std::string volumeImagePath;
    int volumeHighLevel = 10; // dB at the top of the track
    int volumeHighX = 800;
    int volumeHighY = 128; // counted from the bottom of the picture
    int volumeLowLevel = -95;
    int volumeLowX = 800;
    int volumeLowY = 12;
    std::string muteOnImagePath;
    std::string muteOffImagePath;

    PcComSettings communication;

    // "Amp Configuration" first saves the amplifier's EEPROM to a file.
    // Files written before this option existed lack it: off.
    bool backupBeforeDownload = false;

    // The floating panels stay above every other window; off, they stay
    // above the program's own main window only. Files written before this
    // option existed lack it: off.
    bool alwaysOnTop = false;

    // The windows' language, read at start-up: a change waits for the next
    // start. Files written before this option existed lack it: System.
    UiLanguage language = UiLanguage::System;

    bool operator==(const PcSettingRecord& o) const;
    bool operator!=(const PcSettingRecord& o) const { return !(*this == o); }
};

// $XDG_CONFIG_HOME/varnel/pc-settings.conf, or ~/.config/varnel/... when the
// variable is unset or empty; empty when neither can be found.
std::string DefaultPcSettingFile();

// Reads what the file holds over the record's current values; a missing file
// or a missing or unreadable entry leaves the value as it was. Values are held
// inside the ranges the dialog offers.
Result LoadPcSettings(const std::string& file, PcSettingRecord& record);
// Writes the whole record, creating the folder when needed; the file is
// replaced in one step.
Result SavePcSettings(const std::string& file, const PcSettingRecord& record);

} // namespace varnel
