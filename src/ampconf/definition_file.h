// The definition file: the whole amp setting record, pictures included, as text.
//
// A file is a run of blocks, each with a 22-character header (":", length,
// number, name) and a body that is either records (each with a 14-character
// header "*llll-nn-name-") or one long run of pixel text. Numbers decide what a
// block or record is; names are there for people reading the file. One layout
// table in definition_file.cpp says where every field goes, and both the
// writer and the reader follow it.
#pragma once

#include "ampconf/amp_setting_record.h"
#include "common/result.h"
#include "common/safe_file_writer.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

constexpr const char* kDefinitionFileName = "varnelamp.cnf";
constexpr std::size_t kConfBufferSize = 500000;
constexpr std::size_t kBlockHeaderLength = 22;
constexpr std::size_t kRecordHeaderLength = 14;
constexpr std::size_t kMaxStringRecord = 511;
// Generous against the 1.5 MB a full file takes, but keeps a wrongly chosen
// file (a video, a disk image) from being read into memory whole.
constexpr std::size_t kMaxDefinitionFileSize = 64u << 20;

// Formats one block at a time into a reused buffer; the lengths in the block
// and record headers are filled in when the block or record ends.
class ConfBlockManager {
public:
    ConfBlockManager();

    void BeginBlock(const char* name, int number);
    void BeginRecord(const char* name, int number);
    void AppendText(const char* text, std::size_t count);
    void EndRecord();
    // Writes the block length into its header and returns it.
    std::size_t EndBlock();

    const char* Data() const { return buffer_.data(); }
    // Set when a block did not fit the buffer; its text is then incomplete.
    bool Overflowed() const { return overflowed_; }

private:
    std::vector<char> buffer_;
    std::size_t blockLength_ = 0;
    std::size_t recordStart_ = 0;
    std::size_t recordLength_ = 0;
    bool inRecord_ = false;
    bool overflowed_ = false;
};

// What a successful load found.
struct DefinitionLoad {
    int blocksLoaded = 0;
    bool truncated = false; // the file ended inside a block or a block header
    // Values changed on the way in because the amplifier could not take them
    // as the file holds them; each a sentence, also part of `message`.
    std::vector<std::string> notes;
    std::string message; // what was loaded, in a sentence the caller can show
};

// Every setting the file carries, named by its block, record and place, with
// its value as the file writes it. Walked by whatever must cover every saved
// field (the round-trip tests), so a field added to the layout is covered
// without more work.
struct SavedSetting {
    std::string name; // "HARDBLK/base #7", "STARTUP/sufn"
    std::function<std::string(const AmpSettings&)> value;
};
const std::vector<SavedSetting>& SavedSettings();

// The file text for a record, exactly as SaveDefinition writes it.
std::string FormatDefinition(const AmpSettingRecord& record);

// Replaces the file at path only once the new text is complete on disk; on
// any failure the previous file is left as it was and the result says why.
Result SaveDefinition(const AmpSettingRecord& record, const std::string& path = kDefinitionFileName,
                      const SafeFileWriter::BeforeReplace& beforeReplace = {});

// Overwrites the fields and pictures the file holds; the rest keep their
// values. A file that cannot be read or holds no block changes nothing.
ResultOf<DefinitionLoad> LoadDefinition(AmpSettingRecord& record,
                                        const std::string& path = kDefinitionFileName);
ResultOf<DefinitionLoad> LoadDefinitionFromBytes(AmpSettingRecord& record, std::string_view text);

} // namespace varnel
