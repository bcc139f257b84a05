// The transfer commands of the main window's menu as a user meets them, under
// Xvfb against the varnel-sim program: the download's progress window run to
// its end (and cancelled), the firmware update from a file made by srec_cat
// with the link left alone meanwhile, the jacket dialog, and the commands
// that need a link, and the backup before a download and the restore of one.
// With VARNEL_SCREENSHOT_DIR set, the progress windows and
// the jacket dialog are also saved as pictures there (docs/screenshots/ keeps
// them).
#include "amp_setting_test_support.h"
#include "ampconf/amp_down_data.h"
#include "app/ui/varnel_app.h"
#include "app/ui/varnel_dialog.h"
#include "common/ui/translation.h"
#include "gui_test.h"
#include "journey_actions.h"
#include "link/ui/port_history.h"
#include "panel/pc_setting_record.h"
#include "panel/ui/amp_face.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "sim_process.h"
#include "sim_window.h"
#include "transfer/progress_view.h"
#include "transfer/transfer_runner.h"
#include "transfer/ui/image_download_dlg.h"
#include "transfer/ui/transfer_progress_dialog.h"
#include "working_directory.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

// The bytes of the dump a download writes: "0:000:00 000000  XX XX ...".
std::string DumpBytes(const std::string& dump) {
    std::string bytes;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        // A line counts only with a place starting "0:" and an address after it; the rest of the
        // dump is skipped. From "0:000:00 000000  41 42" the two leading words are dropped and the
        // bytes 0x41 and 0x42 are added.
        std::istringstream words(line);
        std::string where, address, value;
        if (!(words >> where >> address) || where.rfind("0:", 0) != 0)
            continue;
        // Each remaining word is read as base 16; std::stoul throws on a word that does not begin
        // with a hex digit, so stray text on a data line fails the test.
        while (words >> value)
            bytes += static_cast<char>(std::stoul(value, nullptr, 16));
    }
    return bytes;
}

// Keeps the low byte of each draw. The standard fixes what std::mt19937 yields for a seed, so a
// test that fails meets the same bytes when it is run again.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Random bytes under a header a restore takes for a configuration's: the
// EEPROMs its size needs, and pictures to its end.
std::string BackupImage(std::size_t size, unsigned seed) {
    std::string bytes = RandomBytes(size, seed);
    // 131072 bytes (0x20000) is still one EEPROM and gets 0x02; 262144 bytes is above the limit
    // and gets 0x0A. The image must be long enough to hold both header fields written here.
    bytes[image_address::kEepromsFitted] = size > 0x20000 ? 0x0A : 0x02;
    // The end address goes in with its high byte first: for 131072 the shifts 24, 16, 8 and 0 give
    // 00 02 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[image_address::kEndAddress + i] = static_cast<char>(size >> (24 - 8 * i));
    return bytes;
}

// The frames among `frames` whose command byte is 'D' or 'N': what writes to
// the amplifier's EEPROM or flags it as being configured.
std::vector<std::string> WritesIn(const std::vector<std::string>& frames) {
    // A frame is hex text with a blank between bytes, so the second byte sits at offset 3: "03 4E
    // 01" gives "4E" and is kept. The length test keeps substr from reading a frame too short to
    // have that byte. The order of the frames is kept.
    std::vector<std::string> writes;
    for (const std::string& frame : frames)
        if (frame.size() >= 5 && (frame.substr(3, 2) == "44" || frame.substr(3, 2) == "4E"))
            writes.push_back(frame);
    return writes;
}

// Those the program wrote since frame `from`, once the transfer that ended
// has had its ticks: a transfer wrongly started after it would have written
// by then, before the marker.
std::vector<std::string> WritesAfterTheEnd(SimWindow& w, std::size_t from) {
    // The ticks must pass before the marker goes out, since ReceivedBeforeMarker leaves out
    // whatever comes after it. `from` is an index the caller took from Mark before it started the
    // transfer.
    EXPECT_TRUE(w.WaitTicks(3));
    return WritesIn(w.ReceivedBeforeMarker(from));
}

// The settings and the backups of one test, in folders of its own, with
// "back up first" kept as `backupFirst`.
struct PrivateFolders {
    // The members are initialised before this body runs, so both XDG variables already name the
    // scratch folders when the settings are saved. The tests declare this object before their
    // SimWindow, so the folders are in place when the window opens and outlast it.
    explicit PrivateFolders(bool backupFirst) {
        PcSettingRecord settings;
        settings.backupBeforeDownload = backupFirst;
        EXPECT_TRUE(SavePcSettings(DefaultPcSettingFile(), settings));
    }
    std::string Backups() const { return data.Path() + "/varnel/backups"; }
    std::vector<std::string> BackupFiles() const {
        std::vector<std::string> files;
        // With an error code the iterator does not throw on a folder that is not there; the list
        // just stays empty, which is what a test expecting no backup relies on.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(Backups(), ec))
            files.push_back(entry.path().string());
        return files;
    }

    // The order matters: each folder is declared before the variable that takes its path, and
    // destruction runs the other way, so a variable is let go before its folder.
    ScratchDir config;
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.Path()};
    ScratchDir data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.Path()};
};

} // namespace

