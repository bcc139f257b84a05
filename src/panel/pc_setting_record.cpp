/*
 * Keeps the PC-side settings in a wxFileConfig file and compares two sets of them. Tables pair
 * each key with a pointer to a member, and loading, saving and comparing walk these tables instead
 * of naming the fields. The default port and the language have no table and are handled by hand in
 * each place. A caller normally takes the path from DefaultPcSettingFile and hands it to
 * LoadPcSettings or SavePcSettings, which both turn an empty path into a failure.
 */
#include "panel/pc_setting_record.h"

#include <wx/fileconf.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace varnel {

namespace {

// One row ties a key to a string member of the record. A new setting of this kind needs only a row
// in kTexts to be loaded, saved and compared.
struct TextField {
    const char* key;
    std::string PcSettingRecord::*member;
};
struct FlagField {
    const char* key;
    bool PcSettingRecord::*member;
};
struct NumberField {
    const char* key;
    int PcSettingRecord::*member;
    // Applied on loading only; saving writes the member as it stands.
    int low, high; // the range the dialog offers
};
// Points into PcComSettings, not the record, so these rows serve loading and saving only. A new
// flag must also be added to PcComSettings::operator== by hand, or a change to it goes unnoticed
// when records are compared.
struct ComFlagField {
    const char* key;
    bool PcComSettings::*member;
};

// The keys are the names in users' files: "/Volume/Image" is the entry Image in the group Volume.
// After a rename, the value under the old key is no longer read and the setting falls back to what
// the record already holds.
const TextField kTexts[] = {
    {"/MainPanel/Image", &PcSettingRecord::mainImagePath},
    {"/PowerSwitch/Image", &PcSettingRecord::powerSwitchImagePath},
    {"/Volume/Image", &PcSettingRecord::volumeImagePath},
    {"/Mute/OnImage", &PcSettingRecord::muteOnImagePath},
    {"/Mute/OffImage", &PcSettingRecord::muteOffImagePath},
};
const FlagField kFlags[] = {
    {"/PowerSwitch/Enabled", &PcSettingRecord::powerSwitchEnabled},
    {"/Volume/Enabled", &PcSettingRecord::volumeControlEnabled},
    {"/Transfer/BackupBeforeDownload", &PcSettingRecord::backupBeforeDownload},
    {"/Panels/AlwaysOnTop", &PcSettingRecord::alwaysOnTop},
};
const NumberField kNumbers[] = {
    {"/PowerSwitch/X", &PcSettingRecord::powerSwitchX, 0, 2000},
    {"/PowerSwitch/Y", &PcSettingRecord::powerSwitchY, 0, 1600},
    {"/Volume/Style", &PcSettingRecord::volumeStyle, 0, 1},
    {"/Volume/HighLevel", &PcSettingRecord::volumeHighLevel, 0, 32},
    {"/Volume/HighX", &PcSettingRecord::volumeHighX, 0, 2000},
    {"/Volume/HighY", &PcSettingRecord::volumeHighY, 0, 1600},
    {"/Volume/LowLevel", &PcSettingRecord::volumeLowLevel, -120, 0},
    {"/Volume/LowX", &PcSettingRecord::volumeLowX, 0, 2000},
    {"/Volume/LowY", &PcSettingRecord::volumeLowY, 0, 1600},
};
const ComFlagField kComFlags[] = {
    {"/Communication/DefaultPortEnabled", &PcComSettings::defaultPortEnabled},
    {"/Communication/AutoDetect", &PcComSettings::autoDetect},
    {"/Communication/AutoRecovery", &PcComSettings::autoRecovery},
    {"/Communication/AutoClose", &PcComSettings::autoClose},
};
const char* const kDefaultPortKey = "/Communication/DefaultPort";
const char* const kLanguageKey = "/General/Language";

wxString Wide(const std::string& s) {
    // Strings in the record are UTF-8; the load path converts back with utf8_string, so both
    // directions must keep to the same encoding.
    return wxString::FromUTF8(s.data(), s.size());
}

// The file is ours alone: no global file, no environment expansion, and
// backslashes in picture paths stay as they are.
std::unique_ptr<wxFileConfig> Open(const std::string& file) {
    // The empty fourth argument names no global file, and the style flags limit access to the
    // local file and switch escape characters off. Loading and saving must open with the same
    // flags, or backslashes in stored paths would be read differently from how they were written.
    return std::make_unique<wxFileConfig>("varnel", wxEmptyString, Wide(file), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE |
                                              wxCONFIG_USE_NO_ESCAPE_CHARACTERS);
}

} // namespace

