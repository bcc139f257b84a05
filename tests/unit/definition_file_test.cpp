/*
 * Checks the definition file, the text form of an AmpSettingRecord. The file is a row of numbered
 * blocks, each with its full length in a 22-character header. Setting blocks hold records with
 * headers of their own, and picture blocks hold six hex digits for each dot. FormatDefinition
 * makes the text, SaveDefinition puts it on disk by way of a temporary file, and both load
 * functions lay a file over an existing record, so whatever the file lacks stays as it was. Most
 * tests therefore load into a record that differs from the source and compare it with a copy taken
 * before.
 */
#include "ampconf/definition_file.h"

#include "record_fixtures.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace varnel;
using namespace varnel::test;

namespace {

// Gives each caller a record of its own, so a test can change one and compare it with another.
std::unique_ptr<AmpSettingRecord> Defaults() {
    return std::make_unique<AmpSettingRecord>();
}

// A record whose settings differ from the defaults. Source and target get different seeds, so that
// a picture the load left alone can be told from one it brought.
std::unique_ptr<AmpSettingRecord> Changed(int pictureSeed) {
    auto r = Defaults();
    ChangeEveryField(*r);
    FillEveryPicture(*r, pictureSeed);
    return r;
}

struct Block {
    int number;
    std::string name;
    // Where the block's colon stands, counted from the start of the text.
    std::size_t offset;
    // Counts the header as well as the body, so offset + length is where the next block begins.
    std::size_t length;
};

// Walks a well-formed file by its block lengths.
std::vector<Block> Blocks(const std::string& text) {
    std::vector<Block> out;
    std::size_t at = 0;
    // Stops at the first place that is not a block header or is too short for one; what follows is
    // not listed. Callers that need the whole text covered compare the lengths with its size.
    while (at + kBlockHeaderLength <= text.size() && text[at] == ':') {
        Block b;
        // Columns of ":000104-01-HARDBLK--": the colon at 0, six length digits from 1, two number
        // digits from 8 and nine name characters from 11. The line break brings the header to 22.
        b.length = std::stoul(text.substr(at + 1, 6));
        b.number = std::stoi(text.substr(at + 8, 2));
        b.name = text.substr(at + 11, 9);
        b.offset = at;
        out.push_back(b);
        at += b.length;
    }
    return out;
}

// The whole block with its header, or an empty string if the number is not in the file.
std::string BlockText(const std::string& text, int number) {
    for (const Block& b : Blocks(text))
        if (b.number == number)
            return text.substr(b.offset, b.length);
    return {};
}

// Gives npos when the block is absent, which the tests of older files use to prove that block 14
// is not there.
std::size_t BlockOffset(const std::string& text, int number) {
    for (const Block& b : Blocks(text))
        if (b.number == number)
            return b.offset;
    return std::string::npos;
}

// Builds a block by hand for files the writer would not make. The name is cut or filled to nine
// characters, and the length adds the 22 of the header: a body of 82 gives 000104.
std::string MakeBlock(int number, const std::string& name, const std::string& body) {
    char header[32];
    std::snprintf(header, sizeof header, ":%06zu-%02d-%-9.9s\r\n", body.size() + 22, number,
                  name.c_str());
    std::string h(header);
    // The format fills a short name with blanks, but the file uses dashes: "STARTUP" becomes
    // "STARTUP--". Columns 11 to 19 hold the name.
    for (std::size_t i = 11; i < 20; ++i)
        if (h[i] == ' ')
            h[i] = '-';
    return h + body;
}

// The length adds 16: 14 for the record header and 2 for the line break. "ZZZZ" therefore gives
// 0020. Names are given with four characters, as blanks are not turned into dashes here.
std::string MakeRecord(int number, const std::string& name, const std::string& data) {
    char header[32];
    std::snprintf(header, sizeof header, "*%04zu-%02d-%-4.4s-", data.size() + 16, number,
                  name.c_str());
    return header + data + "\r\n";
}

// The records alone, so that a test can put them under a header with another length.
std::string RecordBody(const std::string& block) {
    return block.substr(kBlockHeaderLength);
}

// What loading a saved `record` gives back: the values too wide for their
// columns as the file holds them, and the reserved icon slots, which are
// written but never read back, as `loaded` has them.
std::unique_ptr<AmpSettingRecord> AsLoaded(const AmpSettingRecord& record,
                                           const AmpSettingRecord& loaded) {
    auto expected = std::make_unique<AmpSettingRecord>(record);
    // The column holds two hex digits, so only the low eight bits survive: 300 comes back as 44.
    expected->operationItems[0].x &= 0xFF;
    expected->startupTime &= 0xFF;
    for (std::size_t i = kIconSlotDots * kIconsInUse; i < expected->iconPixels.size(); ++i)
        expected->iconPixels[i] = loaded.iconPixels[i];
    return expected;
}

} // namespace

