/*
 * Loads the EEPROM image a simulator starts from and saves its EEPROM and flash images at the end.
 * An empty path switches that one file off, without an error. CheckOutputs goes through the
 * opening step of a save without writing any image data, so an unusable target can be reported
 * before there is anything to lose.
 */
#include "sim_memory_files.h"

#include "common/file_io.h"
#include "common/safe_file_writer.h"

namespace varnel {

namespace {

// Borrows its path and bytes, so it must not outlive the members and arguments it is built from;
// bytes is null when only the path is checked.
struct Output {
    const char* what;
    const std::string& path;
    const std::vector<uint8_t>* bytes;
};

Result Refused(const Output& o, const std::string& reason) {
    return Result::Failure(std::string("Cannot write the ") + o.what + " to " + o.path + ". " +
                           reason);
}

} // namespace

SimMemoryFiles::SimMemoryFiles(std::string in, std::string eepromOutPath, std::string flashOutPath)
    : eepromIn(std::move(in)), eepromOut(std::move(eepromOutPath)),
      flashOut(std::move(flashOutPath)) {}

Result SimMemoryFiles::CheckOutputs() const {
    for (const Output& o :
         {Output{"EEPROM", eepromOut, nullptr}, Output{"flash", flashOut, nullptr}}) {
        if (o.path.empty())
            continue;
        // Opening the writer creates its temporary file in the target's
        // folder, the very step the final write needs; dropping it removes it.
        SafeFileWriter probe(o.path);
        if (!probe.Open())
            return Refused(o, probe.Error());
    }
    return Result::Success();
}

ResultOf<std::vector<uint8_t>> SimMemoryFiles::ReadEepromIn(std::size_t maxBytes) const {
    // No input file is a success with zero bytes, so callers must tell it from a full image by
    // size.
    if (eepromIn.empty())
        return std::vector<uint8_t>();
    return ReadWholeFile(eepromIn, maxBytes);
}

Result SimMemoryFiles::Write(const std::vector<uint8_t>& eeprom,
                             const std::vector<uint8_t>& flash) const {
    std::string failures;
    for (const Output& o :
         {Output{"EEPROM", eepromOut, &eeprom}, Output{"flash", flashOut, &flash}}) {
        if (o.path.empty())
            continue;
        SafeFileWriter writer(o.path);
        if (!writer.Open() ||
            !writer.Write(reinterpret_cast<const char*>(o.bytes->data()), o.bytes->size()) ||
            !writer.Commit()) {
            // One failure does not stop the other image from being saved.
            const std::string message = Refused(o, writer.Error()).Message();
            // Two failures are joined by a space into one message.
            failures += failures.empty() ? message : " " + message;
        }
    }
    return failures.empty() ? Result::Success() : Result::Failure(failures);
}

} // namespace varnel
