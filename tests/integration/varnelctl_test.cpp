// Runs the installed-style varnelctl binary from an empty working directory,
// as a user would, and checks its files against the core it is built from.

#include "ampconf/amp_down_data.h"
#include "ampconf/definition_file.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace varnel;
using namespace varnel::test;

namespace {

// The tests run varnelctl as a child process through the shell and judge it by its exit status,
// its captured output and the files it leaves behind. The fixture gives each test a work folder
// for the program and a second folder for the captures, so a count of the work folder sees only
// what the test or the program put there. Where contents matter, the expected bytes come from the
// same definition and image code, called in-process. Status 0 is success and 2 a wrong command
// line; 1 is a file that failed or, for diff, a difference.
const std::string kBinary = VARNEL_BINARY_DIR "/varnelctl";

// A status of -1 means the program did not exit by itself, for example because a signal ended it.
struct CtlRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Inside single quotes the shell expands nothing, so only the quote itself needs care: it closes
// the string, adds an escaped quote and opens a new one. it's becomes 'it'\''s', and an empty
// string becomes '', which still counts as an argument.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class VarnelCtl : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so a missing binary gives this
        // one message instead of a failure at every check.
        if (std::system(("test -x " + Quote(kBinary)).c_str()) != 0)
            FAIL() << kBinary << " is missing: build the varnelctl target first";
    }

    // Runs in `work`, which holds nothing but what the tests put there.
    CtlRun Ctl(const std::vector<std::string>& args) {
        // With exec the program takes the shell's place, so a signal that kills it shows in the
        // wait status rather than as an exit code made up by the shell. Relative names in the
        // arguments resolve in the work folder.
        std::string command = "cd " + Quote(work.Path()) + " && exec " + Quote(kBinary);
        for (const std::string& a : args)
            command += " " + Quote(a);
        // The redirections are opened after the cd, so these paths have to be absolute. Each run
        // truncates both files, and the result holds that run's output alone.
        command += " >" + Quote(captures.File("out")) + " 2>" + Quote(captures.File("err"));
        CtlRun r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = captures.Read("out");
        r.err = captures.Read("err");
        return r;
    }

    ScratchDir work;
    ScratchDir captures;
};

// Width and height from a PNG's header chunk.
std::pair<int, int> PngSize(const std::string& png) {
    // A PNG has an 8-byte signature, then the header chunk's length and type, 4 bytes each, so the
    // width starts at 16 and the height at 20 and ends at 24. Anything shorter or without the
    // signature gives {0, 0}, which matches no expected size.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        // The cast keeps bytes above 0x7F from being sign-extended over the bits already gathered.
        // 00 00 02 80 goes 0, 0, 2, then 2 * 256 + 128 = 640.
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

} // namespace

TEST_F(VarnelCtl, DefaultsWritesTheDefinitionWithTheInstalledPictures) {
    const CtlRun r = Ctl({"defaults", "-o", "defaults.cnf"});
    ASSERT_EQ(r.status, 0) << r.err;

    auto record = std::make_unique<AmpSettingRecord>();
    const auto loaded = LoadDefinition(*record, work.File("defaults.cnf"));
    ASSERT_TRUE(loaded.Ok()) << loaded.Message();
    EXPECT_FALSE(loaded->truncated);
    // The pictures were found from an empty folder: sizes came from the files.
    EXPECT_GT(record->glyphSizes[0].largeWidth, 0);
    EXPECT_GT(record->glyphSizes[kGlyphDb].smallWidth, 0);
    EXPECT_GT(record->iconSizes[14].width, 0);
    bool anyLit = false;
    for (const Colour& c : record->startupPixels)
        anyLit = anyLit || c.Red() || c.Green() || c.Blue();
    EXPECT_TRUE(anyLit) << "the startup background came out black";
    // The definition is the only file written: no stray picture or temporary file stays beside it.
    EXPECT_EQ(work.EntryCount(), 1);
}

TEST_F(VarnelCtl, ImageIsWhatBuildImageMakesOfTheLoadedDefinition) {
    auto source = std::make_unique<AmpSettingRecord>();
    source->eeprom2Type = 2;
    // The first two numbers are the small glyph's width and height; the large one stays empty. The
    // red dot below is the first in this glyph's slot.
    source->glyphSizes[3] = {2, 2, 0, 0};
    source->smallGlyphPixels[3 * kSmallGlyphSlotDots] = Colour::Rgb(255, 0, 0);
    ASSERT_TRUE(SaveDefinition(*source, work.File("mine.cnf")).Ok());

    const CtlRun r = Ctl({"image", "-d", "mine.cnf", "-o", "mine.bin"});
    ASSERT_EQ(r.status, 0) << r.err;

    auto loaded = std::make_unique<AmpSettingRecord>();
    // The expected image is built from the file as loaded, not from the source record, so both
    // sides start from what saving and loading made of it.
    ASSERT_TRUE(LoadDefinition(*loaded, work.File("mine.cnf")).Ok());
    auto image = std::make_unique<AmpDownData>(*loaded);
    image->BuildImage();
    const std::string written = work.Read("mine.bin");
    // This has to be an ASSERT, because the last check indexes into the bytes. The comparison uses
    // EXPECT_TRUE so that a failure does not print two whole images.
    ASSERT_EQ(written.size(), kImageSize);
    EXPECT_TRUE(written == std::string(image->imageBytes.begin(), image->imageBytes.end()));
    // Both sides of the comparison above come from the same image code, so an error they share
    // would pass there. This byte is a fixed value that does not depend on it.
    EXPECT_EQ(static_cast<unsigned char>(written[512]), 0xF8);
}