// Follows one download from the menu to the Close button. While blocks go out, the simulator's
// volume is changed to show that the link still carries other traffic. After the verified end, the
// dump written by the program is compared with the EEPROM contents the simulator saves, so the two
// sides are checked against each other and not just against the window's own words.
TEST(TransferWindows, TheDownloadRunsToItsVerifiedEndBesideALiveLink) {
    SimWindow w;
    // A line fast enough for a short test, slow enough to watch.
    ASSERT_TRUE(w.Start({"--baud", "460800", "--eeprom-out", w.sim.PathFor("eeprom.bin")}));
    ASSERT_TRUE(w.Choose("Amp Configuration"));
    ASSERT_TRUE(WaitFor([&] { return w.Progress() != nullptr; }));
    auto* verify = dynamic_cast<wxCheckBox*>(w.Named("ID_VERIFYAFTER", w.Progress()));
    ASSERT_TRUE(verify);
    EXPECT_TRUE(verify->IsChecked()) << "verify after download is on by default";

    // The window moves, and the link stays live beside it: the amplifier's
    // knob still reaches the program.
    ASSERT_TRUE(WaitFor([&] { return Has(w.Text("ID_TRANSFERRATE"), "KiB/s"); }));
    ASSERT_EQ(w.Text("ID_TRANSFERPHASE"), "Downloading");
    // Read before the volume command, so that the later change in the counts shows blocks still
    // going out after the knob was turned.
    const std::string blocksBefore = w.Text("ID_TRANSFERBLOCKS");
    ASSERT_TRUE(w.sim.Command("volume -20"));
    // The simulator's -20 arrives as -2000: the program counts volume in hundredths of the
    // simulator's unit.
    EXPECT_TRUE(WaitFor([&] { return w.window->Link().CurrentVolume() == -2000; }));
    // Checked right after the volume arrives: had the download already ended, the volume would
    // prove nothing about a link shared with a transfer.
    EXPECT_EQ(w.Text("ID_TRANSFERPHASE"), "Downloading") << "the knob came during the download";
    EXPECT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERBLOCKS") != blocksBefore; }))
        << "the counts move";
    EXPECT_TRUE(Has(w.Text("ID_TRANSFERTIMELEFT"), " s"));
    SaveShot(w.Progress(), "transfer_download.png");

    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Done, verified"; }, 60000))
        << w.Text("ID_TRANSFERPHASE") << " " << w.Text("ID_TRANSFEROUTCOME");
    const std::string outcome = w.Text("ID_TRANSFEROUTCOME");
    EXPECT_TRUE(Has(outcome, "Downloaded ") && Has(outcome, " blocks (") &&
                Has(outcome, " s and verified"))
        << outcome;
    // One button serves both purposes: looked up by its cancel name, it reads "Close" once the
    // transfer is over, and pressing it below takes the window away.
    auto* button = dynamic_cast<wxButton*>(w.Named("ID_TRANSFERCANCEL", w.Progress()));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetLabel(), "Close");

    // What the dump says was sent is what the amplifier holds.
    const std::string sent = DumpBytes(ReadFile(w.dir.File("romDump.txt")));
    ASSERT_EQ(sent.size(), 131072u);
    const std::string eeprom = w.Memory("--eeprom-out", "eeprom.bin");
    // "Downloaded " is 11 characters long, so the text now starts at the block count. std::stoul
    // stops at the blank after the number: "1024 blocks (" gives 1024, and 1024 * 128 = 131072
    // bytes.
    const std::string blocks = outcome.substr(outcome.find("Downloaded ") + 11);
    const std::size_t bytes = std::stoul(blocks) * 128;
    // Makes sure the saved EEPROM reaches as far as the download did, so the comparison below has
    // bytes on both sides for its whole length.
    ASSERT_GE(eeprom.size(), bytes);
    // The dump holds the first EEPROM only; the pictures run on into the second.
    const std::size_t compared = std::min(bytes, sent.size());
    // The comparison is made inside EXPECT_TRUE because EXPECT_EQ on the strings would print up to
    // 128 KiB of binary data when they differ.
    EXPECT_TRUE(eeprom.compare(0, compared, sent, 0, compared) == 0);

    Press(button);
    EXPECT_TRUE(WaitFor([&] { return w.Progress() == nullptr; }));
}

// Uses a slower line and a write time for the EEPROM so that the download is still under way when
// the click arrives. It then reads the simulator's log from its end, to see what the last block
// and the last flag were and which of them came later.
TEST(TransferWindows, CancelStopsTheDownloadAfterTheBlockOnItsWayAndSaysWhere) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--baud", "115200", "--eeprom-write-ms", "3"}));
    ASSERT_TRUE(w.Choose("Amp Configuration"));
    // Waits for at least one block to be counted: both "-", shown before there are counts, and a
    // text starting "0 of" are turned away. Cancelling earlier would leave no block for the
    // outcome to name.
    ASSERT_TRUE(WaitFor([&] {
        return w.Progress() && w.Text("ID_TRANSFERBLOCKS").rfind("0 of", 0) != 0 &&
               w.Text("ID_TRANSFERBLOCKS") != "-";
    }));
    auto* cancel = dynamic_cast<wxButton*>(w.Named("ID_TRANSFERCANCEL", w.Progress()));
    ASSERT_TRUE(cancel);
    // A window the window manager is still placing takes no click.
    WaitStill(w.Progress());
    ClickWithPointer(cancel);
    // The phase must read "Cancelled" before the log is examined; frames read any sooner could
    // miss the closing flag.
    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Cancelled"; }, 5000));
    EXPECT_TRUE(Has(w.Text("ID_TRANSFEROUTCOME"), "Download cancelled after block"))
        << w.Text("ID_TRANSFEROUTCOME");
    // No block goes out once it has stopped, and the amplifier gets its N
    // flag back: the last 'N' it received is 1, after the last 'D'.
    const std::vector<std::string> frames = w.Received();
    // Searching from rbegin makes the first match the last block sent. The command byte is the
    // second one, at offset 3 of the hex text.
    const auto lastBlock = std::find_if(frames.rbegin(), frames.rend(), [](const std::string& f) {
        return f.size() > 5 && f.substr(3, 2) == "44";
    });
    const auto lastFlag = std::find_if(frames.rbegin(), frames.rend(), [](const std::string& f) {
        return f.rfind("03 4E ", 0) == 0;
    });
    ASSERT_NE(lastFlag, frames.rend());
    EXPECT_EQ(*lastFlag, "03 4E 01");
    // These are reverse iterators, so the smaller one is nearer the end of the log. With the block
    // at index 8 and the flag at index 9 of ten frames, the flag is rbegin + 0 and the block
    // rbegin + 1, and the test holds.
    EXPECT_LT(lastFlag, lastBlock) << "the flag comes after the last block";
}