class DefinitionFile : public ::testing::Test {
protected:
    // Must stay above `path`, which is made from it; members are initialised in the order of their
    // declaration.
    ScratchDir dir;
    std::string path = dir.File("varnelamp.cnf");
};

TEST_F(DefinitionFile, SaveThenLoadRestoresEverySavedFieldAndPicture) {
    struct Case {
        const char* what;
        bool sourceChanged;
    };
    const Case cases[] = {
        {"defaults loaded into a record with every field changed", false},
        {"every field changed, loaded into defaults", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directions are needed. A field that was never loaded shows only if the source and
        // target values differ, and a value that happens to equal the default shows only from the
        // other side.
        auto source = c.sourceChanged ? Changed(5) : Defaults();
        auto target = c.sourceChanged ? Defaults() : Changed(7);
        // What the target held before the load, needed for the parts that the file does not carry.
        const auto before = std::make_unique<AmpSettingRecord>(*target);

        const Result saved = SaveDefinition(*source, path);
        ASSERT_TRUE(saved.Ok()) << saved.Message();
        const auto loaded = LoadDefinition(*target, path);
        ASSERT_TRUE(loaded.Ok()) << loaded.Message();
        EXPECT_FALSE(loaded->truncated);

        // The file does not carry the unsaved fields nor the five reserved icon slots.
        auto expected = std::make_unique<AmpSettingRecord>(*source);
        expected->modified = before->modified;
        expected->remoteCodes = before->remoteCodes;
        for (std::size_t i = kIconSlotDots * kIconsInUse; i < expected->iconPixels.size(); ++i)
            expected->iconPixels[i] = before->iconPixels[i];

        // The differing fields are joined by name, so a failure says which ones they are and an
        // empty string means that there are none.
        EXPECT_EQ(Join(DifferingSavedFields(*target, *expected)), "");
        EXPECT_EQ(Join(DifferingUnsavedFields(*target, *expected)), "");
        EXPECT_EQ(Join(DifferingPictures(*target, *expected)), "");
        // Read directly as well, so that these fields are checked even if the comparison helpers
        // should miss them.
        EXPECT_EQ(target->headphoneGain, source->headphoneGain);
        EXPECT_EQ(target->jacketWidth, source->jacketWidth);
        EXPECT_EQ(target->remoteFunctions, source->remoteFunctions);
    }
}

// The round trip above sees a setting only if the changed record holds
// another value there: every setting the file carries, a new one included,
// must be changed by the fixture.
TEST_F(DefinitionFile, TheChangedRecordDiffersInEverySettingTheFileCarries) {
    const auto defaults = Defaults();
    const auto changed = Changed(5);
    std::vector<std::string> unchanged;
    // A setting listed here could be dropped by the writer or the reader, and the round trip would
    // still pass.
    for (const SavedSetting& setting : SavedSettings())
        if (setting.value(*defaults) == setting.value(*changed))
            unchanged.push_back(setting.name);
    EXPECT_EQ(Join(unchanged), "") << "ChangeEveryField leaves these as they were";
}

// The jacket size and key functions block of the defaults, written out by
// hand: 64 x 64, then the factory functions 1, 2, 4, 8, 0, 0, 32, 33, 34, 16, 0, 0.
const char kDefaultJacketAndKeysBlock[] = ":000082-14-JACK_REMO\r\n"
                                          "*0020-01-jack-4040\r\n"
                                          "*0040-02-rfun-010204080000202122100000\r\n";

// The first reference files were saved by the writer before it followed the
// layout table, and before the file carried the jacket size and the key
// functions; definition_nondefault_block14.cnf is the non-default one with
// that block added by hand. Today's writer must give the same bytes, and
// loading must give back every saved field and picture of the records they
// came from.
TEST_F(DefinitionFile, SavesAndLoadsTheReferenceFilesByteForByte) {
    auto nonDefault = Defaults();
    MakeReferenceRecord(*nonDefault);
    const auto defaults = Defaults();
    std::string defaultsFile = ReadReferenceFile("definition_defaults.cnf");
    ASSERT_FALSE(defaultsFile.empty());
    // Blocks stand in order of their numbers, so block 14 goes right before 41, the first picture
    // block.
    defaultsFile.insert(BlockOffset(defaultsFile, 41), kDefaultJacketAndKeysBlock);
    struct Case {
        const char* what;
        std::string reference;
        const AmpSettingRecord& record;
    };
    const Case cases[] = {
        {"definition_defaults.cnf with the defaults' block 14", defaultsFile, *defaults},
        {"definition_nondefault_block14.cnf",
         ReadReferenceFile("definition_nondefault_block14.cnf"), *nonDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.reference.empty());
        // The text is compared first and then the saved file, so a difference that arises only in
        // writing, such as a changed line break, shows as the second failure alone.
        EXPECT_EQ(FirstDifference(FormatDefinition(c.record), c.reference), "");
        ASSERT_TRUE(SaveDefinition(c.record, path).Ok());
        EXPECT_EQ(FirstDifference(dir.Read("varnelamp.cnf"), c.reference), "");

        auto loaded = Defaults();
        ChangeEveryField(*loaded); // so that fields the file left alone show
        const auto result = LoadDefinitionFromBytes(*loaded, c.reference);
        ASSERT_TRUE(result.Ok()) << result.Message();
        // The 16 blocks of the older files and block 14.
        EXPECT_EQ(result->blocksLoaded, 17);
        EXPECT_FALSE(result->truncated);
        // Built after the load, because the reserved icon slots are expected to be whatever the
        // loaded record has there.
        const auto expected = AsLoaded(c.record, *loaded);
        EXPECT_EQ(Join(DifferingSavedFields(*loaded, *expected)), "");
        EXPECT_EQ(Join(DifferingPictures(*loaded, *expected)), "");
        EXPECT_EQ(loaded->accentPoints[3].enabled, c.record.accentPoints[3].enabled);
    }
}

// Files saved before the jacket size and key functions were kept load as
// before: those three fields keep the values the record had.
TEST_F(DefinitionFile, OlderReferenceFilesLoadAndKeepJacketSizeAndKeyFunctions) {
    auto nonDefault = Defaults();
    MakeReferenceRecord(*nonDefault);
    const auto defaults = Defaults();
    struct Case {
        const char* file;
        const AmpSettingRecord& record;
    };
    const Case cases[] = {
        {"definition_defaults.cnf", *defaults},
        {"definition_nondefault.cnf", *nonDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string reference = ReadReferenceFile(c.file);
        ASSERT_FALSE(reference.empty());
        // Makes sure that the reference really lacks block 14; otherwise the test would prove
        // nothing about older files.
        ASSERT_EQ(BlockOffset(reference, 14), std::string::npos);

        auto loaded = Defaults();
        const auto result = LoadDefinitionFromBytes(*loaded, reference);
        ASSERT_TRUE(result.Ok()) << result.Message();
        EXPECT_EQ(result->blocksLoaded, 16);
        EXPECT_FALSE(result->truncated);
        auto expected = AsLoaded(c.record, *loaded);
        // The target started from the defaults, so 64 x 64 and the default key functions are the
        // values that must remain, whatever the record behind the file has.
        expected->jacketWidth = 64;
        expected->jacketHeight = 64;
        expected->remoteFunctions = defaults->remoteFunctions;
        EXPECT_EQ(Join(DifferingSavedFields(*loaded, *expected)), "");
        EXPECT_EQ(Join(DifferingPictures(*loaded, *expected)), "");
    }
}

// A reader that does not know block 14 (one that came before it) steps over
// it by its length and loads everything around it.
TEST_F(DefinitionFile, ReaderThatDoesNotKnowTheJacketAndKeysBlockSkipsIt) {
    std::string text = ReadReferenceFile("definition_nondefault_block14.cnf");
    const std::size_t at = BlockOffset(text, 14);
    // The replacement below needs a real position, as npos + 8 would wrap round to a small offset.
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 8, 2, "15"); // a number this reader has no layout for
    auto nonDefault = Defaults();
    MakeReferenceRecord(*nonDefault);

    auto loaded = Defaults();
    const auto result = LoadDefinitionFromBytes(*loaded, text);
    ASSERT_TRUE(result.Ok()) << result.Message();
    // One less than the 17 in the file: a skipped block is not counted, and skipping it is not an
    // early end either.
    EXPECT_EQ(result->blocksLoaded, 16);
    EXPECT_FALSE(result->truncated);
    // Everything but the skipped block: the settings before it, the pictures after it.
    auto expected = AsLoaded(*nonDefault, *loaded);
    expected->jacketWidth = 64;
    expected->jacketHeight = 64;
    expected->remoteFunctions = Defaults()->remoteFunctions;
    EXPECT_EQ(Join(DifferingSavedFields(*loaded, *expected)), "");
    EXPECT_EQ(Join(DifferingPictures(*loaded, *expected)), "");
}

TEST_F(DefinitionFile, WritesHeadersWithTheirLengthsAndBlocksInOrder) {
    const auto r = Defaults();
    const std::string text = FormatDefinition(*r);

    // 104 is the 22 of the block header and the 82 of its single record.
    EXPECT_EQ(text.substr(0, 22), ":000104-01-HARDBLK--\r\n");
    // Hardware record of the defaults, field by field.
    EXPECT_EQ(text.substr(22, 82), "*0082-01-base-"
                                   "1"
                                   "01"
                                   "05"
                                   "0A"
                                   "0"
                                   "00007EF4"
                                   "FFFE8AF4"
                                   "00002710"
                                   "FFFE8AF4"
                                   "0"
                                   "FFFFFFF6"
                                   "00000014"
                                   "101010100\r\n");

    struct Expected {
        int number;
        const char* name;
        // 0 means that the length is not checked in this table.
        std::size_t length;
    };
    // Picture lengths follow from the number of dots: block 42 has 1024 dots, so 24 + 6 * 1024 =
    // 6168.
    const std::size_t picture = 22 + 2; // header and the final line break
    const Expected expected[] = {
        {1, "HARDBLK--", 104},
        {2, "STARTUP--", 0},
        {3, "DISPLAY--", 0},
        {11, "VOLUME---", 0},
        {12, "METER----", 0},
        {13, "INDICATOR", 0},
        {14, "JACK_REMO", 82},
        {41, "DISP_SUP-", picture + 6 * 20480},
        {42, "DISP_CIRC", picture + 6 * 1024},
        {43, "DISP_OPER", picture + 6 * 20480},
        {44, "DISP_CHNG", picture + 6 * 20480},
        {51, "NUMBER_S-", picture + 6 * 11232},
        {52, "NUMBER_L-", picture + 6 * 53248},
        {53, "DISP_CIRC", picture + 6 * 10240},
        {54, "INDICATOR", picture + 6 * 30720},
        {81, "JACKET_1-", picture + 6 * 40960},
        {82, "JACKET_2-", picture + 6 * 40960},
    };
    const std::vector<Block> blocks = Blocks(text);
    // Stops before the loop, which uses one index for both lists.
    ASSERT_EQ(blocks.size(), std::size(expected));
    std::size_t total = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(expected[i].number));
        EXPECT_EQ(blocks[i].number, expected[i].number);
        EXPECT_EQ(blocks[i].name, expected[i].name);
        if (expected[i].length) {
            EXPECT_EQ(blocks[i].length, expected[i].length);
        }
        // Whatever the kind of block, its last two characters are a line break that its length
        // counts.
        EXPECT_EQ(text.substr(blocks[i].offset + blocks[i].length - 2, 2), "\r\n");
        total += blocks[i].length;
    }
    // The blocks fill the whole text, with nothing between them or after the last.
    EXPECT_EQ(total, text.size());
    // An unset dot is written as black.
    EXPECT_EQ(text.substr(BlockOffset(text, 41) + 22, 12), "000000000000");
}

