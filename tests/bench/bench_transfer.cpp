// The configuration download, the EEPROM backup and its restore, and the
// firmware update against the `varnel-sim` program at 115200 baud with the
// device's write times, each run two ways:
// event-driven as the menu commands run it (the port's frame notifier wakes
// a loop that drains the queue and hands frames in, with a 25 ms tick for
// time-outs, as CallAfter does on the GUI thread), and blocking as varnelctl
// runs it (RunToEnd). Prints the elapsed time against the line's limit:
//   download: blocks x (137 x 10 / 115200 s + 3 ms)
//   backup:   2048 x 134 x 10 / 115200 s (the answers; the requests go out
//             on the other wire meanwhile)
//   verify:   blocks x 134 x 10 / 115200 s, as a backup
//   restore:  2048 x (137 x 10 / 115200 s + 3 ms), as a download
//   firmware: 8 x 150 ms + 4096 x (137 x 10 / 115200 s + 1 ms)
// and their ratio (limit / elapsed; 1.0 is the line's own speed). The reads
// (backup, verify) run with the simulator's meter frames off: at 20 a second
// they take 3% of the line from the answers, which the limit does not count.
// Judges nothing.
//
// bench_transfer [download|verify|backup|restore|firmware] (all when not given)
#include "ampconf/amp_down_data.h"
#include "ampconf/picture_convert.h"
#include "common/byte_order.h"
#include "link/frame_codec.h"
#include "link/serial_port.h"
#include "sim_process.h"
#include "transfer/config_download.h"
#include "transfer/eeprom_backup.h"
#include "transfer/firmware_update.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>

using namespace varnel;
using namespace varnel::test;

namespace {

constexpr double kLineByteS = 10.0 / 115200;

struct Sim {
    SimProcess process;
    SerialPort port;

