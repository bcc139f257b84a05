#include "ampedit/amp_setting_logic.h"

#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace varnel {

const std::array<TabEntry, 11> kAmpSettingTabs = {{
    {TabHome::Outer, "Hardware", "ID_PANEL7", true, AmpPage::Hardware},
    {TabHome::Outer, "Displays", "ID_PANEL8", false, AmpPage::Hardware},
    {TabHome::Displays, "Startup Display", "ID_STARTUPDISPPANEL", true, AmpPage::StartupDisplay},
    {TabHome::Displays, "Operation Display", "ID_OPERATIONDISPPANEL", true,
     AmpPage::OperationDisplay},
    {TabHome::Displays, "Volume Change Display", "ID_VOLUMECHANGEPANEL", true,
     AmpPage::VolumeChangeDisplay},
    {TabHome::Outer, "Parts", "ID_PANEL4", false, AmpPage::Hardware},
    {TabHome::Parts, "Volume", "ID_PANEL9", true, AmpPage::VolumeFont},
    {TabHome::Parts, "Level Meter", "ID_PANEL11", true, AmpPage::LevelMeter},
    {TabHome::Parts, "Indicators", "ID_PANEL3", true, AmpPage::Indicators},
    {TabHome::Outer, "Jackets", "ID_PANEL2", true, AmpPage::Jackets},
    {TabHome::Outer, "Remote Control", "ID_PANEL1", true, AmpPage::RemoteControl},
}};

ScreenPoint CentredOn(int displayX, int displayY, int displayWidth, int displayHeight,
                      int windowWidth, int windowHeight) {
    return {displayX + (displayWidth - windowWidth) / 2,
            displayY + (displayHeight - windowHeight) / 2};
}

std::string DefinitionFilePath() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::current_path(ec);
    if (ec)
        return kDefinitionFileName;
    return (dir / kDefinitionFileName).string();
}

namespace {

// The file operations' own messages name the file; one that does not gets
// the path added, so the line always says which file it is about.
std::string Naming(const std::string& message, const std::string& path, const char* fallback) {
    if (message.empty())
        return std::string(fallback) + " " + path + ".";
    if (message.find(path) == std::string::npos)
        return message + " (" + path + ")";
    return message;
}

} // namespace

std::string KeptPicturesNote(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    constexpr std::size_t kNamesShown = 3;
    std::string note = "Kept from the definition file: " + std::to_string(names.size()) +
                       (names.size() == 1 ? " picture whose source file is missing: "
                                          : " pictures whose source files are missing: ");
    const std::size_t shown = std::min(names.size(), kNamesShown);
    for (std::size_t i = 0; i < shown; ++i)
        note += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > shown)
        note += " and " + std::to_string(names.size() - shown) + " more";
    return note + ".";
}

DefinitionOutcome SaveDefinitionFile(AmpSettingRecord& record, const std::string& path) {
    const Result saved = SaveDefinition(record, path);
    DefinitionOutcome out;
    out.ok = saved.Ok();
    out.status = out.ok ? "Saved the definition to " + path + "."
                        : Naming(saved.Message(), path, "Could not save");
    if (out.ok)
        record.modified = 0;
    return out;
}

DefinitionOutcome LoadDefinitionFile(AmpSettingRecord& record, const std::string& path) {
    const ResultOf<DefinitionLoad> loaded = LoadDefinition(record, path);
    DefinitionOutcome out;
    out.ok = loaded.Ok();
    out.status = out.ok ? Naming(loaded->message, path, "Loaded the definition from")
                        : Naming(loaded.Message(), path, "Could not load");
    if (out.ok) {
        record.modified = 0;
        // The pages convert the pictures again from their files; those whose
        // files are not here keep the file's dots, and the user is told.
        const std::string kept = KeptPicturesNote(KeptWithoutSource(record));
        if (!kept.empty())
            out.status += " " + kept;
    }
    return out;
}

} // namespace varnel