TEST_F(DefinitionFile, RecordHeadersCountHeaderDataAndLineBreak) {
    auto r = Defaults();
    // As one hex digit, 11 is the letter "b", which makes the case of the digit visible in the
    // fourth point below.
    r->accentPoints[3].enabled = 11; // the accent flags are written in lower case
    const std::string startup = BlockText(FormatDefinition(*r), 2);
    const std::string body = RecordBody(startup);
    // 37 is the header's 14, the path's 21 characters and the line break's 2.
    EXPECT_EQ(body.substr(0, 14), "*0037-01-sufn-");
    EXPECT_EQ(body.substr(14, 23), "image\\amp\\startup.jpg\r\n");
    const std::size_t cdf = body.find("*0045-04-cdf--");
    ASSERT_NE(cdf, std::string::npos) << body;
    // After the first four digits each point takes five: one for the flag and two for each
    // position. "12E20" is flag 1, 0x2E = 46 and 0x20 = 32. The five points and the first four
    // digits make 29, and with 14 and 2 the record has 45.
    EXPECT_EQ(body.substr(cdf + 14, 31), "0808"
                                         "12E20"
                                         "14C20"
                                         "16A20"
                                         "b0020"
                                         "00020"
                                         "\r\n");
}

TEST_F(DefinitionFile, HardwareRecordLoadsWhateverItsName) {
    const auto source = Changed(1);
    std::string text = FormatDefinition(*source);
    // The replacement below works by position, so the default header must really be there. The new
    // one has the same 14 characters, which keeps both lengths right.
    ASSERT_EQ(text.substr(22, 14), "*0082-01-base-");
    text.replace(22, 14, "*0082-07-hard-");
    auto target = Defaults();
    ASSERT_TRUE(LoadDefinitionFromBytes(*target, text).Ok());
    EXPECT_EQ(target->volumeLowerLimit, source->volumeLowerLimit);
    EXPECT_EQ(target->headphoneGain, source->headphoneGain);
    EXPECT_EQ(target->showStatus, source->showStatus);
}

