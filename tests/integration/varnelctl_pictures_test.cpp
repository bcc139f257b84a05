// varnelctl tells the user about each picture it could not use, one warning
// line per picture on stderr, and still writes what it was asked for.

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace varnel::test;

namespace {

const std::string kBinary = VARNEL_BINARY_DIR "/varnelctl";

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A 16 x 16 JPEG frame header claiming 8000 x 6000 dots, and nothing else.
const std::string kHugeJpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x17\x70\x1F\x40\x03\x01\x22\x00\x02"
                            "\x11\x01\x03\x11\x01\xFF\xD9",
                            23);

} // namespace

TEST(VarnelCtlPictures, EachUnusablePictureGetsOneWarningLine) {
    ScratchDir work;
    // Pictures in the working directory come before the installed ones, so
    // these replace two of the defaults.
    std::filesystem::create_directories(work.File("image/amp"));
    work.Write("image/amp/startup.jpg", kHugeJpeg);
    work.Write("image/amp/operate.gif", "not a picture at all");
    const std::string command =
        "cd " + Quote(work.Path()) + " && " + Quote(kBinary) + " defaults -o out.cnf 2>err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "a picture is no reason to fail";
    EXPECT_TRUE(work.Exists("out.cnf"));
    const std::string startup = work.File("image/amp/startup.jpg");
    const std::string operate = work.File("image/amp/operate.gif");
    EXPECT_EQ(work.Read("err.txt"),
              "varnelctl: warning: " + startup +
                  ": the picture is 8000 x 6000 dots (48.0 megapixels); pictures of more than "
                  "8192 x 4096 dots (33.6 megapixels) are not read: crop or scale it down\n"
                  "varnelctl: warning: " +
                  operate + ": not a BMP, GIF, JPEG or PNG picture\n");
}
