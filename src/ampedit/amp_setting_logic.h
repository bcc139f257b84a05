// What the amp settings dialog decides without a window: its notebook of tabs,
// the questions it asks, where it comes up, and the status line that tells the
// user which definition file was written or read.
//
// The user is never asked for a file name, so the status line always names
// the file with its full path.
#pragma once

#include "common/geometry.h"
#include "common/translatable.h"

#include "ampconf/amp_setting_record.h"

#include <array>
#include <string>
#include <vector>

namespace varnel {

// The nine pages in the order the dialog builds, hands the record to and
// reloads them.
enum class AmpPage {
    Hardware,
    StartupDisplay,
    OperationDisplay,
    VolumeChangeDisplay,
    VolumeFont,
    LevelMeter,
    Indicators,
    Jackets,
    RemoteControl,
};
constexpr int kAmpPageCount = 9;

// One tab panel: which notebook it sits in (outer, or the inner notebook of
// the outer tab "Displays" or "Parts"), its tab text and its panel name.
enum class TabHome { Outer, Displays, Parts };
struct TabEntry {
    TabHome home;
    const char* label;
    const char* panelName;
    bool holdsPage; // false for the outer tabs that hold an inner notebook
    AmpPage page;
};
// In the order the tabs appear; the inner notebooks follow their outer tab.
extern const std::array<TabEntry, 11> kAmpSettingTabs;

constexpr const char* kAmpSettingTitle = N_("Varnel Amp Settings");
constexpr int kNotebookMinWidth = 800;
constexpr int kNotebookMinHeight = 600;

// The reset question (caption, text) and the close question with its two
// answers: the first closes the dialog (the edits stay in the record, not in
// the definition file), the second keeps it open.
constexpr const char* kResetCaption = N_("Confirm reset");
constexpr const char* kResetQuestion = N_("All settings will be reset. Are you sure?");
constexpr const char* kCloseCaption = N_("Unsaved Changes");
constexpr const char* kCloseQuestion =
    N_("Save changes to the amp settings before closing?\n\"Save Definition\" writes them to "
       "the definition file.");
constexpr const char* kCloseWithoutSaving = N_("Close &Without Saving");
constexpr const char* kKeepEditing = N_("&Keep Editing");

// Top-left corner that centres a window of the given size on a display whose
// area starts at (displayX, displayY); halves by integer division.
Point CentredOn(int displayX, int displayY, int displayWidth, int displayHeight, int windowWidth,
                int windowHeight);

// The definition file in the working directory, with its full path.
std::string DefinitionFilePath();

// Save and load through the definition file, with the line the dialog shows.
// A successful save clears `modified`: the file now holds every edit.
// A successful load does too, since the record now is what the file holds.
struct DefinitionOutcome {
    bool ok = false;
    std::string status;
};
DefinitionOutcome SaveDefinitionFile(AmpSettingRecord& record, const std::string& path);
// A load also names the pictures it keeps because their files are missing.
DefinitionOutcome LoadDefinitionFile(AmpSettingRecord& record, const std::string& path);

// "Kept from the definition file: 2 pictures whose source files are missing:
// a.jpg, b.gif." with at most three names, then "and N more"; empty for none.
std::string KeptPicturesNote(const std::vector<std::string>& names);

} // namespace varnel