TEST_F(DefinitionFile, MeterBarWidthOutsideOneToThirtyTwoLoadsAsTwelve) {
    struct Case {
        const char* written;
        int32_t expected;
    };
    // The values are hex: "20" is 32, the widest allowed, and "21" is 33, the first one past it.
    const Case cases[] = {{"00", 12}, {"21", 12}, {"FF", 12}, {"20", 32}, {"01", 1}, {"05", 5}};
    const std::string text = FormatDefinition(*Defaults());
    const std::size_t meter = BlockOffset(text, 12);
    // The search starts at the meter block because other blocks have records named "size" too.
    const std::size_t size = text.find("*0028-03-size-", meter);
    ASSERT_NE(size, std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::string edited = text;
        // The record's 28 characters are 14 of header, 12 of data and 2 of line break. The bar
        // width is the last two digits of the data, so it starts 10 after the header.
        edited.replace(size + 14 + 10, 2, c.written);
        auto r = Defaults();
        // 7 is neither a value in the file nor the 12 of the rule, so a width that was left alone
        // would show.
        r->meterBarWidth = 7;
        ASSERT_TRUE(LoadDefinitionFromBytes(*r, edited).Ok());
        EXPECT_EQ(r->meterBarWidth, c.expected);
    }
}

// The amplifier keeps the volume-change time in five bits; a larger time from
// a file written elsewhere would reach it as its low bits (60 s as 28 s).
TEST_F(DefinitionFile, ChangeDisplayTimeAboveThirtyOneLoadsAsThirtyOneWithANote) {
    struct Case {
        const char* written;
        int32_t expected;
        bool noted;
    };
    // The values are hex: "1F" is 31 and passes without a note, "20" is 32 and is the first to be
    // lowered, and "3C" is 60.
    const Case cases[] = {
        {"00", 0, false}, {"1F", 31, false}, {"20", 31, true},
        {"3C", 31, true}, {"64", 31, true},  {"FF", 31, true},
    };
    const std::string text = FormatDefinition(*Defaults());
    // Looks for the number and name only, which follow the asterisk and the four length digits.
    // That is why the next line goes back by 5 to the start of the record.
    const std::size_t header = text.find("-04-volD-", BlockOffset(text, 3));
    ASSERT_NE(header, std::string::npos);
    const std::size_t time = header - 5 + kRecordHeaderLength + 1; // after the enable flag
    // The default time of 5 s proves that the offset hits the right digits before they are
    // replaced.
    ASSERT_EQ(text.substr(time, 2), "05");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::string edited = text;
        edited.replace(time, 2, c.written);
        auto r = Defaults();
        const auto result = LoadDefinitionFromBytes(*r, edited);
        ASSERT_TRUE(result.Ok()) << result.Message();
        EXPECT_EQ(r->changeDisplayTime, c.expected);
        // The fields after it are read at their places.
        EXPECT_EQ(r->changeBackground, 2);
        EXPECT_EQ(r->changeItems[9].x, 80);
        // The note gives the time in decimal, so "3C" in the file is named as 60.
        const std::string value = std::to_string(std::stoi(c.written, nullptr, 16));
        const std::string note = "Exp. Time " + value +
                                 " s in the file is more than the 31 s the amplifier keeps; "
                                 "it was set to 31 s.";
        // Compared as a whole list, so a time within the range must leave no note at all.
        EXPECT_EQ(result->notes,
                  c.noted ? std::vector<std::string>{note} : std::vector<std::string>{});
        EXPECT_EQ(result->message.find(note) != std::string::npos, c.noted) << result->message;
    }
}

