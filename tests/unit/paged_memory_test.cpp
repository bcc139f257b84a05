/*
 * Checks a byte store divided into pages, here 64 bytes in pages of 16: writes may cross a page
 * border, And clears bits in place, and access beyond the end is refused or cut short.
 */
#include "paged_memory.h"

#include <gtest/gtest.h>

using namespace varnel;

TEST(PagedMemory, ReadsBackAcrossPagesAndBlanksWholePages) {
    PagedMemory m(64, 16, 0xFF);
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(m.Write(13, bytes.data(), bytes.size())); // pages 0 and 1
    EXPECT_EQ(m.Read(12, 8), (std::vector<uint8_t>{0xFF, 1, 2, 3, 4, 5, 6, 0xFF}));
    const std::vector<uint8_t> mask = {0xF0, 0x0F};
    // 2 & 0xF0 gives 0x00 and 3 & 0x0F gives 0x03; the 1 at address 13 lies before the mask.
    ASSERT_TRUE(m.And(14, mask.data(), mask.size()));
    EXPECT_EQ(m.Read(13, 3), (std::vector<uint8_t>{1, 0x00, 0x03}));
    m.Blank(0, 1);
    EXPECT_EQ(m.Read(12, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 4, 5, 6, 0xFF}));
}

TEST(PagedMemory, StaysInsideTheChip) {
    PagedMemory m(64, 16, 0x00);
    const std::vector<uint8_t> bytes(8, 0xAA);
    struct Case {
        const char* what;
        std::size_t address;
        std::size_t count;
    };
    // In the last case 8 + (SIZE_MAX - 4) wraps round to 3, which a plain end <= 64 check would
    // accept.
    const Case refused[] = {
        {"runs past the end", 60, 8},
        {"starts past the end", 65, 1},
        {"count that wraps the address", 8, SIZE_MAX - 4},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(m.Write(c.address, bytes.data(), c.count));
        EXPECT_FALSE(m.And(c.address, bytes.data(), c.count));
    }
    EXPECT_EQ(m.Read(0, 64), std::vector<uint8_t>(64, 0x00)) << "a refused write stored bytes";
    EXPECT_EQ(m.Read(60, 100).size(), 4u);
    EXPECT_TRUE(m.Read(64, 1).empty());
    EXPECT_EQ(m.Byte(1000), 0x00);
}
