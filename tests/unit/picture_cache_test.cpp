/*
 * Exercises a cache of decoded pictures through its counts of reads, hits, entries and bytes. Each
 * test writes small pictures to a scratch folder, reads them through a PictureCache of its own and
 * checks whether a further Read opened the file again. The counts add up over the life of a cache,
 * so the order of the Read calls inside a test is part of what it checks.
 */
#include "ampconf/picture_cache.h"

#include "picture_bytes.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

using namespace varnel;

namespace {

// A w x h RGB PNG, every dot the grey `level`; stored uncompressed, so the
// size depends on w and h only.
std::string GreyPng(int w, int h, int level) {
    test::PngShape layout;
    layout.width = w;
    layout.height = h;
    layout.sample = [level](int, int, int) { return level; };
    return test::PngBytes(layout);
}

void SetModified(const std::string& path, time_t seconds, long nanoseconds) {
    // UTIME_OMIT leaves the access time alone. A failed assertion returns from this helper only,
    // and the calling test goes on.
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

uint8_t FirstRed(const PictureRead& read) {
    return read.picture.dots.empty() ? 0 : read.picture.dots[0].r;
}

const PictureView kWhole = PictureView::Whole();

} // namespace

TEST(PictureCache, AnUnchangedFileIsReadOnce) {
    test::ScratchDir dir;
    dir.Write("a.png", GreyPng(4, 4, 10));
    PictureCache cache;
    auto first = cache.Read(dir.File("a.png"), kWhole);
    auto second = cache.Read(dir.File("a.png"), kWhole);
    // The results act as pointers, so this asks for the very same stored object, not merely equal
    // dots.
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.GetCounts().reads, 1u);
    EXPECT_EQ(cache.GetCounts().hits, 1u);
    // Another view of the same file is another decoding.
    cache.Read(dir.File("a.png"), PictureView::TopLeft(2, 2));
    EXPECT_EQ(cache.GetCounts().reads, 2u);
}

TEST(PictureCache, AChangedFileIsReadAgain) {
    test::ScratchDir dir;
    const std::string file = dir.File("a.png");
    struct Case {
        const char* what;
        std::function<void()> change;
        int level; // the grey the file holds after the change
    };
    // The order matters: each change starts from the state the one before it left. The second
    // moves the time by one nanosecond, and the third keeps that time so that only the inode
    // differs.
    const Case cases[] = {
        // Rewritten in place: the same inode and size, only the time tells.
        {"new modification time",
         [&] {
             dir.Write("a.png", GreyPng(4, 4, 20));
             SetModified(file, 1700000000, 1);
         },
         20},
        {"a nanosecond later",
         [&] {
             dir.Write("a.png", GreyPng(4, 4, 30));
             SetModified(file, 1700000000, 2);
         },
         30},
        // Replaced by another file with the very same size and time.
        {"another inode",
         [&] {
             dir.Write("b.png", GreyPng(4, 4, 40));
             SetModified(dir.File("b.png"), 1700000000, 2);
             ASSERT_EQ(std::rename(dir.File("b.png").c_str(), file.c_str()), 0);
         },
         40},
    };
    dir.Write("a.png", GreyPng(4, 4, 10));
    SetModified(file, 1600000000, 0);
    PictureCache cache;
    EXPECT_EQ(FirstRed(*cache.Read(file, kWhole)), 10);
    uint64_t reads = cache.GetCounts().reads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(FirstRed(*cache.Read(file, kWhole)), c.level);
        EXPECT_EQ(cache.GetCounts().reads, ++reads);
        cache.Read(file, kWhole);
        EXPECT_EQ(cache.GetCounts().reads, reads) << "read again though unchanged";
    }
}

TEST(PictureCache, TheLeastRecentlyUsedPictureGoesFirst) {
    test::ScratchDir dir;
    for (const char* name : {"a.png", "b.png", "c.png"})
        dir.Write(name, GreyPng(10, 10, 1));
    // Room for two 10 x 10 pictures and their bookkeeping, not three.
    PictureCache cache(2 * (100 * sizeof(Colour) + 256) + 100);
    cache.Read(dir.File("a.png"), kWhole);
    cache.Read(dir.File("b.png"), kWhole);
    cache.Read(dir.File("a.png"), kWhole); // a is now the most recent
    cache.Read(dir.File("c.png"), kWhole); // so b goes
    // The 100 spare bytes are fewer than the 256 of bookkeeping for one entry, so a third picture
    // cannot fit whatever the size of a Colour.
    EXPECT_EQ(cache.GetCounts().entries, 2u);
    const uint64_t reads = cache.GetCounts().reads;
    // The survivors are read before b, since bringing b back pushes one of them out and would
    // spoil their counts.
    cache.Read(dir.File("a.png"), kWhole);
    cache.Read(dir.File("c.png"), kWhole);
    EXPECT_EQ(cache.GetCounts().reads, reads);
    cache.Read(dir.File("b.png"), kWhole);
    EXPECT_EQ(cache.GetCounts().reads, reads + 1);
    EXPECT_LE(cache.GetCounts().bytes, 2 * (100 * sizeof(Colour) + 256) + 100);
}

TEST(PictureCache, APictureLargerThanTheWholeStoreIsNotKept) {
    test::ScratchDir dir;
    dir.Write("a.png", GreyPng(10, 10, 1));
    PictureCache cache(100);
    // A hundred dots of three channels need at least 300 bytes, over the limit of 100. The caller
    // still gets the picture; only the store goes without it.
    auto read = cache.Read(dir.File("a.png"), kWhole);
    EXPECT_TRUE(read->Ok());
    cache.Read(dir.File("a.png"), kWhole);
    EXPECT_EQ(cache.GetCounts().reads, 2u);
    EXPECT_EQ(cache.GetCounts().entries, 0u);
}

TEST(PictureCache, AFailureIsKeptWithItsReason) {
    test::ScratchDir dir;
    dir.Write("huge.png", test::PngHeaderOnly(100000, 10));
    PictureCache cache;
    auto first = cache.Read(dir.File("huge.png"), kWhole);
    auto second = cache.Read(dir.File("huge.png"), kWhole);
    EXPECT_EQ(first->status, PictureRead::Status::Refused);
    EXPECT_EQ(second->problem, first->problem);
    // Failed reads are counted too, so 1 shows that the second answer came from the store.
    EXPECT_EQ(cache.GetCounts().reads, 1u);
}