bool PcComSettings::operator==(const PcComSettings& o) const {
    return defaultPortEnabled == o.defaultPortEnabled && defaultPort == o.defaultPort &&
           autoDetect == o.autoDetect && autoRecovery == o.autoRecovery && autoClose == o.autoClose;
}

bool PcSettingRecord::operator==(const PcSettingRecord& o) const {
    for (const TextField& f : kTexts)
        if (this->*f.member != o.*f.member)
            return false;
    for (const FlagField& f : kFlags)
        if (this->*f.member != o.*f.member)
            return false;
    for (const NumberField& f : kNumbers)
        if (this->*f.member != o.*f.member)
            return false;
    // These two members are in none of the tables walked above, so they are compared here.
    return communication == o.communication && language == o.language;
}

std::string DefaultPcSettingFile() {
    fs::path base;
    // A variable that is set but empty is treated as unset, so the path never starts from an empty
    // base folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        return {};
    return (base / "varnel" / "pc-settings.conf").string();
}

Result LoadPcSettings(const std::string& file, PcSettingRecord& record) {
    if (file.empty())
        return Result::Failure("No folder for the PC settings: set HOME or XDG_CONFIG_HOME.");
    std::error_code ec;
    // A first run has no file yet; that counts as success and the record keeps its defaults.
    if (!fs::exists(file, ec))
        return Result::Success();
    if (!fs::is_regular_file(file, ec))
        return Result::Failure("The PC settings file " + file + " is not a regular file.");
    wxLogNull quiet; // failures are reported through the result
    const auto config = Open(file);
    for (const TextField& f : kTexts) {
        wxString value;
        // Read returns false for a missing entry, and the record is assigned only when it returns
        // true. This is what lets older files without a newer key load cleanly over the defaults.
        if (config->Read(f.key, &value))
            record.*f.member = value.utf8_string();
    }
    for (const FlagField& f : kFlags) {
        bool value;
        if (config->Read(f.key, &value))
            record.*f.member = value;
    }
    for (const NumberField& f : kNumbers) {
        long value;
        // Clamped as a long before the cast, so a huge number in the file cannot wrap round into
        // the range. A HighLevel of 50 becomes 32 and a LowLevel of -200 becomes -120.
        if (config->Read(f.key, &value))
            record.*f.member = static_cast<int>(std::clamp<long>(value, f.low, f.high));
    }
    for (const ComFlagField& f : kComFlags) {
        bool value;
        if (config->Read(f.key, &value))
            record.communication.*f.member = value;
    }
    wxString port;
    if (config->Read(kDefaultPortKey, &port))
        record.communication.defaultPort = port.utf8_string();
    wxString language;
    if (config->Read(kLanguageKey, &language))
        record.language = UiLanguageFromKey(language.utf8_string());
    return Result::Success();
}

Result SavePcSettings(const std::string& file, const PcSettingRecord& record) {
    if (file.empty())
        return Result::Failure("No folder for the PC settings: set HOME or XDG_CONFIG_HOME.");
    std::error_code ec;
    // A bare file name has an empty parent path, and then there is no folder to create.
    const fs::path folder = fs::path(file).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        // Creates missing parents too, and resets ec on success, so whatever the directory test
        // left in it does not count as a failure.
        fs::create_directories(folder, ec);
        if (ec)
            return Result::Failure("Cannot create the folder " + folder.string() +
                                   " for the PC settings: " + ec.message() + ".");
    }
    wxLogNull quiet;
    // Opening reads an existing file first, so entries under keys this code does not know survive
    // the save.
    const auto config = Open(file);
    for (const TextField& f : kTexts)
        config->Write(f.key, Wide(record.*f.member));
    for (const FlagField& f : kFlags)
        config->Write(f.key, record.*f.member);
    // The cast selects the long overload of Write, matching the long that LoadPcSettings reads.
    for (const NumberField& f : kNumbers)
        config->Write(f.key, static_cast<long>(record.*f.member));
    for (const ComFlagField& f : kComFlags)
        config->Write(f.key, record.communication.*f.member);
    config->Write(kDefaultPortKey, Wide(record.communication.defaultPort));
    config->Write(kLanguageKey, wxString(UiLanguageKey(record.language)));
    // The writes above change only memory. The config object would also flush when destroyed, but
    // only an explicit call lets a write error reach the caller.
    if (!config->Flush())
        return Result::Failure("Cannot write the PC settings to " + file +
                               ". Check that the folder is writable.");
    return Result::Success();
}

} // namespace varnel