// Takes a small firmware file through erase, write and finish, then checks three things: what the
// window says in each phase, what the simulator's flash holds, and that no other frame came
// between the erase and the closing flag. The erase is given a time per sector so that its phase
// lasts long enough to be looked at.
TEST(TransferWindows, FirmwareUpdateRunsItsPhasesWithTheLinkLeftAlone) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--erase-ms-per-sector", "250", "--program-ms", "1",
                         "--flash-out", w.sim.PathFor("flash.bin")}));
    // 3000 bytes is far less than the flash area written, so the test also sees how the space
    // after the file's data is filled.
    const std::string data = WriteFirmwareFile(w.dir, "fw.mcs", 3000, 9);
    ASSERT_FALSE(data.empty()) << "srec_cat could not write the file";

    // The menu entry asks for the file first; the toolkit's chooser cannot
    // be given one without a user, so the test goes on from the chosen file.
    const int before = LastModal().count;
    ASSERT_TRUE(w.Choose("FPGA Update"));
    // The chooser itself counts as one modal window, so a rise of exactly one leaves no room for a
    // message box after it.
    EXPECT_EQ(LastModal().count, before + 1) << "the file dialog, and no message box";
    EXPECT_TRUE(LastModal().fileChooser) << "not the file chooser: " << LastModal().title;
    EXPECT_EQ(w.Progress(), nullptr) << "nothing starts without a file";
    w.window->UpdateFirmwareFrom(w.dir.File("fw.mcs"));
    ASSERT_TRUE(WaitFor([&] { return w.Progress() != nullptr; }));

    // The erase is long and silent: no status request, no keep-alive, and
    // the port stays open although nothing comes for two seconds.
    ASSERT_TRUE(WaitFor([&] { return Has(w.Text("ID_TRANSFERPHASE"), "Erasing"); }));
    auto* cancel = dynamic_cast<wxButton*>(w.Named("ID_TRANSFERCANCEL", w.Progress()));
    ASSERT_TRUE(cancel);
    // The button is there during the erase but cannot be pressed, and the note beside it must say
    // so.
    EXPECT_FALSE(cancel->IsEnabled());
    EXPECT_TRUE(Has(w.Text("ID_TRANSFERNOTE"), "Cancel is not offered"))
        << w.Text("ID_TRANSFERNOTE");
    ASSERT_TRUE(WaitFor([&] { return Has(w.Text("ID_TRANSFERPHASE"), "Writing"); }, 10000));
    ASSERT_TRUE(WaitFor([&] {
        const std::string blocks = w.Text("ID_TRANSFERBLOCKS");
        // The "-" has to be ruled out first, as std::stoul throws on it. Otherwise it reads the
        // number the text begins with. Past 300 of the 4096 blocks the picture shows a write well
        // under way.
        return blocks != "-" && std::stoul(blocks) > 300;
    }));
    SaveShot(w.Progress(), "transfer_firmware.png");
    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Done"; }, 60000))
        << w.Text("ID_TRANSFEROUTCOME");
    // The whole area is written whatever the file's size: 0x80000 bytes is 524288, and 524288 /
    // 128 = 4096 blocks.
    EXPECT_TRUE(Has(w.Text("ID_TRANSFEROUTCOME"), "Firmware written: 4096 blocks"));
    EXPECT_TRUE(w.window->Link().IsPortOpen());

    const std::string flash = w.Memory("--flash-out", "flash.bin");
    ASSERT_GE(flash.size(), 0x80000u);
    // The file's bytes come first, from address 0. The 524288 - 3000 = 521288 bytes after them
    // must all be 0xFF.
    EXPECT_TRUE(flash.compare(0, data.size(), data) == 0);
    EXPECT_EQ(flash.substr(data.size(), 0x80000 - data.size()),
              std::string(0x80000 - data.size(), '\xFF'));

    // From the erase to the closing 'N' 0 only firmware blocks went out.
    const std::vector<std::string> frames = w.Received();
    const auto erase = std::find_if(frames.begin(), frames.end(),
                                    [](const std::string& f) { return f.rfind("0A 49", 0) == 0; });
    ASSERT_NE(erase, frames.end());
    // The search starts at the erase, so an 'N' 0 sent before it is not mistaken for the closing
    // one.
    const auto closing = std::find(erase, frames.end(), "03 4E 00");
    ASSERT_NE(closing, frames.end());
    // The distance counts the erase frame itself and then one frame for each of the 4096 blocks:
    // 4097 places from the erase to the closing flag.
    EXPECT_EQ(std::distance(erase, closing), 1 + 4096);
    // ASSERT_EQ leaves the test at the first foreign frame and names its place; EXPECT_EQ could
    // report thousands of them.
    for (auto f = erase + 1; f != closing; ++f)
        ASSERT_EQ(f->substr(0, 5), "86 54") << "frame " << std::distance(erase, f) << ": " << *f;
}

// GTK's chooser sizes itself from its font: kept on a 1024-pixel screen, its
// frame included, in either language.
TEST(TransferWindows, TheFirmwareChooserFitsTheScreenInEitherLanguage) {
    if (!UnderWindowManager())
        GTEST_SKIP() << "the chooser's frame is the window manager's; this check runs in the "
                        "suite under openbox";
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        SCOPED_TRACE(UiLanguageKey(language));
        // Declared before the window, so the language holds from the window's opening until after
        // it is destroyed, in each pass of the loop.
        ScopedLanguage speaking(language);
        SimWindow w;
        ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
        wxRect frame;
        wxRect screen;
        // Has to be set up before the menu entry is chosen: the chooser runs its modal loop inside
        // that call, so only this handler can measure the chooser and close it. The handler writes
        // into `frame` and `screen`, which are read once the call has returned.
        DriveNextModal([&](wxDialog* chooser) {
            EXPECT_TRUE(WaitFor([&] { return IsActiveDialog(chooser); }))
                << "the chooser never became the active window";
            frame = SettledActiveFrame();
            screen = wxDisplay(0u).GetGeometry();
            // Ending it as cancelled closes the chooser without a file, so no update starts.
            chooser->EndModal(wxID_CANCEL);
        });
        // The entry is looked up by its label, so the label has to be translated into the language
        // of this pass.
        ASSERT_TRUE(ChooseMenuEntry(w.window, w.window->GetPopupMenu(), Translate("FPGA Update")));
        // A default wxRect is empty, so this tells a chooser the handler never measured from one
        // that did not fit.
        ASSERT_FALSE(frame.IsEmpty()) << "the chooser was not seen";
        EXPECT_TRUE(screen.Contains(frame))
            << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
    }
}