TEST_F(DefinitionFile, PictureBlocksAreChosenByNumberNotName) {
    auto source = Defaults();
    // One plain colour for each picture: red for the accents and blue for the meter, so that a
    // mix-up shows at a single dot.
    for (Colour& c : source->accentPixels)
        c = Colour::Rgb(255, 0, 0);
    for (Colour& c : source->meterPixels)
        c = Colour::Rgb(0, 0, 255);
    const std::string text = FormatDefinition(*source);
    // Put block 53 before block 42: both are named DISP_CIRC.
    const std::string swapped = BlockText(text, 53) + BlockText(text, 42);

    auto target = Defaults();
    // If the name decided, both blocks would go to the same picture. The load also shows that
    // blocks may come in another order, and that a file may start with a picture block.
    ASSERT_TRUE(LoadDefinitionFromBytes(*target, swapped).Ok());
    EXPECT_EQ(target->accentPixels[0], Colour::Rgb(255, 0, 0));
    EXPECT_EQ(target->accentPixels[kAccentSlotDots - 1], Colour::Rgb(255, 0, 0));
    EXPECT_EQ(target->meterPixels[0], Colour::Rgb(0, 0, 255));
    EXPECT_EQ(target->meterPixels[kMeterDots - 1], Colour::Rgb(0, 0, 255));
}

