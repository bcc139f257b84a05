/*
 * Turns Intel HEX text into a flash image in one pass over the lines, stopping at the first fault.
 * ReadMcsFile loads the file and hands its bytes to ParseMcs, which checks a record's form, then
 * its checksum, and only then applies it by type. Data lands at the record's address plus the base
 * left by the last extended address record, so the order of records matters. The image is returned
 * only once an end-of-file record was met; a caller never gets a partly filled one.
 */
#include "transfer/mcs_file.h"

#include "common/file_io.h"
#include "common/hex.h"

#include <sys/stat.h>

namespace varnel {

namespace {

enum RecordType : uint8_t {
    kData = 0x00,
    kEndOfFile = 0x01,
    kExtendedSegment = 0x02,
    kStartSegment = 0x03,
    kExtendedLinear = 0x04,
    kStartLinear = 0x05,
};

bool IsBlank(char c) {
    // Counting '\r' as blank is what lets CR LF files through, as lines are split at '\n' alone.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Hex2(uint32_t v) {
    return "0x" + HexDigits(v, 2);
}

std::string CharText(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control and non-ASCII bytes are shown by value, so a binary file opened by mistake still
    // gives a readable message.
    if (u >= 0x20 && u < 0x7F)
        return std::string("'") + c + "'";
    return "byte " + Hex2(u);
}

} // namespace

uint8_t SectorCountFor(int flashType) {
    switch (flashType) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 8;
    case 4:
        return 16;
    case 5:
        return 32;
    case 6:
        return 64;
    default:
        return 1;
    }
}