// A failure is said twice: in a message box, and in the monitor's log,
// naming the address, the line or the amplifier's code.
TEST(TransferWindows, FailuresAreReportedInABoxAndInTheMonitor) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--erase-error", "5", "--eeprom-fault", "0x40"}));
    ASSERT_TRUE(w.Choose("CommHistory"));
    std::ofstream(w.dir.File("bad.mcs")) << ":0400000001020304F2\n:0400040005060708F0\n";
    // One way to fail: `start` sets it off, `caption` is the title the box must have, and `said`
    // is a piece of text that must turn up in the box and in the log alike. `what` only labels the
    // case in a failure's trace.
    struct Case {
        const char* what;
        std::function<void()> start;
        const char* caption;
        const char* said;
    };
    const Case cases[] = {
        {"an erase the amplifier refuses", [&] { w.Choose("Erase FPGA ROM"); }, "Erase FPGA ROM",
         "error code 5"},
        {"a firmware file without its end record",
         [&] { w.window->UpdateFirmwareFrom(w.dir.File("bad.mcs")); }, "FPGA Update", "bad.mcs"},
        // Nothing was downloaded: the first byte already differs.
        {"a verify that differs", [&] { w.Choose("Verify Amp Configuration"); },
         "Verify Amp Configuration", "Verify failed at 0x000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted before the command, since a failure may open its box before `start` has even
        // returned.
        const int before = LastModal().count;
        c.start();
        // The wait is on the number of boxes, not on a title, so a box left over from the case
        // before cannot satisfy it.
        ASSERT_TRUE(WaitFor([&] { return LastModal().count > before; }, 20000));
        EXPECT_EQ(LastModal().title, c.caption);
        EXPECT_TRUE(Has(LastModal().message, c.said)) << LastModal().message;
        const std::string log = w.window->Monitor()->FrameLog()->GetValue().utf8_string();
        EXPECT_TRUE(Has(log, c.said)) << "the monitor says it too";
        // The next case needs the link as well. Begun while it is down, its command would be
        // answered by the message that there is no connection and not by the failure under test.
        ASSERT_TRUE(WaitFor([&] { return w.window->Link().State() == LinkState::Linked; }));
    }
}

// Runs the read-back from the menu and checks both ends of it: the finishing line in the monitor
// and the read requests the simulator logged.
TEST(TransferWindows, TheMenusReadBackShowsTheFirstKilobyteInTheMonitor) {
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0"}));
    ASSERT_TRUE(w.Choose("CommHistory"));
    const int before = LastModal().count;
    ASSERT_TRUE(w.Choose("TEST3 upload"));
    // The finishing line comes first, so that all the requests are in the simulator's log by the
    // time they are collected.
    ASSERT_TRUE(WaitFor([&] {
        return Has(w.window->Monitor()->FrameLog()->GetValue().utf8_string(),
                   "EEPROM read-back finished: 1024 bytes");
    }));
    EXPECT_EQ(LastModal().count, before) << "a read-back that worked needs no box";
    // Only the read requests are kept, in the order received. 1024 bytes in blocks of 128 make 8
    // requests whose addresses rise by 0x80, from 0x000 to 0x380; the last one ends at 0x400,
    // which is 1024.
    std::vector<std::string> reads;
    for (const std::string& f : w.Received())
        if (f.rfind("06 55", 0) == 0)
            reads.push_back(f);
    // Two groups of four, the second asked for once the first is in.
    EXPECT_EQ(reads, (std::vector<std::string>{"06 55 00 00 00 00", "06 55 00 00 00 80",
                                               "06 55 00 00 01 00", "06 55 00 00 01 80",
                                               "06 55 00 00 02 00", "06 55 00 00 02 80",
                                               "06 55 00 00 03 00", "06 55 00 00 03 80"}));
}

// Opens the main window with default options and no simulator, so there is no link. Each of the
// six commands in the list must end in the same message; the jacket dialog, which opens without a
// link, is tried last as the contrast.
TEST(TransferWindows, CommandsThatNeedTheLinkSayItIsNotConnected) {
    wxWeakRef<VarnelDialog> window(VarnelApp::OpenMainWindow(*wxTheApp, AppOptions()));
    for (const char* entry : {"Amp Configuration", "Verify Amp Configuration", "FPGA Update",
                              "Erase FPGA ROM", "TEST2 RefreshConf", "TEST3 upload"}) {
        SCOPED_TRACE(entry);
        const int before = LastModal().count;
        ASSERT_TRUE(ChooseMenuEntry(window, window->GetPopupMenu(), entry));
        // The count is exact: a file chooser shown before the message would raise it by two.
        EXPECT_EQ(LastModal().count, before + 1) << "only the message, no file dialog";
        EXPECT_FALSE(LastModal().fileChooser);
        EXPECT_EQ(LastModal().title, "Not Connected to Varnel.");
        EXPECT_EQ(LastModal().message, "Please connect to Varnel.");
    }
    ASSERT_TRUE(ChooseMenuEntry(window, window->GetPopupMenu(), "Jacket Download"));
    EXPECT_EQ(LastModal().title, "Jacket Download") << "it opens for one modal run";
    window->Destroy();
    // wxWidgets puts off deleting a top-level window until the event loop is idle, so events are
    // pumped to let the deletion happen within this test.
    PumpEvents(20);
}