TEST_F(VarnelCtl, RenderDrawsEachScreenAsPng) {
    ASSERT_EQ(Ctl({"defaults", "-o", "d.cnf"}).status, 0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::pair<int, int> size;
    };
    // Sizes are 160x128 times the zoom: 4 gives 640x512, 2 gives 320x256. The cases also cover a
    // negative value that begins like an option, and the joined --screen=change spelling.
    const Case cases[] = {
        {"startup from the defaults", {"--screen", "startup"}, {160, 128}},
        {"operation from a file, zoomed",
         {"-d", "d.cnf", "--screen", "operation", "--zoom", "4", "--volume", "-121", "--freq", "5",
          "--input", "2", "--csd-left", "1", "--csd-right", "0", "--comm", "2"},
         {640, 512}},
        {"volume change", {"--screen=change", "--volume", "10", "--zoom", "2"}, {320, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases write the same file. Their sizes differ, so a run that wrote nothing would be
        // caught by the previous picture's size.
        std::vector<std::string> args = {"render", "-o", "screen.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CtlRun r = Ctl(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(PngSize(work.Read("screen.png")), c.size);
    }
}

TEST_F(VarnelCtl, BadInputGetsAMessageAndAFailingStatus) {
    work.Write("photo.jpg", "\xFF\xD8\xFF\xE0 this is no definition");
    auto r = std::make_unique<AmpSettingRecord>();
    const std::string full = FormatDefinition(*r);
    // The first half of a valid definition begins correctly, so only noticing the early end can
    // reject it.
    work.Write("cut.cnf", full.substr(0, full.size() / 2));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* mentions;
    };
    // Status 2 marks a command line that is wrong in itself, 1 a well-formed one whose file could
    // not be read, understood or written. Frequency 6 lies just past the 5 that the render test
    // uses successfully.
    const Case cases[] = {
        {"no command", {}, 2, "no command"},
        {"unknown command", {"flash"}, 2, "flash"},
        {"image without a definition", {"image", "-o", "x.bin"}, 2, "-d"},
        {"option without its value", {"image", "-d"}, 2, "-d"},
        {"unknown option", {"defaults", "-o", "x", "--colour"}, 2, "--colour"},
        {"missing definition", {"image", "-d", "none.cnf", "-o", "x.bin"}, 1, "none.cnf"},
        {"not a definition", {"image", "-d", "photo.jpg", "-o", "x.bin"}, 1, "photo.jpg"},
        {"definition cut short",
         {"render", "-d", "cut.cnf", "--screen", "startup", "-o", "x.png"},
         1,
         "cut.cnf"},
        {"unknown screen", {"render", "--screen", "menu", "-o", "x.png"}, 2, "menu"},
        {"volume not a number",
         {"render", "--screen", "change", "--volume", "loud", "-o", "x.png"},
         2,
         "loud"},
        {"frequency out of range",
         {"render", "--screen", "change", "--freq", "6", "-o", "x.png"},
         2,
         "--freq"},
        {"output folder missing", {"defaults", "-o", "no/such/dir/d.cnf"}, 1, "no/such/dir"},
        {"picture cannot be written",
         {"render", "--screen", "startup", "-o", "no/dir/x.png"},
         1,
         "no/dir/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CtlRun run = Ctl(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        // The folder is shared by all cases, so an output left by one also fails those after it.
        EXPECT_FALSE(work.Exists("x.bin") || work.Exists("x.png") || work.Exists("x"));
    }
}

TEST_F(VarnelCtl, HelpDescribesEveryCommandAndVersionNamesTheProgram) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const CtlRun r = Ctl({help});
        EXPECT_EQ(r.status, 0);
        for (const char* word : {"Usage", "defaults", "image", "render", "--screen", "--zoom"})
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
    const CtlRun render = Ctl({"render", "--help"});
    EXPECT_EQ(render.status, 0);
    EXPECT_NE(render.out.find("--csd-left"), std::string::npos) << render.out;

    const CtlRun version = Ctl({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match only at the start, so this is a prefix test. The size check
    // below then requires something after the name.
    EXPECT_EQ(version.out.rfind("varnelctl ", 0), 0u) << version.out;
    EXPECT_GT(version.out.size(), std::string("varnelctl \n").size());
}

TEST_F(VarnelCtl, RefusesToWriteOverTheDefinitionItReads) {
    ASSERT_EQ(Ctl({"defaults", "-o", "d.cnf"}).status, 0);
    const std::string original = work.Read("d.cnf");
    // Render accepts only picture extensions, so the definition needs a .png name for the
    // overwrite check to be what refuses it.
    work.Write("d.png", original); // a definition may carry any name
    // A symbolic link's target resolves from the link's own folder, so the bare name works here.
    // The hard link below needs the full path.
    ASSERT_EQ(std::system(("ln -s d.cnf " + Quote(work.File("link.cnf"))).c_str()), 0);
    ASSERT_EQ(std::system(
                  ("ln " + Quote(work.File("d.cnf")) + " " + Quote(work.File("hard.cnf"))).c_str()),
              0);
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Comparing the names as text would catch only the first and last cases. The hard link has a
    // different path even when fully resolved, so the files themselves must be compared.
    const Case cases[] = {
        {"the same name", {"image", "-d", "d.cnf", "-o", "d.cnf"}},
        {"the same file by another path", {"image", "-d", "d.cnf", "-o", "./sub/../d.cnf"}},
        {"a symbolic link to it", {"image", "-d", "d.cnf", "-o", "link.cnf"}},
        {"a hard link to it", {"image", "-d", "hard.cnf", "-o", "d.cnf"}},
        {"render over its definition",
         {"render", "-d", "d.png", "--screen", "startup", "-o", "d.png"}},
    };
    // The path ./sub/../d.cnf resolves only if sub exists, so it is made before the cases run.
    ASSERT_EQ(std::system(("mkdir " + Quote(work.File("sub"))).c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("definition file"), std::string::npos) << r.err;
        EXPECT_EQ(work.Read("d.cnf"), original);
        EXPECT_EQ(work.Read("d.png"), original);
    }
}

TEST_F(VarnelCtl, RenderWritesTheFormatTheExtensionNames) {
    struct Case {
        const char* file;
        int status;
        std::string magic; // first bytes of what is written; empty: nothing written
    };
    // The extension is matched whatever its case. A bare "png" has no dot, and in "dir.png/s" the
    // dot belongs to the folder, so neither names a format.
    const Case cases[] = {
        {"s.png", 0, "\x89PNG"},
        {"s.bmp", 0, "BM"},
        {"s.jpg", 0, "\xFF\xD8\xFF"},
        {"S.JPEG", 0, "\xFF\xD8\xFF"},
        {"s.gif", 2, ""},
        {"s.tiff", 2, ""},
        {"png", 2, ""},
        {"dir.png/s", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CtlRun r = Ctl({"render", "--screen", "operation", "-o", c.file});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.magic.empty()) {
            EXPECT_NE(r.err.find(".png, .bmp or .jpg"), std::string::npos) << r.err;
            EXPECT_FALSE(work.Exists(c.file));
        } else {
            EXPECT_EQ(work.Read(c.file).substr(0, c.magic.size()), c.magic);
        }
    }
}

// diff tells definition files and images apart by content, names each
// difference, and answers with its status as cmp does.
TEST_F(VarnelCtl, DiffNamesEachDifferenceAndAnswersWithItsStatus) {
    auto record = std::make_unique<AmpSettingRecord>();
    ASSERT_TRUE(SaveDefinition(*record, work.File("before.cnf")).Ok());
    // Levels are stored in thousandths of a dB: 6000 is printed as 6 dB.
    record->volumeMaxLevel = 6000;
    record->smallGlyphPixels[0] = Colour::Rgb(255, 255, 255);
    record->glyphSizes[0] = {4, 4, 0, 0};
    ASSERT_TRUE(SaveDefinition(*record, work.File("after.cnf")).Ok());
    ASSERT_EQ(Ctl({"image", "-d", "after.cnf", "-o", "after.img"}).status, 0);

    const CtlRun differ = Ctl({"diff", "before.cnf", "after.img"});
    EXPECT_EQ(differ.status, 1) << differ.err;
    // The whole output is compared, so the order of the lines counts and an extra line fails. The
    // white dot set above gets no line of its own. The escaped bytes are a UTF-8 right arrow.
    EXPECT_EQ(differ.out, "volume max level: 10 dB \xE2\x86\x92 6 dB\n"
                          "volume font, small glyph '0': width: 0 \xE2\x86\x92 4\n"
                          "volume font, small glyph '0': height: 0 \xE2\x86\x92 4\n");

    // An image and the definition it was built from must count as equal, with the operands in the
    // opposite order from the run above.
    const CtlRun alike = Ctl({"diff", "after.img", "after.cnf"});
    EXPECT_EQ(alike.status, 0) << alike.out << alike.err;
    EXPECT_EQ(alike.out, "");

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Since 1 already means a difference, a missing file gives 2 here, unlike in the image
    // command. Nothing may reach the standard output, where it could be taken for a result.
    const Case wrong[] = {
        {{"diff", "before.cnf", "missing.cnf"}, "missing.cnf"},
        {{"diff", "before.cnf"}, "B"},
    };
    for (const Case& c : wrong) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