ResultOf<FirmwareImage> ParseMcs(const char* text, std::size_t size, uint32_t areaBytes,
                                 const std::string& name) {
    FirmwareImage image;
    // Erased flash reads 0xFF, so gaps in the file keep the value the erase leaves.
    image.bytes.assign(areaBytes, 0xFF);
    // 64 bits wide because a linear base near 0xFFFF0000 plus an address and a count would wrap in
    // 32 bits and slip past the area check.
    uint64_t base = 0;
    bool ended = false;
    std::size_t lineNumber = 0;
    std::size_t lastRecordLine = 0;
    // The largest record: 255 data bytes plus count, two address bytes, type and checksum.
    uint8_t record[255 + 5];

    std::size_t pos = 0;
    while (pos < size) {
        ++lineNumber;
        std::size_t end = pos;
        while (end < size && text[end] != '\n')
            ++end;
        // Taken before the trimming below moves `end`. On a last line without '\n' it is size + 1,
        // which still ends the loop.
        const std::size_t next = end + 1;
        while (end > pos && IsBlank(text[end - 1]))
            --end;
        const char* line = text + pos;
        const std::size_t length = end - pos;
        pos = next;
        // Blank lines are counted but not parsed, so they may also follow the end-of-file record.
        if (length == 0)
            continue;

        auto fail = [&](const std::string& what) {
            return ResultOf<FirmwareImage>::Failure(name + ", line " + std::to_string(lineNumber) +
                                                    ": " + what + ". Nothing was sent.");
        };
        if (ended)
            return fail("a record follows the end-of-file record");
        if (line[0] != ':')
            return fail("the record does not start with ':' (it starts with " + CharText(line[0]) +
                        ")");
        const std::size_t digits = length - 1;
        // Once this loop has passed, the ParseHex calls below cannot meet a bad digit, so their
        // results are not checked.
        for (std::size_t i = 1; i < length; ++i)
            if (HexDigitValue(line[i]) < 0)
                return fail(CharText(line[i]) + " at column " + std::to_string(i + 1) +
                            " is not a hexadecimal digit");
        if (digits % 2 != 0)
            return fail("the record has an odd number of digits (" + std::to_string(digits) + ")");
        if (digits < 10)
            return fail("the record is too short (" + std::to_string(digits) +
                        " digits; at least 10 are needed)");
        const std::size_t byteCount = digits / 2;
        uint32_t count = 0;
        ParseHex(line + 1, 2, count);
        // Also guards the `record` buffer: the count is at most 255, so a line that passes holds
        // at most 260 bytes. It must stay ahead of the loop that fills the buffer.
        if (count + 5 != byteCount)
            return fail("the byte count says " + std::to_string(count) +
                        " data bytes, but the record holds " + std::to_string(byteCount - 5));
        uint8_t sum = 0;
        for (std::size_t i = 0; i < byteCount; ++i) {
            uint32_t v = 0;
            ParseHex(line + 1 + 2 * i, 2, v);
            record[i] = static_cast<uint8_t>(v);
            sum = static_cast<uint8_t>(sum + v);
        }
        // The checksum byte makes the sum of all bytes 0 modulo 256: for :00000001FF, 0x01 + 0xFF
        // = 0x100, which is 0 in 8 bits.
        if (sum != 0) {
            const uint8_t given = record[byteCount - 1];
            // Taking the excess off the given byte yields the right one. If the end record carried
            // 0xFE, the sum would be 0xFF, and 0xFE - 0xFF wraps to 0xFF.
            const uint8_t right = static_cast<uint8_t>(given - sum);
            return fail("the checksum is " + Hex2(given) + ", the record's bytes need " +
                        Hex2(right));
        }
        const uint32_t address = (uint32_t(record[1]) << 8) | record[2];
        const uint8_t type = record[3];
        const uint8_t* data = record + 4;
        ++image.records;
        lastRecordLine = lineNumber;

        switch (type) {
        case kData: {
            const uint64_t first = base + address;
            // The whole record is tested before a byte is stored, which keeps the writes below
            // inside the image. An empty data record passes at any address.
            if (count > 0 && first + count > areaBytes) {
                // Names the first byte outside the area. With 0x80000 bytes, 16 bytes at 0x7FFF8
                // are reported at 0x080000, not at the record's start.
                const uint64_t beyond = first >= areaBytes ? first : areaBytes;
                return fail("data at " + std::string("0x") +
                            HexDigits(static_cast<uint32_t>(beyond), 6) + " lies beyond the " +
                            std::to_string(areaBytes) + " bytes of the flash area written");
            }
            for (uint32_t i = 0; i < count; ++i)
                image.bytes[first + i] = data[i];
            image.dataBytes += count;
            // Records may come in any address order, so only a higher end replaces the stored one.
            if (count > 0 && first + count > image.endAddress)
                image.endAddress = static_cast<uint32_t>(first + count);
            break;
        }
        case kEndOfFile:
            if (count != 0)
                return fail("the end-of-file record carries " + std::to_string(count) +
                            " data bytes; it must carry none");
            ended = true;
            break;
        case kExtendedSegment:
        case kExtendedLinear: {
            if (count != 2)
                return fail(std::string("an extended ") +
                            (type == kExtendedLinear ? "linear" : "segment") +
                            " address record must carry 2 bytes, not " + std::to_string(count));
            const uint32_t value = (uint32_t(data[0]) << 8) | data[1];
            // The base holds until the next extended record replaces it. With an address field of
            // 0, the value 0x0007 gives 0x70000 as linear but 0x70 as segment.
            base = type == kExtendedLinear ? (uint64_t(value) << 16) + address
                                           : uint64_t(value) * 16 + address;
            break;
        }
        case kStartSegment:
        case kStartLinear:
            // Start addresses do not touch the image; only their length is checked.
            if (count != 4)
                return fail("a start address record must carry 4 bytes, not " +
                            std::to_string(count));
            break;
        default:
            return fail("record type " + Hex2(type) + " is not an Intel HEX record type");
        }
    }
    // Reached when the text runs out. A file that is empty or all blank lines gets its own
    // wording, since no record line was noted.
    if (!ended) {
        std::string where = lastRecordLine == 0
                                ? std::string("the file holds no records")
                                : "the file ends at line " + std::to_string(lineNumber) +
                                      " without an end-of-file record (:00000001FF); it may be "
                                      "cut short";
        return ResultOf<FirmwareImage>::Failure(name + ": " + where + ". Nothing was sent.");
    }
    return image;
}

ResultOf<FirmwareImage> ReadMcsFile(const std::string& path, uint32_t areaBytes) {
    struct stat st;
    // Tested ahead of the read so that a missing file gets this message and not one from
    // ReadWholeFile.
    if (::stat(path.c_str(), &st) != 0)
        return ResultOf<FirmwareImage>::Failure("File not found:" + path);
    ResultOf<std::vector<uint8_t>> file = ReadWholeFile(path, kMcsFileLimit);
    if (!file)
        return file.Status();
    const std::vector<uint8_t>& bytes = *file;
    // The path serves as the name that leads the parser's messages.
    return ParseMcs(reinterpret_cast<const char*>(bytes.data()), bytes.size(), areaBytes, path);
}

} // namespace varnel