// Works the dialog on its own, with no main window and no amplifier. The steps build on each
// other: every size expected below follows from the target left by the step before, so their order
// cannot be changed.
TEST(TransferWindows, TheJacketDialogScalesThePictureKeepingItsRatio) {
    ScratchDir dir;
    // A 4:3 picture in two colours, so that a height worked out from the ratio differs from the
    // width it came from, and the saved screenshot shows both halves.
    wxImage picture(320, 240);
    picture.SetRGB(wxRect(0, 0, 160, 240), 255, 128, 0);
    picture.SetRGB(wxRect(160, 0, 160, 240), 0, 96, 255);
    ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(dir.File("cover.png")), wxBITMAP_TYPE_PNG));

    auto* dialog = new ImageDownloadDlg(nullptr);
    dialog->Show();
    auto named = [&](const char* name) { return wxWindow::FindWindowByName(name, dialog); };
    auto* width = dynamic_cast<wxSpinCtrl*>(named("ID_TARGETWIDTH"));
    auto* height = dynamic_cast<wxSpinCtrl*>(named("ID_TARGETHEIGHT"));
    auto* keep = dynamic_cast<wxCheckBox*>(named("ID_KEEPRATIO"));
    ASSERT_TRUE(width && height && keep);
    EXPECT_EQ(width->GetValue(), 128);
    EXPECT_EQ(height->GetValue(), 128);

    keep->SetValue(true);
    // Sets the width and sends its event while no picture is loaded. The ratio is already ticked,
    // yet there is nothing to take a ratio from, so the height stays.
    SetSpin(width, 100);
    EXPECT_EQ(height->GetValue(), 128) << "before a picture, a change does nothing";
    EXPECT_EQ(dialog->PreviewSize(), wxSize(0, 0));

    ASSERT_TRUE(dialog->LoadPicture(dir.File("cover.png")));
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(named("ID_ORIGWIDTH"))->GetValue(), "320");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(named("ID_ORIGHEIGHT"))->GetValue(), "240");
    EXPECT_EQ(dialog->PreviewSize(), wxSize(100, 128)) << "scaled to the target as it stands";
    // The width is 100 already, but SetSpin sends the event all the same, and now there is a
    // picture: 100 * 240 / 320 = 75.
    SetSpin(width, 100);
    EXPECT_EQ(height->GetValue(), 75);
    EXPECT_EQ(dialog->PreviewSize(), wxSize(100, 75));
    keep->SetValue(false);
    // With the ratio kept, a width of 160 would have made the height 120; it stays at the 75 of
    // the step before.
    SetSpin(width, 160);
    EXPECT_EQ(dialog->PreviewSize(), wxSize(160, 75)) << "without the ratio, one side alone";

    // The preview is checked again after the failure, so a load that cleared the picture before it
    // read the file would be noticed.
    EXPECT_FALSE(dialog->LoadPicture(dir.File("missing.png")));
    EXPECT_EQ(dialog->PreviewSize(), wxSize(160, 75)) << "a failed load keeps the picture";

    auto* download = dynamic_cast<wxButton*>(named("ID_DOWNLOAD"));
    ASSERT_TRUE(download);
    // The button stays disabled even with a picture loaded, and its tooltip gives the reason.
    EXPECT_FALSE(download->IsEnabled());
    EXPECT_TRUE(Has(download->GetToolTipText().utf8_string(), "no frame"));
    SaveShot(dialog, "jacket_download.png");

    // Press closes the dialog, which only hides it; it was made with new and has no parent, so the
    // test destroys it itself.
    Press(dynamic_cast<wxButton*>(named("ID_END")));
    EXPECT_TRUE(WaitFor([&] { return !dialog->IsShown(); }));
    dialog->Destroy();
    PumpEvents(20);
}

// ---------------------------------------------------------------------------
// Backup before the download, and the restore

