/*
 * Holds the dialog's tab table and turns the results of definition file operations into a status
 * line. SaveDefinitionFile and LoadDefinitionFile both run the file operation first, build the
 * status from its outcome and clear record.modified only on success. Naming sees to it that a
 * message carries the path, and a successful load also appends the note KeptPicturesNote makes
 * from the names KeptWithoutSource returns.
 */
#include "ampedit/amp_setting_logic.h"

#include "ampconf/definition_file.h"
#include "ampconf/picture_convert.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace varnel {

// In the two rows with holdsPage false, "Displays" and "Parts", AmpPage::Hardware only fills the
// field. A search by page has to check holdsPage too, or it can take them for the real Hardware
// tab.
const std::array<TabEntry, 11> kAmpSettingTabs = {{
    {TabHome::Outer, N_("Hardware"), "ID_PANEL7", true, AmpPage::Hardware},
    {TabHome::Outer, N_("Displays"), "ID_PANEL8", false, AmpPage::Hardware},
    {TabHome::Displays, N_("Startup Display"), "ID_STARTUPDISPPANEL", true,
     AmpPage::StartupDisplay},
    {TabHome::Displays, N_("Operation Display"), "ID_OPERATIONDISPPANEL", true,
     AmpPage::OperationDisplay},
    {TabHome::Displays, N_("Volume Change Display"), "ID_VOLUMECHANGEPANEL", true,
     AmpPage::VolumeChangeDisplay},
    {TabHome::Outer, N_("Parts"), "ID_PANEL4", false, AmpPage::Hardware},
    {TabHome::Parts, N_("Volume"), "ID_PANEL9", true, AmpPage::VolumeFont},
    {TabHome::Parts, N_("Level Meter"), "ID_PANEL11", true, AmpPage::LevelMeter},
    {TabHome::Parts, N_("Indicators"), "ID_PANEL3", true, AmpPage::Indicators},
    {TabHome::Outer, N_("Jackets"), "ID_PANEL2", true, AmpPage::Jackets},
    {TabHome::Outer, N_("Remote Control"), "ID_PANEL1", true, AmpPage::RemoteControl},
}};

Point CentredOn(int displayX, int displayY, int displayWidth, int displayHeight, int windowWidth,
                int windowHeight) {
    // An 800 wide window on a 1920 wide display at x 0 lands at 560. A window larger than the
    // display gets a corner before the display's own: 800 on 640 gives -80.
    return {displayX + (displayWidth - windowWidth) / 2,
            displayY + (displayHeight - windowHeight) / 2};
}

std::string DefinitionFilePath() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::current_path(ec);
    // When the working directory cannot be determined, the bare file name is returned and nothing
    // is thrown.
    if (ec)
        return kDefinitionFileName;
    return (dir / kDefinitionFileName).string();
}

namespace {

// The file operations' own messages name the file; one that does not gets
// the path added, so the line always says which file it is about.
// `fallback` is a format naming the file with its %s.
std::string Naming(const std::string& message, const std::string& path, const char* fallback) {
    // The fallback is translated here, so callers pass it untranslated, marked with N_.
    if (message.empty())
        return FormatText(Tr(fallback), path.c_str());
    if (message.find(path) == std::string::npos)
        return message + " (" + path + ")";
    return message;
}

} // namespace

std::string KeptPicturesNote(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    constexpr std::size_t kNamesShown = 3;
    const std::size_t shown = std::min(names.size(), kNamesShown);
    std::string list;
    for (std::size_t i = 0; i < shown; ++i)
        list += (i == 0 ? "" : ", ") + names[i];
    // Five names a to e give "a, b, c and 2 more", while the sentence below still counts all 5.
    // With three or fewer the list stays as joined.
    if (names.size() > shown)
        list = FormatText(Tr("%s and %zu more"), list.c_str(), names.size() - shown);
    // Both sentences take the count first and the list second, so the singular one needs its %zu
    // as well.
    return FormatText(names.size() == 1
                          ? Tr("Kept from the definition file: %zu picture whose source file is "
                               "missing: %s.")
                          : Tr("Kept from the definition file: %zu pictures whose source files "
                               "are missing: %s."),
                      names.size(), list.c_str());
}

DefinitionOutcome SaveDefinitionFile(AmpSettingRecord& record, const std::string& path) {
    const Result saved = SaveDefinition(record, path);
    DefinitionOutcome out;
    out.ok = saved.Ok();
    out.status = out.ok ? FormatText(Tr("Saved the definition to %s."), path.c_str())
                        : Naming(saved.Shown(), path, N_("Could not save %s."));
    // After a failed save the flag keeps its value, so unsaved edits still count as unsaved.
    if (out.ok)
        record.modified = 0;
    return out;
}

DefinitionOutcome LoadDefinitionFile(AmpSettingRecord& record, const std::string& path) {
    const ResultOf<DefinitionLoad> loaded = LoadDefinition(record, path);
    DefinitionOutcome out;
    out.ok = loaded.Ok();
    // The loaded value is read only on success; a failed load goes through Shown() instead.
    out.status = out.ok ? Naming(loaded->message, path, N_("Loaded the definition from %s."))
                        : Naming(loaded.Shown(), path, N_("Could not load %s."));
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
