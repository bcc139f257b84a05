/*
 * Runs the commands that talk to the amplifier over its serial port. An Add function collects the
 * options, and the matching Run function checks files and arguments, opens a Link, starts a
 * transfer and drives it to its end. Link joins the port, the terminal output and a frame source
 * that also looks for Ctrl-C, so these transfers share one way of showing progress, stopping and
 * reporting. The signal handler and the frame source communicate through two counters. Input files
 * are checked before the port is opened, and files made from bytes read back are written only
 * after a complete read.
 */
#include "transfer_commands.h"

#include "ampconf/amp_down_data.h"
#include "common/hex.h"
#include "common/safe_file_writer.h"
#include "link/port_setting_logic.h"
#include "link/serial_port.h"
#include "transfer/config_download.h"
#include "transfer/eeprom_backup.h"
#include "transfer/firmware_update.h"
#include "transfer/read_back.h"
#include "transfer/transfer_runner.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnel::ctl {

namespace {

// ---------------------------------------------------------------------------
// What every transfer command shares

struct LinkOptions {
    std::string port;
    unsigned speed = kDefaultLinkSpeed;
    bool verbose = false;
};

// The options are bound by reference into o, so o has to live until parsing is over; callers pass
// a member of their shared options. Without withSpeed the speed stays at kDefaultLinkSpeed.
void AddLinkOptions(CLI::App* command, LinkOptions& o, bool withSpeed) {
    command
        ->add_option("--port", o.port,
                     "The amplifier's serial port: ttyUSB0 means /dev/ttyUSB0; a path beginning "
                     "with /, ./ or ../ is used as it stands")
        ->required()
        ->type_name("NAME");
    if (withSpeed)
        command->add_option("--speed", o.speed, "Line speed in baud")
            ->check(CLI::IsMember(std::vector<unsigned>(kLinkSpeeds.begin(), kLinkSpeeds.end())))
            ->capture_default_str()
            ->type_name("BAUD");
    command->add_flag("-v,--verbose", o.verbose,
                      "Also print the lines the program's communication monitor would show");
}

// Ctrl-C asks the transfer to stop. A download then waits for the block on
// its way, and a second Ctrl-C stops it at once; either way it ends as
// every end of a download does, with the amplifier's N flag set back. One
// more Ctrl-C than the transfer takes (a second for a firmware write that
// cannot stop, a third for a download) ends the program where it stands.
volatile std::sig_atomic_t interruptsSeen = 0;
// How many presses the running transfer will handle itself. It starts at 1 and WaitFrame raises
// it. The handler reads it asynchronously, hence the volatile sig_atomic_t type.
volatile std::sig_atomic_t interruptsTaken = 1;

// Runs in signal context, so it only touches the two counters and calls signal and raise, which
// are async-signal-safe. Printing and cancelling are left to WaitFrame.
extern "C" void OnInterrupt(int) {
    interruptsSeen = interruptsSeen + 1;
    if (interruptsSeen > interruptsTaken) {
        // The default action is restored before the raise, or this handler would simply run again.
        // SIGINT is blocked while the handler runs, so the new signal takes effect on return and
        // ends the process as an ordinary Ctrl-C would.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
}

void CatchInterrupt() {
    // The zeroed flags leave SA_RESTART off, so a system call interrupted by Ctrl-C may return
    // early with EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// A refusal (nothing was sent) on one line, under the name of what refused.
std::string RefusalText(const TransferEnd& end) {
    // Joins caption and message, then flattens line breaks: caption "Download" with message "No
    // answer.\nCheck the cable." gives "Download: No answer. Check the cable."
    std::string text = end.caption.empty() ? end.message : end.caption + ": " + end.message;
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// The progress line on a terminal, redrawn a few times a second, and with
// --verbose the monitor's lines above it.
class TerminalListener : public TransferListener {
public:
    // Descriptor 2 is stderr, where the progress line goes. When stderr is redirected, Progress
    // draws nothing and a log file gets no control sequences.
    explicit TerminalListener(bool verbose) : verbose(verbose), terminal(isatty(2) == 1) {}
    // Removes a progress line still on screen on early returns too, so the shell prompt starts on
    // an empty line.
    ~TerminalListener() override { ClearLine(); }

    void LogText(const std::string& text, const std::string& direction, bool timed) override {
        // Untimed lines are dropped even with --verbose.
        if (!verbose || !timed)
            return;
        ClearLine();
        std::fprintf(stderr, "%s:%s\n", direction.c_str(), text.c_str());
    }

    // A command line cannot ask: the transfer was told to go on, and the
    // warning is said whether or not --verbose is given.
    void Warning(const std::string&, const std::string& text, bool) override {
        // The namespace has to be named in the next call, because this member function hides the
        // free function Warning.
        ClearLine();
        ctl::Warning(text);
    }

    void Progress(const TransferProgress& p) override {
        if (!terminal)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Redraws are limited to one in 100 ms within a phase, but a new phase and the final count
        // are drawn at once. For example, block 10 of 1024 arriving 40 ms after the last drawing
        // is skipped, while 1024 of 1024 is shown however soon it comes.
        if (p.phase == lastPhase && now - lastDrawn < std::chrono::milliseconds(100) &&
            p.done != p.total)
            return;
        lastPhase = p.phase;
        lastDrawn = now;
        // The carriage return goes back to the start of the line and the escape sequence erases to
        // its end, so a shorter text leaves nothing of a longer one behind.
        std::fprintf(stderr, "\r%s\033[K", DescribeProgress(p).c_str());
        std::fflush(stderr);
        lineShown = true;
    }

    void ClearLine() {
        // Costs nothing when no line is shown, so anything that prints can call it first. Without
        // that call the new text would continue on the progress line.
        if (!lineShown)
            return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        lineShown = false;
    }

    void Say(const std::string& text) {
        ClearLine();
        std::fprintf(stderr, "varnelctl: %s\n", text.c_str());
    }

private:
    bool verbose;
    bool terminal;
    bool lineShown = false;
    TransferPhase lastPhase = TransferPhase::Idle;
    std::chrono::steady_clock::time_point lastDrawn;
};

// The port's frames, with a look at Ctrl-C between waits: each one the
// transfer takes asks it to stop.
class InterruptibleSource : public FrameSource {
public:
    InterruptibleSource(SerialPort& port, TerminalListener& terminal)
        : inner(port), terminal(terminal) {}
    // Keeps a pointer only, so the transfer must outlive the waits. Until this is called a Ctrl-C
    // is counted but not acted on.
    void Watch(PacedRun& t) { transfer = &t; }

    bool WaitFrame(uint8_t* frame, std::size_t capacity, std::size_t* count,
                   int timeoutMs) override {
        // The counter is copied once, so a signal arriving during this block cannot change the
        // value being handled; it is noticed at the next wait.
        const int seen = interruptsSeen;
        // Compares with the last count handled, so one press leads to one Cancel call. A press
        // made before the transfer became active stays pending, because asked is updated only
        // inside the branch.
        if (seen > asked && transfer && transfer->Active()) {
            asked = seen;
            const Result stopping = transfer->Cancel(NowMs());
            if (!stopping) {
                // The transfer refused to stop. interruptsTaken is left as it was, so the next
                // press exceeds it and ends the program.
                terminal.Say(stopping.Message() + " Press Ctrl-C again to abandon it anyway.");
            } else if (transfer->Active()) {
                // The transfer accepted but is still finishing, so one more press is allowed.
                // After the first press seen is 1 and the limit becomes 2: a second press comes
                // here again as another Cancel, where the old limit of 1 would have made the
                // handler end the program.
                interruptsTaken = seen + 1;
                terminal.Say("stopping once the block on its way is written (Ctrl-C again stops "
                             "at once)...");
            }
            // A transfer that has ended needs no more frames, so this returns at once instead of
            // sitting out the timeout.
            if (!transfer->Active())
                return false;
        }
        return inner.WaitFrame(frame, capacity, count, timeoutMs);
    }
    int64_t NowMs() override { return inner.NowMs(); }

private:
    SerialFrameSource inner;
    TerminalListener& terminal;
    PacedRun* transfer = nullptr;
    int asked = 0;
};

// The open link of one command.
struct Link {
    explicit Link(const LinkOptions& o) : options(o), terminal(o.verbose) {}

    bool Open() {
        // From here on a Ctrl-C is kept for the transfer, which sees it as
        // soon as it runs: one that came while it started still stops it
        // the way every stop does.
        CatchInterrupt();
        // A damaged or stray byte costs a frame, not the transfer's link.
        port.SetAmpFraming(true);
        // The handler is already installed by now, so a Ctrl-C while the port opens is counted
        // rather than ending the program.
        const Result opened = port.Open(options.port, options.speed);
        if (!opened) {
            Failure("cannot open the port " + options.port + ": " + opened.Message());
            return false;
        }
        return true;
    }

    // Runs a started transfer to its end.
    const TransferEnd& Run(PacedRun& transfer) {
        // Watch has to come before the loop, or the source would have no transfer to cancel. The
        // progress line is cleared afterwards so that the caller's result starts on a clean line.
        source.Watch(transfer);
        const TransferEnd& end = RunToEnd(transfer, source);
        terminal.ClearLine();
        return end;
    }

    // The refusal of a start, or the end of a run, as the exit status.
    int Report(const TransferEnd& end) {
        // Success prints the closing message on stdout, and failure goes to stderr with status 1,
        // so a script can keep the two apart.
        terminal.ClearLine();
        if (end.Ok()) {
            std::printf("%s\n", end.message.c_str());
            return kOk;
        }
        return Failure(end.message);
    }

    // A reference, not a copy: the options must outlive the Link. They do, since the stored action
    // owns them while it runs.
    const LinkOptions& options;
    // The port is declared before the sender and the source because both are built on it. Members
    // are destroyed in reverse order, so the port also goes last of the three.
    SerialPort port;
    SerialPortSender sender{port};
    TerminalListener terminal;
    InterruptibleSource source{port, terminal};
};

// The record a definition file describes, or the defaults with the installed
// pictures (as `varnelctl defaults` writes them).
std::unique_ptr<AmpSettingRecord> LoadRecord(const std::string& definition) {
    // Null means that the reason is already on stderr, so callers return kFailed without another
    // message. Pictures refused during conversion of the defaults do not cause a null.
    auto record = std::make_unique<AmpSettingRecord>();
    if (!definition.empty()) {
        if (!LoadInto(*record, definition))
            return nullptr;
    } else {
        ConvertPictures(*record);
    }
    return record;
}

// ---------------------------------------------------------------------------
// download and verify

struct ConfigOptions {
    LinkOptions link;
    std::string definition;
    bool verify = false;
    std::string backup; // download: back the amplifier up into this file first
};

// Serves both download and verify; verifyOnly picks which start call is made. The order is record,
// backup path, image, port, then transfer, so mistakes that can be found locally are reported
// before the amplifier is involved.
int RunConfig(const ConfigOptions& o, bool verifyOnly) {
    const std::unique_ptr<AmpSettingRecord> record = LoadRecord(o.definition);
    if (!record)
        return kFailed;
    auto image = std::make_unique<AmpDownData>(*record);
    std::error_code ec;
    // The error_code overload does not throw, and a path that does not exist yet gives false,
    // which is the normal case for a new backup file.
    if (!o.backup.empty() && std::filesystem::is_directory(o.backup, ec))
        return Usage("--backup " + o.backup +
                     " is a folder; name the file to write the backup into");
    Link link(o.link);
    // A configuration the amplifier cannot hold is refused before the port
    // is touched.
    image->BuildImage();
    // An image that does not fit skips opening the port and goes on to the start call, whose
    // refusal supplies the message.
    if (image->Fits() && !link.Open())
        return kFailed;
    TransferRunner runner(link.sender, link.terminal);
    const int64_t now = link.source.NowMs();
    // Used by StartDownload only; StartVerify takes just the image and the time.
    DownloadOptions options;
    options.verifyAfter = o.verify;
    options.dumpPath.clear(); // a command line leaves no files it was not asked for
    options.askBeforeSecondEeprom = false;
    options.backupFirst = !o.backup.empty();
    options.backupPath = o.backup;
    const Result started =
        verifyOnly ? runner.StartVerify(*image, now) : runner.StartDownload(*image, options, now);
    if (!started)
        return Failure(RefusalText(runner.Refusal()));
    const TransferEnd& end = link.Run(runner);
    // Printed before the outcome is looked at, so a user whose download then failed still learns
    // that the backup exists and where it is.
    if (!runner.BackupPath().empty()) {
        link.terminal.ClearLine();
        std::printf("Backed up %zu bytes (%s) into %s.\n", runner.Backup().Bytes().size(),
                    runner.Backup().Range().what.c_str(), runner.BackupPath().c_str());
    }
    // Repeated blocks do not make a download fail, but the count is added to the success line, as
    // it can point to a poor connection. With none, or after a failure, Report gives the plain
    // result.
    const uint32_t resends = runner.Download().Resends();
    if (end.Ok() && resends > 0) {
        std::printf("%s (%u blocks sent again)\n", end.message.c_str(), resends);
        return kOk;
    }
    return link.Report(end);
}

// ---------------------------------------------------------------------------
// readback

constexpr uint32_t kEepromBytes = ReadBack::kEepromBytes;

// A number in decimal, or in hexadecimal after "0x".
std::optional<uint32_t> ParseNumber(const std::string& text) {
    // "0x" alone is too short to count as hex, so it is read as decimal and fails on the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // Eight digits at most keep the sum far inside 64 bits. Eight hex digits reach exactly
    // 0xFFFFFFFF, while a decimal number can be no larger than 99999999.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        // Anything that is not a digit of the chosen base gives a negative value and ends the
        // parse, so signs, spaces and trailing text are refused. "0x100" runs 1, 16, 256.
        const int digit = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + uint64_t(digit);
    }
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// A byte count within the EEPROM, decimal or 0x hex.
CLI::Validator EepromLength() {
    // Checks the text without changing it, so the Run functions parse it again and may rely on a
    // value. The range includes 262144, unlike an address, because a length may cover the whole
    // EEPROM.
    return CLI::Validator(
        [](std::string& text) {
            const auto v = ParseNumber(text);
            return v && *v > 0 && *v <= kEepromBytes
                       ? std::string()
                       : "\"" + text + "\" is no length within the EEPROM (1 to 262144)";
        },
        "N");
}

struct ReadbackOptions {
    LinkOptions link;
    std::string start = "0";
    // Empty means up to the end of the EEPROM, counted from start.
    std::string length;
    std::string output;
};

int RunReadback(const ReadbackOptions& o) {
    // Both numbers are dereferenced without a test, because the option checks have already refused
    // text that does not parse. The address check also keeps start below kEepromBytes, so the
    // subtraction cannot wrap. A start of 0x20000 (131072) without a length leaves 262144 - 131072
    // = 131072 bytes.
    const uint32_t start = *ParseNumber(o.start);
    const uint32_t length = o.length.empty() ? kEepromBytes - start : *ParseNumber(o.length);
    // The two options were checked separately, so their combination is tested here. Start 262000
    // with length 200 is refused, since only 144 bytes remain.
    if (length == 0 || length > kEepromBytes - start)
        return Usage("--start " + o.start + " with --length " + std::to_string(length) +
                     " reaches past the EEPROM's 262144 bytes (0x000000 to 0x03FFFF)");
    Link link(o.link);
    if (!link.Open())
        return kFailed;
    ReadBack transfer(link.sender, link.terminal);
    if (!transfer.Start(start, length, link.source.NowMs()))
        return Failure(RefusalText(transfer.End()));
    const TransferEnd& end = link.Run(transfer);
    // An incomplete read returns here, before the output file is opened.
    if (!end.Ok())
        return link.Report(end);
    const std::vector<uint8_t> bytes = transfer.Bytes();
    SafeFileWriter writer(o.output);
    if (!writer.Open() ||
        !writer.Write(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ||
        !writer.Commit())
        return Failure("the bytes were read but not written to " + o.output + " (" +
                       writer.Error() + ")");
    std::printf("Read %u bytes from %s into %s.\n", length, EepromAddressText(start).c_str(),
                o.output.c_str());
    return kOk;
}

// ---------------------------------------------------------------------------
// backup and restore

struct BackupOptions {
    LinkOptions link;
    std::string length;
    std::string output;
};

int RunBackup(const BackupOptions& o) {
    // Zero stands for "no length given", which leaves the range to the amplifier's header. It
    // cannot clash with a user's value, because the option check refuses 0.
    const uint32_t length = o.length.empty() ? 0 : *ParseNumber(o.length);
    std::error_code ec;
    // Tested before the port is opened, so a mistyped path does not cost a whole read first.
    if (std::filesystem::is_directory(o.output, ec))
        return Usage("-o " + o.output + " is a folder; name the file to write the backup into");
    Link link(o.link);
    if (!link.Open())
        return kFailed;
    EepromBackup transfer(link.sender, link.terminal);
    if (!transfer.Start(length, link.source.NowMs()))
        return Failure(RefusalText(transfer.End()));
    const TransferEnd& end = link.Run(transfer);
    if (!end.Ok())
        return link.Report(end);
    const std::vector<uint8_t>& bytes = transfer.Bytes();
    if (const Result written = WriteBackupFile(o.output, bytes); !written)
        return Failure("the EEPROM was read but the backup not written. " + written.Message());
    std::printf("Backed up %zu bytes (%s) into %s.\n", bytes.size(), transfer.Range().what.c_str(),
                o.output.c_str());
    // The note is taken as a copy, so the transfer's own text stays as it is. A note "Text."
    // becomes "Text (--length 262144)."
    if (std::string note = transfer.Range().note; !note.empty()) {
        note.pop_back(); // its full stop, to say how on the command line
        Warning(note + " (--length 262144).");
    }
    return kOk;
}

struct RestoreOptions {
    LinkOptions link;
    std::string file;
    // Restoring verifies unless --no-verify is given, whereas a download verifies only on request.
    bool verify = true;
    bool force = false;
};

int RunRestore(const RestoreOptions& o) {
    // The file is checked whole before the port is opened: nothing of a file
    // that is no backup reaches the EEPROM.
    ResultOf<std::vector<uint8_t>> image = ReadRestoreImage(o.file);
    if (!image)
        return Failure(image.Message() + " Nothing was sent.");
    // An empty problem text means that the header is acceptable. Otherwise the restore stops here,
    // or with --force goes on after a warning.
    if (const Said problem = RestoreHeaderProblem(*image); !problem.english.empty()) {
        if (!o.force)
            return Failure("cannot restore " + o.file + ": " +
                           RestoreHeaderRefusal(problem).english);
        Warning(o.file + ": " + problem.english + "; restoring it as --force asks.");
    }
    Link link(o.link);
    if (!link.Open())
        return kFailed;
    ConfigDownload transfer(link.sender, link.terminal);
    DownloadOptions options;
    options.verifyAfter = o.verify;
    options.dumpPath.clear();
    // The choice is also passed on, because the transfer makes header checks of its own once the
    // link is open.
    options.forceRestore = o.force;
    // The bytes are moved into the transfer, so image must not be read after this line.
    if (!transfer.StartRestore(std::move(*image), options, link.source.NowMs()))
        return Failure(RefusalText(transfer.End()));
    const TransferEnd& end = link.Run(transfer);
    if (!end.Ok())
        return link.Report(end);
    // "Restored 1024 blocks (131072 bytes) in 12.4 s, 0 blocks sent again."
    std::string summary = end.message;
    // The full stop is removed so that the resend count can follow in the same sentence; the
    // format string puts one back at the end.
    if (!summary.empty() && summary.back() == '.')
        summary.pop_back();
    std::printf("%s, %u blocks sent again.\n", summary.c_str(), transfer.Resends());
    return kOk;
}

// ---------------------------------------------------------------------------
// erase and firmware

int RunErase(const LinkOptions& o) {
    // There is no question before erasing: giving the command is the consent. A refused start is
    // reported on one line, and a run that began reports its end.
    Link link(o);
    if (!link.Open())
        return kFailed;
    FirmwareUpdate transfer(link.sender, link.terminal);
    if (!transfer.StartErase(link.source.NowMs()))
        return Failure(RefusalText(transfer.End()));
    return link.Report(link.Run(transfer));
}

struct FirmwareOptions {
    LinkOptions link;
    std::string file;
};

int RunFirmware(const FirmwareOptions& o) {
    // The whole file is checked before the port is even opened: nothing of
    // a bad file may reach the flash the FPGA boots from.
    ResultOf<FirmwareImage> image = ReadMcsFile(o.file);
    if (!image)
        return Failure(image.Message());
    Link link(o.link);
    if (!link.Open())
        return kFailed;
    FirmwareUpdate transfer(link.sender, link.terminal);
    // Takes over the parsed image; the file name goes along separately.
    if (!transfer.StartUpdate(std::move(*image), o.file, link.source.NowMs()))
        return Failure(RefusalText(transfer.End()));
    return link.Report(link.Run(transfer));
}

} // namespace

void AddDownloadCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "download", "Download the configuration of the definition FILE (or of the defaults) into "
                    "the amplifier's EEPROM, block by block, each acknowledged.");
    // The options are shared because the parser fills them now and the action reads them later,
    // after this function has returned. The other Add functions here do the same.
    auto o = std::make_shared<ConfigOptions>();
    AddLinkOptions(command, o->link, true);
    command->add_option("-d,--definition", o->definition, "The definition file to download")
        ->type_name("FILE");
    command->add_flag("--verify", o->verify,
                      "Read the configuration back afterwards and compare it byte for byte");
    command
        ->add_option("--backup", o->backup,
                     "First back up the amplifier's EEPROM into FILE (the fitted range its header "
                     "names, as the backup command does); nothing is written to the amplifier "
                     "unless the backup is read and its file written")
        ->type_name("FILE");
    command->callback([&action, o] { action = [o] { return RunConfig(*o, false); }; });
}

void AddVerifyCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "verify", "Read the amplifier's EEPROM back and compare it with the configuration of the "
                  "definition FILE (or of the defaults).");
    // The same options type as for download, but --verify and --backup are not offered, so those
    // fields keep their defaults and RunConfig's backup steps are skipped.
    auto o = std::make_shared<ConfigOptions>();
    AddLinkOptions(command, o->link, true);
    command->add_option("-d,--definition", o->definition, "The definition file to compare with")
        ->type_name("FILE");
    command->callback([&action, o] { action = [o] { return RunConfig(*o, true); }; });
}

void AddReadbackCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "readback", "Read a range of the amplifier's 256 KiB EEPROM into FILE, as raw bytes.");
    auto o = std::make_shared<ReadbackOptions>();
    AddLinkOptions(command, o->link, true);
    // Strictly below kEepromBytes: 262143 is the last address, and RunReadback's subtraction
    // depends on this bound.
    const CLI::Validator address(
        [](std::string& text) {
            const auto v = ParseNumber(text);
            return v && *v < kEepromBytes
                       ? std::string()
                       : "\"" + text + "\" is no address of the EEPROM (0 to 0x3FFFF)";
        },
        "ADDR");
    const CLI::Validator length = EepromLength();
    command->add_option("--start", o->start, "First address, decimal or 0x hex")
        ->check(address)
        ->capture_default_str()
        ->type_name("ADDR");
    command
        ->add_option("--length", o->length,
                     "Bytes to read, decimal or 0x hex (default: to the end of the EEPROM)")
        ->check(length)
        ->type_name("N");
    command->add_option("-o,--output", o->output, "The file to write the bytes into")
        ->required()
        ->type_name("FILE");
    command->callback([&action, o] { action = [o] { return RunReadback(*o); }; });
}

void AddBackupCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "backup", "Back up the amplifier's EEPROM into FILE as raw bytes: the fitted range its "
                  "header names (128 KiB for one EEPROM, 256 KiB for two), or --length bytes.");
    auto o = std::make_shared<BackupOptions>();
    AddLinkOptions(command, o->link, true);
    command->add_option("-o,--output", o->output, "The file to write the backup into")
        ->required()
        ->type_name("FILE");
    const CLI::Validator length = EepromLength();
    command
        ->add_option("--length", o->length,
                     "Bytes to back up from address 0, decimal or 0x hex (default: as the "
                     "amplifier's header says)")
        ->check(length)
        ->type_name("N");
    command->callback([&action, o] { action = [o] { return RunBackup(*o); }; });
}

void AddRestoreCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "restore", "Write a backup FILE back into the amplifier's EEPROM from address 0, block "
                   "by block, each acknowledged, as a download does, and verify it. The file's "
                   "header is checked first, then the amplifier's: a backup longer than the "
                   "EEPROMs the amplifier has is refused.");
    auto o = std::make_shared<RestoreOptions>();
    AddLinkOptions(command, o->link, true);
    command->add_option("file", o->file, "The backup file (raw bytes, whole 128-byte blocks)")
        ->required()
        ->type_name("FILE");
    // The exclamation mark makes --no-verify a negated flag that stores false in the same
    // variable.
    command->add_flag("--verify,!--no-verify", o->verify,
                      "Read the EEPROM back afterwards and compare it byte for byte (the "
                      "default; --no-verify skips it)");
    command->add_flag("--force", o->force,
                      "Restore a file whose header is not a configuration's (its fitted-EEPROM "
                      "byte or end address); a backup longer than the amplifier's EEPROMs is "
                      "refused all the same");
    command->callback([&action, o] { action = [o] { return RunRestore(*o); }; });
}

void AddEraseCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "erase", "Erase the FPGA configuration flash (512 KiB). The FPGA has nothing to boot "
                 "from until firmware is written again.");
    // Erasing needs nothing beyond the link, so the link options are the whole shared state.
    auto o = std::make_shared<LinkOptions>();
    AddLinkOptions(command, *o, true);
    command->callback([&action, o] { action = [o] { return RunErase(*o); }; });
}

void AddFirmwareCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "firmware", "Write the FPGA configuration file FILE.mcs (Intel HEX) into the flash: the "
                    "file is checked whole first, then the flash is erased and written.");
    auto o = std::make_shared<FirmwareOptions>();
    AddLinkOptions(command, o->link, true);
    // A positional argument, since its name has no dashes. The ending in the help is only a hint:
    // the content is judged later by ReadMcsFile.
    command->add_option("file", o->file, "The .mcs file")->required()->type_name("FILE.mcs");
    command->callback([&action, o] { action = [o] { return RunFirmware(*o); }; });
}

} // namespace varnel::ctl