TEST_F(DefinitionFile, FileWithoutPictureBlocksKeepsThePictures) {
    const auto source = Changed(2);
    const std::string text = FormatDefinition(*source);
    // Block 41 is the first picture block, so the cut leaves the settings complete.
    const std::string settingsOnly = text.substr(0, BlockOffset(text, 41));
    auto target = Defaults();
    FillEveryPicture(*target, 9);
    const auto before = std::make_unique<AmpSettingRecord>(*target);

    const auto result = LoadDefinitionFromBytes(*target, settingsOnly);
    ASSERT_TRUE(result.Ok()) << result.Message();
    // The text ends exactly between two blocks, so the missing ones count as absent and not as cut
    // off.
    EXPECT_FALSE(result->truncated);
    EXPECT_EQ(Join(DifferingSavedFields(*target, *source)), "");
    EXPECT_EQ(Join(DifferingPictures(*target, *before)), "");
}

TEST_F(DefinitionFile, TruncatedFileLoadsWhatIsCompleteAndKeepsTheRest) {
    const auto source = Changed(4);
    const std::string text = FormatDefinition(*source);
    const std::vector<Block> blocks = Blocks(text);
    const std::size_t largeGlyphs = BlockOffset(text, 52);
    // Where the data of the first record starts: after 22 characters of block header and 14 of
    // record header.
    const std::size_t hardwareData = 22 + 14;

    struct Case {
        const char* what;
        // How many characters of the file are kept.
        std::size_t cut;
        // Gets the record after the load and a copy from before it, to tell loaded values from
        // kept ones.
        std::function<void(const AmpSettingRecord& loaded, const AmpSettingRecord& before)> check;
    };
    // A value counts only when it is complete. The first cut leaves 1000 whole dots and half of
    // the next, so dot 999 is loaded and dot 1000 is kept. The second comes after 8 digits of
    // small fields, 8 of the upper limit and 3 of the lower limit, so the lower limit is kept. The
    // third leaves 10 of the 22 header characters, which is not enough to begin the block.
    const Case cases[] = {
        {"inside the large glyph pixels", largeGlyphs + 22 + 6 * 1000 + 3,
         [&](const AmpSettingRecord& r, const AmpSettingRecord& before) {
             EXPECT_EQ(Join(DifferingSavedFields(r, *source)), "");
             EXPECT_EQ(r.smallGlyphPixels[5], source->smallGlyphPixels[5]);
             EXPECT_EQ(r.largeGlyphPixels[999], source->largeGlyphPixels[999]);
             EXPECT_EQ(r.largeGlyphPixels[1000], before.largeGlyphPixels[1000]);
             EXPECT_EQ(r.meterPixels[0], before.meterPixels[0]);
         }},
        {"inside the hardware record, in the lower volume limit", hardwareData + 8 + 8 + 3,
         [&](const AmpSettingRecord& r, const AmpSettingRecord& before) {
             EXPECT_EQ(r.volumeUpperLimit, source->volumeUpperLimit);
             EXPECT_EQ(r.volumeLowerLimit, before.volumeLowerLimit);
             EXPECT_EQ(r.showStatus, before.showStatus);
             EXPECT_EQ(r.startupImageFile, before.startupImageFile);
         }},
        {"inside the header of the second block", blocks[1].offset + 10,
         [&](const AmpSettingRecord& r, const AmpSettingRecord& before) {
             EXPECT_EQ(r.showStatus, source->showStatus);
             EXPECT_EQ(r.startupImageFile, before.startupImageFile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = Defaults();
        FillEveryPicture(*target, 11);
        const auto before = std::make_unique<AmpSettingRecord>(*target);
        const auto result = LoadDefinitionFromBytes(*target, text.substr(0, c.cut));
        // An early end is no failure: the load succeeds, and the flag and the message tell of it.
        ASSERT_TRUE(result.Ok()) << result.Message();
        EXPECT_TRUE(result->truncated);
        EXPECT_NE(result->message.find("ends early"), std::string::npos) << result->message;
        c.check(*target, *before);
    }
}

TEST_F(DefinitionFile, UnknownBlocksAndRecordsAreSkipped) {
    const auto source = Changed(6);
    const std::string text = FormatDefinition(*source);
    // The unknown record stands before the known ones and its data is not hex, so the reader has
    // to step over it by its length to reach the path behind it.
    const std::string startup =
        MakeBlock(2, "STARTUP", MakeRecord(9, "xtra", "ZZZZ") + RecordBody(BlockText(text, 2)));
    // The body of block 99 has a colon inside. A reader that looked for the next colon, and did
    // not use the length, would take it for a header.
    const std::string file =
        BlockText(text, 1) + MakeBlock(99, "FUTURE", "0123:456789") + startup + BlockText(text, 12);
    auto target = Defaults();
    const auto result = LoadDefinitionFromBytes(*target, file);
    ASSERT_TRUE(result.Ok()) << result.Message();
    // Blocks 1, 2 and 12 count; 99 does not.
    EXPECT_EQ(result->blocksLoaded, 3);
    EXPECT_EQ(target->headphoneGain, source->headphoneGain);
    EXPECT_EQ(target->startupImageFile, source->startupImageFile);
    EXPECT_EQ(target->accentPoints[2].left, source->accentPoints[2].left);
    EXPECT_EQ(target->meterBarVHeight, source->meterBarVHeight);
}

TEST_F(DefinitionFile, StringRecordsAreCutAndTrimmed) {
    struct Case {
        const char* what;
        std::string written;
        std::string expected;
    };
    const Case cases[] = {
        {"longer than 511 characters is cut at 511", std::string(600, 'a'), std::string(511, 'a')},
        {"trailing blanks are dropped", "image/x.png \t ", "image/x.png"},
        {"an asterisk in the path is not a record header", "pics/*0030-05-blnk-1FFFFFF/a.png",
         "pics/*0030-05-blnk-1FFFFFF/a.png"},
        {"empty", "", ""},
    };
    // This record follows the path, so its values come out right only if the reader moves on by
    // the record's length, even when the path was cut to 511 characters. The "C8" at its start is
    // 200.
    const std::string timing = MakeRecord(2, "sudf", "C81000000001"); // startup time 200
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Defaults();
        const auto result = LoadDefinitionFromBytes(
            *r, MakeBlock(2, "STARTUP", MakeRecord(1, "sufn", c.written) + timing));
        ASSERT_TRUE(result.Ok()) << result.Message();
        EXPECT_EQ(r->startupImageFile, c.expected);
        EXPECT_EQ(r->startupTime, 200);
        EXPECT_EQ(r->startupBackground, 1);
        EXPECT_EQ(r->blinkHigh, 10);
    }
}

TEST_F(DefinitionFile, SizesLargerThanTheirSlotLoadAsNoPicture) {
    std::string icons = "12";
    icons += "FFFF"; // icon 0: 255 x 255 cannot fit 64 x 24
    icons += "4018"; // icon 1: 64 x 24 fits exactly
    // Gives the remaining slots a size of 10 x 10, so that the record is complete.
    for (int i = 2; i < kIconSlotCount; ++i)
        icons += "0A0A";
    // Each glyph takes four numbers of three hex digits: small width, small height, large width
    // and large height. "FFF002040040" is 4095 x 2 for the small one and 64 x 64 for the large
    // one.
    std::string glyphs = "FFF002040040"; // small glyph 0: 4095 x 2
    for (int g = 1; g < kGlyphCount; ++g)
        glyphs += "024018040040";
    auto r = Defaults();
    ASSERT_TRUE(
        LoadDefinitionFromBytes(*r, MakeBlock(13, "INDICATOR", MakeRecord(2, "size", icons)) +
                                        MakeBlock(11, "VOLUME", MakeRecord(3, "size", glyphs)))
            .Ok());
    // Both sides become 0, so no half-valid size remains.
    EXPECT_EQ(r->iconSizes[0].width, 0);
    EXPECT_EQ(r->iconSizes[0].height, 0);
    EXPECT_EQ(r->iconSizes[1].width, 64);
    EXPECT_EQ(r->iconSizes[1].height, 24);
    // The small and the large size are judged apart: the large one of the same glyph stays at 64.
    EXPECT_EQ(r->glyphSizes[0].smallWidth, 0);
    EXPECT_EQ(r->glyphSizes[0].largeWidth, 64);
    // 0x024 is 36, so the glyph after the refused one is read at its place.
    EXPECT_EQ(r->glyphSizes[1].smallWidth, 36);
}

TEST_F(DefinitionFile, ValueTooWideForItsColumnDoesNotShiftTheFollowingFields) {
    auto source = Changed(0);
    // 300 is 0x12C, three digits for a column of two; only 0x2C = 44 is written. In the same way
    // -1 becomes FF.
    source->operationItems[0].x = 300;
    source->startupTime = -1;
    auto target = Defaults();
    ASSERT_TRUE(LoadDefinitionFromBytes(*target, FormatDefinition(*source)).Ok());
    EXPECT_EQ(target->operationItems[0].x, 300 & 0xFF);
    EXPECT_EQ(target->startupTime, 0xFF);
    // With the two values brought to what the file can hold, the rest must be equal. A column that
    // was too wide would have moved the fields after it and shown here.
    source->operationItems[0].x = 300 & 0xFF;
    source->startupTime = 0xFF;
    EXPECT_EQ(Join(DifferingSavedFields(*target, *source)), "");
}

TEST_F(DefinitionFile, UnreadableFileIsReportedAndChangesNothing) {
    // Begins with the signature of a PNG file, so there is no colon where a block header would
    // start.
    dir.Write("picture.png", "\x89PNG\r\n\x1a\n not a definition");
    dir.Write("empty.cnf", "");
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing", dir.File("nothing-here.cnf")},
        {"not a definition file", dir.File("picture.png")},
        {"empty", dir.File("empty.cnf")},
        {"a folder", dir.Path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from changed values and not from the defaults, so that a failed load which reset
        // the record would show as well.
        auto r = Changed(3);
        const auto before = std::make_unique<AmpSettingRecord>(*r);
        const auto result = LoadDefinition(*r, c.path);
        EXPECT_FALSE(result.Ok());
        // The message names the path, so the user can see which file was meant.
        EXPECT_NE(result.Message().find(c.path), std::string::npos) << result.Message();
        EXPECT_EQ(Join(DifferingSavedFields(*r, *before)), "");
        EXPECT_EQ(Join(DifferingPictures(*r, *before)), "");
    }
}

TEST_F(DefinitionFile, FailedSaveIsReportedAndKeepsThePreviousFile) {
    dir.Write("varnelamp.cnf", "previous");
    auto overlong = Defaults();
    // The reader keeps 511 characters of a path, so 600 would not come back whole. The save is
    // refused and the path is not shortened.
    overlong->startupImageFile = std::string(600, 'p');
    struct Case {
        const char* what;
        const AmpSettingRecord& record;
        std::string path;
        const char* mentions;
    };
    // Must outlive the table below, whose rows hold references to the records.
    const auto defaults = Defaults();
    const Case cases[] = {
        {"folder does not exist", *defaults, dir.File("missing/varnelamp.cnf"), "missing"},
        {"target is a folder", *defaults, dir.Path(), "directory"},
        {"path too long to load back", *overlong, path, "startup picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result = SaveDefinition(c.record, c.path);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.Message().find(c.mentions), std::string::npos) << result.Message();
        EXPECT_EQ(dir.Read("varnelamp.cnf"), "previous");
        // The previous file is the only entry, so a failed save leaves no temporary file behind.
        EXPECT_EQ(dir.EntryCount(), 1);
    }
}

TEST_F(DefinitionFile, SaveStoppedBeforeReplacingLeavesThePreviousFileIntact) {
    dir.Write("varnelamp.cnf", "previous");
    const auto r = Changed(8);
    const std::string full = FormatDefinition(*r);
    std::string seenTarget, seenTemp;
    // The callback gets the name of the temporary file once that is written and before it takes
    // the place of the target. Returning false stops the save at this point.
    const Result stopped = SaveDefinition(*r, path, [&](const std::string& temp) {
        seenTarget = dir.Read("varnelamp.cnf");
        std::FILE* f = std::fopen(temp.c_str(), "rb");
        if (f) {
            // Only the size is taken, by going to the end of the file. Equal to the full text, it
            // shows that the data had reached the file before the replacement, and was not still
            // waiting in a buffer.
            std::fseek(f, 0, SEEK_END);
            seenTemp.resize(static_cast<std::size_t>(std::ftell(f)));
            std::fclose(f);
        }
        return false; // as if the program died here
    });
    // A stopped save is reported as a failure, so the caller does not take the record for saved.
    EXPECT_FALSE(stopped.Ok());
    EXPECT_EQ(seenTarget, "previous");
    EXPECT_EQ(seenTemp.size(), full.size());
    EXPECT_EQ(dir.Read("varnelamp.cnf"), "previous");
    // The temporary file is gone again, and only the previous file remains.
    EXPECT_EQ(dir.EntryCount(), 1);

    // The same save with a callback that lets it go on, to show that the stopped one left nothing
    // in the way.
    const Result saved = SaveDefinition(*r, path, [](const std::string&) { return true; });
    ASSERT_TRUE(saved.Ok()) << saved.Message();
    EXPECT_EQ(dir.Read("varnelamp.cnf"), full);
    EXPECT_EQ(dir.EntryCount(), 1);
}
