#include "transfer/progress_view.h"

#include "transfer/mcs_file.h"

#include <cstdio>

namespace varnel {

std::string DurationText(int64_t ms) {
    const int64_t s = ms <= 0 ? 0 : (ms + 999) / 1000;
    char text[48];
    if (s < 60)
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(s));
    else
        std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    return text;
}

ProgressView ViewOf(const TransferProgress& p, int64_t elapsedInPhaseMs) {
    ProgressView v;
    v.phase = PhaseName(p.phase);
    v.rate = "-";
    v.timeLeft = "-";
    if (p.phase == TransferPhase::Erasing) {
        v.phase = "Erasing the flash (" + DurationText(elapsedInPhaseMs) + ")";
        v.pulse = true;
        return v;
    }
    if (p.total == 0)
        return v;
    v.blocks = std::to_string(p.done) + " of " + std::to_string(p.total);
    v.bytes = std::to_string(p.bytesDone) + " of " + std::to_string(p.bytesTotal);
    v.percent = static_cast<int>(uint64_t(p.done) * 100 / p.total);
    if (p.phase == TransferPhase::Writing)
        v.phase += " " + v.blocks;
    if (const double rate = BytesPerSecond(p); rate > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f KiB/s", rate / 1024.0);
        v.rate = text;
        if (const int64_t left = TimeLeftMs(p); left >= 0)
            v.timeLeft = DurationText(left);
    }
    return v;
}

std::string FirmwareCancelNote(bool eraseOnly, bool canCancel) {
    if (canCancel)
        return "The file is checked; Cancel is possible until the erase begins.";
    if (eraseOnly)
        return "Cancel is not offered: the erase has begun, and the amplifier finishes it "
               "whatever the program does.";
    return "Cancel is not offered: once the erase has begun, the flash must be written to the "
           "end, or the FPGA has nothing to boot from.";
}

std::string FirmwareWriteQuestion(const std::string& path, const FirmwareImage& image) {
    const uint32_t blocks = (image.endAddress + 127) / 128;
    const uint32_t eraseBytes = uint32_t(kFirmwareSectorCount) * kFlashSectorBytes;
    char range[64];
    std::snprintf(range, sizeof range, "0x%06X to 0x%06X", 0u,
                  image.endAddress == 0 ? 0u : image.endAddress - 1);
    return "Write this file into the FPGA's configuration flash?\n\n" + path + "\n" +
           std::to_string(image.dataBytes) + " bytes, addresses " + range + ", in " +
           std::to_string(blocks) + " blocks of 128 bytes.\n\nThe flash is erased first (" +
           std::to_string(kFirmwareSectorCount) + " sectors, " + std::to_string(eraseBytes) +
           " bytes). Once the erase has begun the update cannot be cancelled, and the FPGA has "
           "nothing to boot from until the write ends.";
}

std::string RestoreQuestion(const std::string& path, std::size_t bytes) {
    return "Write this image back into the amplifier's EEPROM?\n\n" + path + "\n" +
           std::to_string(bytes) + " bytes, " + std::to_string(bytes / 128) +
           " blocks of 128 bytes.\n\nThe amplifier's configuration is overwritten with it.";
}

std::string BackupFailedText(const std::string& what) {
    return what + "\nNothing was written to the amplifier: its configuration is unchanged.";
}

std::string BackupKeptText(const std::string& path) {
    return "The configuration as it was before this download is kept in\n" + path;
}

} // namespace varnel
