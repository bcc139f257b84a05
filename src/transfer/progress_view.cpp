/*
 * Builds the texts and gauge values for a transfer's window from the figures passed in, keeping no
 * state between calls. ViewOf starts with placeholders and fills in only what the figures support,
 * using DurationText for times. The remaining functions word the notes and questions around a
 * firmware write, a restore and a backup; they only return text, so asking and acting on the
 * answer is up to the caller.
 */
#include "transfer/progress_view.h"

#include "transfer/mcs_file.h"

namespace varnel {

std::string DurationText(int64_t ms) {
    // Adding 999 rounds up: 1 ms shows as 1 s and 1001 ms as 2 s, so a wait shows 0 s only when
    // nothing is left. Negative times count as 0.
    const int64_t s = ms <= 0 ? 0 : (ms + 999) / 1000;
    if (s < 60)
        return FormatText(Tr("%lld s"), static_cast<long long>(s));
    return FormatText(Tr("%lld min %02lld s"), static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
}

ProgressView ViewOf(const TransferProgress& p, int64_t elapsedInPhaseMs) {
    ProgressView v;
    v.phase = Tr(PhaseName(p.phase));
    v.rate = "-";
    v.timeLeft = "-";
    // Handled before the total is looked at, because the erase has no count: the elapsed time is
    // the only thing that moves.
    if (p.phase == TransferPhase::Erasing) {
        v.phase = FormatText(Tr("Erasing the flash (%s)"), DurationText(elapsedInPhaseMs).c_str());
        v.pulse = true;
        return v;
    }
    // Without a total the placeholders stay, and the division for the percentage below is never by
    // 0.
    if (p.total == 0)
        return v;
    const std::string of = Tr("%llu of %llu");
    v.blocks = FormatText(of, static_cast<unsigned long long>(p.done),
                          static_cast<unsigned long long>(p.total));
    v.bytes = FormatText(of, static_cast<unsigned long long>(p.bytesDone),
                         static_cast<unsigned long long>(p.bytesTotal));
    // Cut down, not rounded, so 100 appears only when all blocks are done: 963 of 964 gives 99.
    // Widening first keeps the product from overflowing.
    v.percent = static_cast<int>(uint64_t(p.done) * 100 / p.total);
    if (p.phase == TransferPhase::Writing)
        v.phase += " " + v.blocks;
    // The time left is asked for only once there is a rate; a negative answer leaves the "-" in
    // place.
    if (const double rate = BytesPerSecond(p); rate > 0) {
        v.rate = FormatText("%.1f KiB/s", rate / 1024.0);
        if (const int64_t left = TimeLeftMs(p); left >= 0)
            v.timeLeft = DurationText(left);
    }
    return v;
}

std::string FirmwareCancelNote(bool eraseOnly, bool canCancel) {
    // Tested first, so `eraseOnly` matters only after Cancel is gone.
    if (canCancel)
        return Tr("The file is checked; Cancel is possible until the erase begins.");
    if (eraseOnly)
        return Tr("Cancel is not offered: the erase has begun, and the amplifier finishes it "
                  "whatever the program does.");
    return Tr("Cancel is not offered: once the erase has begun, the flash must be written to the "
              "end, or the FPGA has nothing to boot from.");
}

std::string FirmwareWriteQuestion(const std::string& path, const FirmwareImage& image) {
    // Counted from address 0 to the highest byte set, gaps included, and rounded up: an end
    // address of 129 gives 256 / 128 = 2 blocks.
    const uint32_t blocks = (image.endAddress + 127) / 128;
    const uint32_t eraseBytes = uint32_t(kFirmwareSectorCount) * kFlashSectorBytes;
    return FormatText(
        Tr("Write this file into the FPGA's configuration flash?\n\n%s\n%u bytes, addresses "
           "0x%06X to 0x%06X, in %u blocks of 128 bytes.\n\nThe flash is erased first (%u "
           "sectors, %u bytes). Once the erase has begun the update cannot be cancelled, and the "
           "FPGA has nothing to boot from until the write ends."),
        path.c_str(), static_cast<unsigned>(image.dataBytes), 0u,
        image.endAddress == 0 ? 0u : static_cast<unsigned>(image.endAddress - 1),
        static_cast<unsigned>(blocks), static_cast<unsigned>(kFirmwareSectorCount),
        static_cast<unsigned>(eraseBytes));
}

std::string RestoreQuestion(const std::string& path, std::size_t bytes) {
    // The block count drops any remainder, so it is exact only for a multiple of 128 bytes.
    return FormatText(Tr("Write this image back into the amplifier's EEPROM?\n\n%s\n%zu bytes, "
                         "%zu blocks of 128 bytes.\n\nThe amplifier's configuration is "
                         "overwritten with it."),
                      path.c_str(), bytes, bytes / 128);
}

std::string RestoreOddHeaderQuestion(const std::string& path, const std::string& problem) {
    // The text adds the full stop after `problem`, so the phrase must come without one.
    return FormatText(Tr("This file does not look like a configuration backup:\n\n%s\n%s.\n\n"
                         "Restore it only if you are sure it holds the amplifier's whole EEPROM "
                         "from address 0. Nothing has been sent yet."),
                      path.c_str(), problem.c_str());
}

std::string BackupKeptText(const std::string& path) {
    return FormatText(Tr("The configuration as it was before this download is kept in\n%s"),
                      path.c_str());
}

} // namespace varnel
