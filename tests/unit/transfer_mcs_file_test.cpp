// The .mcs (Intel HEX) reader: what a good file puts where, and every kind of
// damage refused with the line it is on.
#include "scratch_dir.h"
#include "transfer/mcs_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace varnel;
using namespace varnel::test;

namespace {

// 524288 bytes, the same eight sectors that ReadMcsFile uses.
constexpr uint32_t kArea = 512 * 1024;
// No data, address 0, type 01; the checksum is 0x100 - 0x01 = 0xFF.
const std::string kEnd = ":00000001FF\n";

// Passes the length along, so a NUL inside the text reaches the parser. The name given here is the
// one the messages begin with.
ResultOf<FirmwareImage> Parse(const std::string& text) {
    return ParseMcs(text.data(), text.size(), kArea, "fw.mcs");
}

} // namespace

TEST(McsFile, FourBytesAtZeroAndTheRestErased) {
    const ResultOf<FirmwareImage> r = Parse(":0400000001020304F2\n" + kEnd);
    ASSERT_TRUE(r) << r.Message();
    ASSERT_EQ(r->bytes.size(), kArea);
    EXPECT_EQ(r->bytes[0], 1);
    EXPECT_EQ(r->bytes[3], 4);
    // std::count returns a signed type, hence the cast.
    EXPECT_EQ(std::count(r->bytes.begin() + 4, r->bytes.end(), 0xFF), long(kArea - 4));
    EXPECT_EQ(r->dataBytes, 4u);
    // One past the last data byte, so it equals the byte count only because the data starts at
    // zero.
    EXPECT_EQ(r->endAddress, 4u);
    // The end-of-file record counts too.
    EXPECT_EQ(r->records, 2u);
    EXPECT_EQ(r->bytes.size() / 128, 4096u);
}