TEST(TransferWindows, ADownloadThatBacksUpFirstKeepsTheConfigurationItReplaces) {
    // Seeds the settings with the backup switched on before the main window opens; the box found
    // ticked below shows that the choice was read from them.
    PrivateFolders folders(true);
    SimWindow w;
    // Random contents for both EEPROMs, 2 * 131072 bytes, so a backup that skipped, repeated or
    // swapped a block would not match.
    std::string before = RandomBytes(262144, 5);
    before[image_address::kEepromsFitted] = 0x0A; // two EEPROMs: the backup reads both
    std::ofstream(w.dir.File("before.bin"), std::ios::binary) << before;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--baud", "921600", "--eeprom-in",
                         w.dir.File("before.bin"), "--eeprom-out", w.sim.PathFor("eeprom.bin")}));
    // Start has already waited for the handshake's flag to be logged, so the frames after this
    // index belong to the download.
    const std::size_t framesBefore = w.Received().size();
    ASSERT_TRUE(w.Choose("Amp Configuration"));
    ASSERT_TRUE(WaitFor([&] { return w.Progress() != nullptr; }));
    auto* backupFirst = dynamic_cast<wxCheckBox*>(w.Named("ID_BACKUPFIRST", w.Progress()));
    ASSERT_TRUE(backupFirst);
    EXPECT_TRUE(backupFirst->IsChecked()) << "the choice kept in the settings";
    // This phase has to be seen while it lasts: the check after it looks for writes among the
    // frames received so far, which means something only before the download proper begins.
    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Backing up"; }));
    EXPECT_EQ(WritesIn(w.ReceivedSince(framesBefore)), std::vector<std::string>())
        << "nothing written while backing up";

    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Done, verified"; }, 90000))
        << w.Text("ID_TRANSFERPHASE") << " " << w.Text("ID_TRANSFEROUTCOME");
    const std::vector<std::string> files = folders.BackupFiles();
    // Exactly one file, in a folder private to this test; the index below depends on there being
    // one.
    ASSERT_EQ(files.size(), 1u);
    const std::string name = std::filesystem::path(files[0]).filename().string();
    // "varnel-eeprom-" is 14 characters, a stamp such as 20261215-120000 is 15 and ".bin" is 4,
    // which makes 33.
    EXPECT_TRUE(name.rfind("varnel-eeprom-", 0) == 0 && name.size() == 33 &&
                name.substr(name.size() - 4) == ".bin")
        << name;
    EXPECT_TRUE(Has(w.Text("ID_TRANSFERBACKUP"), files[0])) << w.Text("ID_TRANSFERBACKUP");
    const std::string backup = ReadFile(files[0]);
    // The sizes are asserted first, so a backup cut short is reported by its length and not as
    // differing bytes.
    ASSERT_EQ(backup.size(), before.size()) << "both EEPROMs fitted: all of them";
    EXPECT_TRUE(backup == before) << "the backup holds the EEPROM as it was";

    // Then the download happened: the amplifier holds what the dump says.
    const std::string sent = DumpBytes(ReadFile(w.dir.File("romDump.txt")));
    // Saved by the simulator only now, after the download. Together with the backup this gives
    // both sides of the change: the file holds the old contents, the amplifier the new.
    const std::string eeprom = w.Memory("--eeprom-out", "eeprom.bin");
    ASSERT_EQ(sent.size(), 131072u);
    EXPECT_TRUE(eeprom.compare(0, sent.size(), sent) == 0);
    SaveShot(w.Progress(), "transfer_backup.png");

    // Unchecked by the user, the choice is kept for the next download.
    WaitStill(w.Progress());
    // The progress window is still open after the transfer, so the box found at the start can
    // still be clicked.
    ClickWithPointer(backupFirst);
    ASSERT_TRUE(WaitFor([&] { return !w.window->PcSettings().backupBeforeDownload; }));
    EXPECT_TRUE(Has(w.Text("ID_BACKUPNOTE"), "next download")) << w.Text("ID_BACKUPNOTE");
    PcSettingRecord saved;
    // Set to the opposite of what is expected, so that the false checked below can only have come
    // from the file.
    saved.backupBeforeDownload = true;
    ASSERT_TRUE(LoadPcSettings(DefaultPcSettingFile(), saved));
    EXPECT_FALSE(saved.backupBeforeDownload);
}

// Breaks the backup in three ways, one after another on the same window, and expects the same
// result each time: a box and an outcome saying the configuration is unchanged, no write on the
// line, and a link that is still up. The EEPROM is compared with its first contents once, after
// all three.
TEST(TransferWindows, ABackupThatFailsStopsTheDownloadBeforeAnythingIsWritten) {
    PrivateFolders folders(true);
    SimWindow w;
    const std::string before = RandomBytes(262144, 8);
    std::ofstream(w.dir.File("before.bin"), std::ios::binary) << before;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--eeprom-in", w.dir.File("before.bin"),
                         "--eeprom-out", w.sim.PathFor("eeprom.bin")}));
    // An ordinary file. With XDG_DATA_HOME pointing at it, no folder can be made beneath it,
    // whatever the rights of the user running the test.
    w.dir.Write("blocker", "a file where the backup folder should be");
    // `breakIt` runs before the download is chosen, `whileBackingUp` once its window is up (null
    // when there is nothing to do), and `mend` after the checks, so that the next case starts from
    // a working setup.
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> whileBackingUp;
        std::function<void()> mend;
        const char* phase;
        const char* said;
    };
    // Lives outside the table because one function of a case sets it and another clears it; the
    // changed variable has to last from `breakIt` to `mend`.
    std::unique_ptr<ScopedEnv> blocked;
    const Case cases[] = {
        {"the amplifier answers reads without their bytes",
         [&] { ASSERT_TRUE(w.sim.Apply("short-reads on", "short-reads on")); }, nullptr,
         [&] { ASSERT_TRUE(w.sim.Apply("short-reads off", "short-reads off")); }, "Failed",
         "The backup failed"},
        {"the backup's folder cannot be made",
         [&] { blocked = std::make_unique<ScopedEnv>("XDG_DATA_HOME", w.dir.File("blocker")); },
         nullptr, [&] { blocked.reset(); }, "Failed", "could not be written"},
        {"the user cancels it", [&] { ASSERT_TRUE(w.sim.Apply("baud 115200", "baud 115200")); },
         [&] {
             // The button is looked up when the step runs, as each case gets a progress window of
             // its own. The slower line set just before keeps the backup going until the click.
             auto* cancel = dynamic_cast<wxButton*>(w.Named("ID_TRANSFERCANCEL", w.Progress()));
             ASSERT_TRUE(cancel);
             WaitStill(w.Progress());
             ClickWithPointer(cancel);
         },
         [&] { ASSERT_TRUE(w.sim.Command("baud 0")); }, "Cancelled", "The backup was cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        // Taken after the setup is broken and before the download is chosen, so everything the
        // attempt sends falls between this marker and the one WritesAfterTheEnd writes.
        const std::size_t framesBefore = w.Mark();
        const int boxes = LastModal().count;
        ASSERT_TRUE(w.Choose("Amp Configuration"));
        ASSERT_TRUE(WaitFor([&] { return w.Progress() != nullptr; }));
        if (c.whileBackingUp)
            c.whileBackingUp();
        // The box marks the end of the attempt, so the phase, the outcome and the frames are read
        // only after it.
        ASSERT_TRUE(WaitFor([&] { return LastModal().count > boxes; }, 30000));
        EXPECT_EQ(LastModal().title, "Amp Configuration");
        EXPECT_TRUE(Has(LastModal().message, c.said) &&
                    Has(LastModal().message, "configuration is unchanged"))
            << LastModal().message;
        // A cancelled backup is told apart from a failed one here, though both leave the amplifier
        // as it was.
        EXPECT_EQ(w.Text("ID_TRANSFERPHASE"), c.phase);
        EXPECT_TRUE(Has(w.Text("ID_TRANSFEROUTCOME"), c.said) &&
                    Has(w.Text("ID_TRANSFEROUTCOME"), "configuration is unchanged"))
            << w.Text("ID_TRANSFEROUTCOME");
        // WritesIn also picks out 'N' frames, so an attempt that merely flagged the amplifier as
        // being configured would show up too.
        EXPECT_EQ(WritesAfterTheEnd(w, framesBefore), std::vector<std::string>());
        EXPECT_EQ(w.window->Link().State(), LinkState::Linked);
        c.mend();
        // The window stays open after a failure, its cancel button now closing it. It must be gone
        // before the next case, whose wait for a progress window would otherwise be met by this
        // one.
        Press(dynamic_cast<wxButton*>(w.Named("ID_TRANSFERCANCEL", w.Progress())));
        ASSERT_TRUE(WaitFor([&] { return w.Progress() == nullptr; }));
    }
    // Not even the start of a file may remain from the backup that was cancelled or the one that
    // failed midway.
    EXPECT_TRUE(folders.BackupFiles().empty());
    EXPECT_TRUE(w.Memory("--eeprom-out", "eeprom.bin") == before) << "the EEPROM is untouched";
}