    bool Start(const std::vector<std::string>& args) {
        std::string error;
        if (!process.Start(args, &error)) {
            std::fprintf(stderr, "cannot start varnel-sim: %s\n", error.c_str());
            return false;
        }
        if (!port.Open(process.LinkPath(), 115200)) {
            std::fprintf(stderr, "cannot open %s: %s\n", process.LinkPath().c_str(),
                         port.GetLastError().c_str());
            return false;
        }
        return true;
    }
};

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The menu's way: frame arrival posts a wake-up; the loop drains every queued
// frame into the transfer and advances its time at least every 25 ms.
TransferEnd RunEventDriven(Transfer& transfer, SerialPort& port,
                           const std::function<bool(int64_t)>& start) {
    std::mutex lock;
    std::condition_variable wake;
    bool posted = false;
    port.SetFrameNotifier([&] {
        std::lock_guard<std::mutex> l(lock);
        if (!posted) {
            posted = true;
            wake.notify_one();
        }
    });
    if (!start(SteadyMs())) {
        port.SetFrameNotifier({});
        return transfer.End();
    }
    uint8_t frame[kFrameCapacity];
    std::size_t count = 0;
    while (transfer.Active()) {
        {
            std::unique_lock<std::mutex> l(lock);
            wake.wait_for(l, std::chrono::milliseconds(25), [&] { return posted; });
            posted = false;
        }
        while (transfer.Active() && port.TakeFrame(frame, sizeof frame, &count))
            transfer.OnFrame(frame, count, SteadyMs());
        if (transfer.Active())
            transfer.Advance(SteadyMs());
    }
    port.SetFrameNotifier({});
    return transfer.End();
}

void Print(const char* what, const TransferEnd& end, double limitS) {
    if (!end.Ok()) {
        std::printf("  %-34s FAILED: %s\n", what, end.message.c_str());
        return;
    }
    const double s = double(end.elapsedMs) / 1000.0;
    std::printf("  %-34s %8.2f s, limit %8.2f s, ratio %.3f\n", what, s, limitS, limitS / s);
}

// Runs one kind of transfer both ways, each against a fresh simulator started
// with `simArgs`: the menu's event-driven way, then varnelctl's blocking one.
// `after` may say more about the end (resends, the bytes read).
template <typename T>
int BothWays(double limitS, const std::function<std::vector<std::string>(Sim&)>& simArgs,
             const std::function<bool(T&, int64_t)>& start,
             const std::function<void(const T&, const TransferEnd&)>& after = {}) {
    for (bool menu : {true, false}) {
        Sim sim;
        if (!sim.Start(simArgs(sim)))
            return 1;
        SerialPortSender sender(sim.port);
        TransferListener quiet;
        T transfer(sender, quiet);
        TransferEnd end;
        if (menu) {
            end = RunEventDriven(transfer, sim.port,
                                 [&](int64_t now) { return start(transfer, now); });
        } else {
            SerialFrameSource source(sim.port);
            if (!start(transfer, source.NowMs())) {
                std::fprintf(stderr, "%s\n", transfer.End().message.c_str());
                return 1;
            }
            end = RunToEnd(transfer, source);
        }
        Print(menu ? "menu path (event-driven)" : "varnelctl path (blocking)", end, limitS);
        if (after)
            after(transfer, end);
    }
    return 0;
}

void SayResends(const ConfigDownload& transfer, const TransferEnd&) {
    if (transfer.Resends() > 0)
        std::printf("  (%u blocks sent again)\n", transfer.Resends());
}

// The bench's configuration: pictures nearly to the end of the second EEPROM.
std::unique_ptr<AmpDownData> BenchImage(std::unique_ptr<AmpSettingRecord>& record) {
    record = std::make_unique<AmpSettingRecord>();
    ConvertAllPictures(*record);
    // The largest glyphs (and no icons, to leave room for them): pictures
    // nearly to the end of the second EEPROM.
    for (GlyphSize& g : record->glyphSizes)
        g = {kSmallGlyphMaxWidth, kSmallGlyphMaxHeight, kLargeGlyphMaxSide, kLargeGlyphMaxSide};
    for (IconSize& s : record->iconSizes)
        s = {};
    record->eeprom2Type = 2;
    auto image = std::make_unique<AmpDownData>(*record);
    image->BuildImage();
    if (!image->Fits()) {
        std::fprintf(stderr, "the bench image does not fit\n");
        return nullptr;
    }
    return image;
}

int Download() {
    std::unique_ptr<AmpSettingRecord> record;
    const std::unique_ptr<AmpDownData> image = BenchImage(record);
    if (!image)
        return 1;
    const uint32_t blocks = (image->imageEnd + 127) / 128;
    const double limitS = blocks * (137 * kLineByteS + 0.003);
    std::printf("Download of %u blocks, varnel-sim --baud 115200 --eeprom-write-ms 3:\n", blocks);

    DownloadOptions options;
    options.verifyAfter = false;
    options.dumpPath.clear();
    return BothWays<ConfigDownload>(
        limitS,
        [](Sim&) {
            return std::vector<std::string>{"--baud", "115200", "--eeprom-write-ms", "3"};
        },
        [&](ConfigDownload& d, int64_t now) { return bool(d.Start(*image, options, now)); },
        SayResends);
}

// The image written into a seed file the simulator starts from.
std::string SeedFile(Sim& sim, const std::vector<uint8_t>& bytes) {
    const std::string seed = sim.process.PathFor("seed.bin");
    std::ofstream(seed, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return seed;
}

// The verify of a download: the amplifier already holds the configuration,
// which is read back and compared.
int Verify() {
    std::unique_ptr<AmpSettingRecord> record;
    const std::unique_ptr<AmpDownData> image = BenchImage(record);
    if (!image)
        return 1;
    const uint32_t blocks = (image->imageEnd + 127) / 128;
    const double limitS = blocks * 134 * kLineByteS;
    std::printf("Verify of %u blocks, varnel-sim --baud 115200 --meter-rate 0:\n", blocks);
    return BothWays<ConfigVerify>(
        limitS,
        [&](Sim& sim) {
            return std::vector<std::string>{"--baud",       "115200",
                                            "--meter-rate", "0",
                                            "--eeprom-in",  SeedFile(sim, image->imageBytes)};
        },
        [&](ConfigVerify& v, int64_t now) { return bool(v.Start(*image, now)); });
}

// Both EEPROMs of bytes no configuration would hold, under a header that
// says two are fitted and names pictures to near the end.
std::vector<uint8_t> WholeEeprom() {
    std::vector<uint8_t> bytes(kRestoreMaxBytes);
    std::mt19937 random(7);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    bytes[image_address::kEepromsFitted] = 0x0E;
    WriteBe32(bytes.data() + image_address::kEndAddress, 0x3F000);
    return bytes;
}

int Backup() {
    const std::vector<uint8_t> eeprom = WholeEeprom();
    const uint32_t blocks = kRestoreMaxBytes / 128;
    const double limitS = blocks * 134 * kLineByteS;
    std::printf("Backup of %u blocks (the header names two EEPROMs), varnel-sim --baud 115200 "
                "--meter-rate 0:\n",
                blocks);
    return BothWays<EepromBackup>(
        limitS,
        [&](Sim& sim) {
            return std::vector<std::string>{"--baud", "115200",      "--meter-rate",
                                            "0",      "--eeprom-in", SeedFile(sim, eeprom)};
        },
        [](EepromBackup& b, int64_t now) { return bool(b.Start(0, now)); },
        [&](const EepromBackup& b, const TransferEnd& end) {
            if (end.Ok() && b.Bytes() != eeprom)
                std::printf("  (the bytes read differ from the EEPROM's)\n");
        });
}

int Restore() {
    const std::vector<uint8_t> image = WholeEeprom();
    const uint32_t blocks = kRestoreMaxBytes / 128;
    const double limitS = blocks * (137 * kLineByteS + 0.003);
    std::printf("Restore of %u blocks, varnel-sim --baud 115200 --eeprom-write-ms 3:\n", blocks);
    DownloadOptions options;
    options.verifyAfter = false;
    options.dumpPath.clear();
    // The amplifier's header names both EEPROMs, as the restore checks.
    return BothWays<ConfigDownload>(
        limitS,
        [&](Sim& sim) {
            return std::vector<std::string>{"--baud", "115200",      "--eeprom-write-ms",
                                            "3",      "--eeprom-in", SeedFile(sim, image)};
        },
        [&](ConfigDownload& r, int64_t now) { return bool(r.StartRestore(image, options, now)); },
        SayResends);
}

int Firmware() {
    FirmwareImage image;
    image.bytes.resize(kFirmwareSectorCount * kFlashSectorBytes);
    std::mt19937 random(3);
    for (uint8_t& b : image.bytes)
        b = static_cast<uint8_t>(random());
    image.dataBytes = image.endAddress = static_cast<uint32_t>(image.bytes.size());
    const double limitS = 8 * 0.150 + 4096 * (137 * kLineByteS + 0.001);
    std::printf("Firmware, 512 KiB, varnel-sim --baud 115200 --program-ms 1 "
                "--erase-ms-per-sector 150:\n");
    return BothWays<FirmwareUpdate>(
        limitS,
        [](Sim&) {
            return std::vector<std::string>{
                "--baud", "115200", "--program-ms", "1", "--erase-ms-per-sector", "150"};
        },
        [&](FirmwareUpdate& f, int64_t now) { return bool(f.StartUpdate(image, "bench", now)); });
}

} // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average %.2f\n", load[0]);
    if (only.empty() || only == "download")
        if (int rc = Download(); rc != 0)
            return rc;
    if (only.empty() || only == "verify")
        if (int rc = Verify(); rc != 0)
            return rc;
    if (only.empty() || only == "backup")
        if (int rc = Backup(); rc != 0)
            return rc;
    if (only.empty() || only == "restore")
        if (int rc = Restore(); rc != 0)
            return rc;
    if (only.empty() || only == "firmware")
        if (int rc = Firmware(); rc != 0)
            return rc;
    return 0;
}