TEST(McsFile, AddressRecordsPlaceTheDataThatFollows) {
    struct Case {
        const char* what;
        std::string text;
        uint32_t address;
    };
    // A linear record gives the upper 16 bits: 0x0007 with offset 0xFFF0 is 0x7FFF0. A segment
    // record is multiplied by 16: 0x1000 with offset 0x0010 is 0x10010.
    const Case cases[] = {
        {"extended linear 0x0001", ":020000040001F9\n:0400000001020304F2\n" + kEnd, 0x10000},
        {"extended linear, then an offset", ":020000040007F3\n:04FFF0000102030403\n" + kEnd,
         0x7FFF0},
        {"extended segment 0x1000", ":020000021000EC\n:0400100001020304E2\n" + kEnd, 0x10010},
        {"lower-case digits", ":020000040001f9\n:0400000001020304f2\n:00000001ff\n", 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResultOf<FirmwareImage> r = Parse(c.text);
        ASSERT_TRUE(r) << r.Message();
        EXPECT_EQ(r->bytes[c.address], 1);
        EXPECT_EQ(r->bytes[c.address + 3], 4);
        // Every address here is above zero, so the index is valid. The byte before must still be
        // erased, which catches data placed too low.
        EXPECT_EQ(r->bytes[c.address - 1], 0xFF);
        EXPECT_EQ(r->endAddress, c.address + 4);
    }
}

TEST(McsFile, CrLfBlankLinesAndStartRecordsAreAccepted) {
    // The type 05 record ends in a space, which is allowed there, although a space before the
    // colon is refused. Types 03 and 05 carry start addresses and place no data. The type 03 bytes
    // add up to 0x100, so its checksum is 00.
    const std::string text = "\r\n:0400000001020304F2\r\n\r\n:0400000500000000F7 \r\n"
                             ":04000003000000F900\r\n:00000001FF\r\n\r\n";
    const ResultOf<FirmwareImage> r = Parse(text);
    ASSERT_TRUE(r) << r.Message();
    EXPECT_EQ(r->bytes[2], 3);
}

TEST(McsFile, DamageIsRefusedWithItsLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string says;
    };
    const std::string good = ":0400000001020304F2\n";
    // Records damaged in count, type or address carry a correct checksum, so the message can only
    // come from the fault being tested. Columns count from 1 with the colon: in the 'G' case
    // eleven digits precede it, giving 13. For data running past the end, the first byte outside
    // is named: 0x7FFFE plus 2 is 0x080000. The NUL case needs the explicit length 4, or the
    // string would stop at the zero.
    const Case cases[] = {
        {"no colon", good + "0400000001020304F2\n" + kEnd,
         "fw.mcs, line 2: the record does not start with ':'"},
        {"leading space", " " + good + kEnd, "line 1: the record does not start with ':'"},
        {"not a digit", good + good + ":04000000010G0304F2\n" + kEnd,
         "line 3: 'G' at column 13 is not a hexadecimal digit"},
        {"odd digits", ":0400000001020304F\n" + kEnd, "line 1: the record has an odd number"},
        {"too short", ":00000001\n" + kEnd, "line 1: the record is too short (8 digits"},
        {"count too large", ":0500000001020304F1\n" + kEnd,
         "line 1: the byte count says 5 data bytes, but the record holds 4"},
        {"count too small", ":0300000001020304F3\n" + kEnd,
         "line 1: the byte count says 3 data bytes, but the record holds 4"},
        {"checksum", good + ":0400000001020304F3\n" + kEnd,
         "line 2: the checksum is 0xF3, the record's bytes need 0xF2"},
        {"unknown type", ":0400000601020304EC\n" + kEnd,
         "line 1: record type 0x06 is not an Intel HEX record type"},
        {"end record with data", good + ":01000001AA54\n",
         "line 2: the end-of-file record carries 1"},
        {"address record of 3 bytes", ":03000004000100F8\n" + kEnd,
         "line 1: an extended linear address record must carry 2 bytes, not 3"},
        {"record after the end", good + kEnd + good, "line 3: a record follows the end-of-file"},
        {"no end record", good + good, "fw.mcs: the file ends at line 2 without an end-of-file"},
        {"empty file", "", "fw.mcs: the file holds no records"},
        {"blank lines only", "\n\r\n  \n", "fw.mcs: the file holds no records"},
        {"data at 512 KiB", ":020000040008F2\n" + good + kEnd,
         "line 2: data at 0x080000 lies beyond the 524288 bytes"},
        {"data running past 512 KiB", ":020000040007F3\n:04FFFE0001020304F5\n" + kEnd,
         "line 2: data at 0x080000 lies beyond"},
        {"a NUL byte", good + std::string(":04\0", 4) + "00000001020304F2\n" + kEnd,
         "line 2: byte 0x00 at column 4 is not a hexadecimal digit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResultOf<FirmwareImage> r = Parse(c.text);
        ASSERT_FALSE(r);
        EXPECT_NE(r.Message().find(c.says), std::string::npos) << r.Message();
        // Checked for every kind of damage, so the user learns that the amplifier was left alone.
        EXPECT_NE(r.Message().find("Nothing was sent."), std::string::npos) << r.Message();
    }
}

TEST(McsFile, ReadingAFileNamesAMissingOne) {
    ScratchDir dir;
    const ResultOf<FirmwareImage> missing = ReadMcsFile(dir.File("none.mcs"));
    ASSERT_FALSE(missing);
    // Compared whole, so this message has no space after the colon and no further sentence.
    EXPECT_EQ(missing.Message(), "File not found:" + dir.File("none.mcs"));

    dir.Write("fw.mcs", ":0400000001020304F2\n" + kEnd);
    const ResultOf<FirmwareImage> read = ReadMcsFile(dir.File("fw.mcs"));
    ASSERT_TRUE(read) << read.Message();
    // ReadMcsFile takes no area size; it fills all eight sectors even for four bytes of data.
    EXPECT_EQ(read->bytes.size(), 8u * kFlashSectorBytes);
    EXPECT_EQ(read->bytes[1], 2);
}