// Tries two files through the real chooser, by keyboard. The first has an impossible size and must
// be refused without a write; the second is a whole image, is confirmed, and must be found in the
// amplifier afterwards.
TEST(TransferWindows, RestoreWritesAChosenImageBackAndRefusesOneOfTheWrongSize) {
    if (!UnderWindowManager())
        GTEST_SKIP() << "without a window manager the toolkit's file chooser never takes the "
                        "keyboard; this journey runs in the suite under openbox";
    PrivateFolders folders(false);
    SimWindow w;
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--eeprom-out", w.sim.PathFor("eeprom.bin")}));
    const wxString entry = wxString::FromUTF8("Restore Amp Configuration\u2026");
    // No backup has been made in this test, so the folder for the two files has to be created by
    // hand.
    ASSERT_TRUE(std::filesystem::create_directories(folders.Backups()));

    // An image whose size is no whole number of blocks: refused, nothing sent.
    const std::string odd = folders.Backups() + "/odd.bin";
    // 1000 = 7 * 128 + 104, so the last block would be incomplete.
    std::ofstream(odd, std::ios::binary) << RandomBytes(1000, 2);
    bool chooserSeen = false;
    std::size_t framesBefore = w.Mark();
    // Counted before the chooser opens, because the chooser is itself one of the two windows
    // waited for below.
    int boxes = LastModal().count;
    PickFromMenuWithKeys(w, entry, TypePathInto(&chooserSeen, odd));
    ASSERT_TRUE(chooserSeen);
    // Waiting for the second window matters: after the first, LastModal would still describe the
    // chooser and not the refusal.
    ASSERT_TRUE(WaitFor([&] { return LastModal().count >= boxes + 2; }))
        << "the chooser, then the refusal";
    EXPECT_EQ(LastModal().title, "Restore Amp Configuration");
    EXPECT_TRUE(Has(LastModal().message, "128")) << LastModal().message;
    EXPECT_EQ(WritesAfterTheEnd(w, framesBefore), std::vector<std::string>());
    EXPECT_EQ(w.Progress(), nullptr);

    // A whole image, confirmed in the question: the amplifier holds it after.
    const std::string image = BackupImage(131072, 4);
    const std::string good = folders.Backups() + "/varnel-eeprom-20261215-120000.bin";
    std::ofstream(good, std::ios::binary) << image;
    std::string question;
    chooserSeen = false;
    boxes = LastModal().count;
    // The function handed over runs while the question is on screen. It copies the text out then,
    // as LastModal describes only the latest window and may have moved on by the time the checks
    // are made.
    PickFromMenuWithKeys(w, entry, TypePathInto(&chooserSeen, good, [&](wxDialog* box) {
                             question = LastModal().message;
                             // A key goes to the window that has the keyboard, so typing has to
                             // wait until the question is the active one.
                             ASSERT_TRUE(WaitFor([&] { return IsActiveDialog(box); }));
                             // Cancel is the default: Overwrite by its key.
                             TypeKey('O', wxMOD_ALT);
                         }));
    ASSERT_TRUE(chooserSeen);
    EXPECT_TRUE(Has(question, good) && Has(question, "131072 bytes") &&
                Has(question, "overwritten"))
        << question;
    ASSERT_TRUE(WaitFor([&] { return w.Progress() != nullptr; }, 5000)) << "no restore started";
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(w.Named("ID_VERIFYAFTER", w.Progress())));
    // Looking for the box by name and finding none shows it is left out of a restore's window, not
    // merely unticked.
    EXPECT_FALSE(w.Named("ID_BACKUPFIRST", w.Progress())) << "a restore does not back up";
    ASSERT_TRUE(WaitFor([&] { return w.Text("ID_TRANSFERPHASE") == "Done, verified"; }, 90000))
        << w.Text("ID_TRANSFERPHASE") << " " << w.Text("ID_TRANSFEROUTCOME");
    // Compares as many bytes as the image has, from address 0; what the simulator saves may be
    // longer.
    EXPECT_TRUE(w.Memory("--eeprom-out", "eeprom.bin").compare(0, image.size(), image) == 0);
}

// On an amplifier with one EEPROM a backup of two is refused once its header
// is read, and nothing is written; a file that is no backup is asked about
// first, and Cancel there sends nothing.
TEST(TransferWindows, ARestoreAsksTheAmplifierFirstAndRefusesWhatItCannotHold) {
    // The file names are typed into the chooser, which needs the keyboard, so without a window
    // manager the test is skipped and not failed.
    if (!UnderWindowManager())
        GTEST_SKIP() << "without a window manager the toolkit's file chooser never takes the "
                        "keyboard; this journey runs in the suite under openbox";
    PrivateFolders folders(false);
    SimWindow w;
    ASSERT_TRUE(std::filesystem::create_directories(folders.Backups()));
    // Given to the simulator as its contents and kept to compare with at the end. It has a proper
    // header for one EEPROM, which is what the amplifier's own size is judged by.
    const std::string onePart = BackupImage(131072, 7);
    const std::string held = folders.Backups() + "/held.bin";
    std::ofstream(held, std::ios::binary) << onePart;
    // The file of contents is named on the command line, so the folder and the file are made
    // before the simulator starts.
    ASSERT_TRUE(w.Start({"--meter-rate", "0", "--eeproms", "1", "--eeprom-in", held, "--eeprom-out",
                         w.sim.PathFor("eeprom.bin")}));
    const wxString entry = wxString::FromUTF8("Restore Amp Configuration\u2026");

    // A file that is no configuration backup: asked about, and cancelled.
    const std::string odd = folders.Backups() + "/odd.bin";
    // 4096 bytes is 32 whole blocks, so the size is in order and it is the random header that
    // raises the question.
    std::ofstream(odd, std::ios::binary) << RandomBytes(4096, 3);
    bool chooserSeen = false;
    std::string question;
    std::size_t framesBefore = w.Mark();
    PickFromMenuWithKeys(w, entry, TypePathInto(&chooserSeen, odd, [&](wxDialog* box) {
                             question = LastModal().message;
                             ASSERT_TRUE(WaitFor([&] { return IsActiveDialog(box); }));
                             // Escape answers the question with Cancel. The frames are checked
                             // afterwards, so a restore that began regardless would be caught by
                             // its writes.
                             TypeKey(WXK_ESCAPE);
                         }));
    ASSERT_TRUE(chooserSeen);
    EXPECT_TRUE(Has(question, "does not look like a configuration backup") &&
                Has(question, "its header's"))
        << question;
    EXPECT_EQ(WritesAfterTheEnd(w, framesBefore), std::vector<std::string>());
    EXPECT_EQ(w.Progress(), nullptr);

    // Both EEPROMs' backup: overwrite is confirmed, then the amplifier's
    // header refuses it.
    const std::string both = folders.Backups() + "/both.bin";
    // A well-formed backup of 2 * 131072 bytes, so nothing is wrong with the file itself; it is
    // only too large for this amplifier.
    std::ofstream(both, std::ios::binary) << BackupImage(262144, 8);
    chooserSeen = false;
    const int boxes = LastModal().count;
    // A fresh marker, so that the check after the refusal covers this second attempt alone.
    framesBefore = w.Mark();
    PickFromMenuWithKeys(w, entry, TypePathInto(&chooserSeen, both, [&](wxDialog* box) {
                             ASSERT_TRUE(WaitFor([&] { return IsActiveDialog(box); }));
                             TypeKey('O', wxMOD_ALT);
                         }));
    ASSERT_TRUE(chooserSeen);
    ASSERT_TRUE(WaitFor([&] { return LastModal().count >= boxes + 2; }, 20000))
        << "the question, then the refusal";
    EXPECT_TRUE(Has(LastModal().message, "The backup holds 262144 bytes, but the amplifier's "
                                         "header says it has one EEPROM (131072 bytes)."))
        << LastModal().message;
    EXPECT_TRUE(Has(w.Text("ID_TRANSFEROUTCOME"), "Nothing was written."))
        << w.Text("ID_TRANSFEROUTCOME");
    EXPECT_EQ(WritesAfterTheEnd(w, framesBefore), std::vector<std::string>());
    EXPECT_TRUE(w.Memory("--eeprom-out", "eeprom.bin").compare(0, onePart.size(), onePart) == 0)
        << "the first EEPROM holds what it held";
}

// The progress window keeps its width in Japanese, whose sentences have no
// blanks to wrap at: its notes wrap, whole, in either language.
TEST(TransferWindows, TheProgressWindowWrapsItsNotesInEitherLanguage) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        SCOPED_TRACE(UiLanguageKey(language));
        ScopedLanguage speaking(language);
        // Made directly with the texts of a firmware update and no transfer behind it, as only the
        // layout is examined. The two calls that follow fill in the backup line and swap the note,
        // so the window is also measured after its texts have changed.
        auto* window = new TransferProgressDialog(nullptr, TransferTitle(TransferKind::Firmware),
                                                  TransferProgressDialog::Kind::Firmware,
                                                  FirmwareCancelNote(false, true), {}, {});
        // A long path without blanks is a hard text to wrap, and it is the same in both languages.
        window->ShowBackup(BackupKeptText("/tmp/varnel-eeprom-20261215-190000.bin"));
        window->ShowCancelOffer(false, FirmwareCancelNote(false, false));
        window->Show();
        ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
        // The sizes are read only once the window has settled; before that the labels may not have
        // been given their final places.
        ASSERT_TRUE(WaitStill(window));
        PumpEvents(100);
        const int room = window->GetClientSize().x;
        EXPECT_LE(room, 560) << "the notes wrap at their width";
        for (const char* name : {"ID_TRANSFERDETAIL", "ID_TRANSFERBACKUP", "ID_TRANSFERNOTE"}) {
            SCOPED_TRACE(name);
            auto* note = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, window));
            ASSERT_NE(note, nullptr);
            // A label narrower than its best size would cut its text off; one whose right edge
            // lies beyond the client width would run out of the window. Both are checked, since
            // either can pass while the other fails.
            EXPECT_GE(note->GetSize().x, note->GetBestSize().x) << note->GetLabel();
            EXPECT_LE(note->GetRect().GetRight(), room);
        }
        if (language == UiLanguage::Japanese)
            SaveShot(window, "transfer_firmware_ja.png");
        // Destroyed within the pass, with events pumped, so the next language begins without this
        // window on screen.
        window->Destroy();
        PumpEvents(20);
    }
}
