/*
 * Checks the mapping between stored picture paths and files on disk, in both directions. The
 * resolving tests build small trees in scratch directories, ask for a path in some spelling and
 * compare mostly by file identity, so the spelling of a returned path is usually left open. Two
 * tests move the process's working directory through a guard object, since relative names are
 * looked up from there first. The last test works on strings alone and needs no files.
 */
#include "ampconf/picture_path.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace varnel;
namespace fs = std::filesystem;

namespace {

// Parent folders come first because an output stream does not create them. The stream is a
// temporary, so the file is closed and on disk when the function returns. One byte is enough, as
// these tests go by names and not by content.
void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

// Restores the working directory however the test ends.
class WorkingDirectory {
public:
    // The old directory is saved in the initialiser, before the body changes it. If the change
    // throws, the destructor does not run, and nothing needs restoring.
    explicit WorkingDirectory(const std::string& dir) : saved_(fs::current_path()) {
        fs::current_path(dir);
    }
    // The tests declare this object after the ScratchDir it enters, so it is destroyed first and
    // the process has left that directory before the ScratchDir goes.
    ~WorkingDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

} // namespace

TEST(PicturePath, ResolvesStoredFormsAgainstARoot) {
    test::ScratchDir dir;
    Touch(fs::path(dir.Path()) / "image/amp/num/Sdb.jpg");
    Touch(fs::path(dir.Path()) / "image/amp/icons/WHITE DOT.jpg");
    const std::string root = dir.Path();
    struct Case {
        const char* what;
        std::string stored;
        std::string expected; // relative to the root; empty: not found
    };
    const Case cases[] = {
        {"backslashes as the defaults write them", "image\\amp\\num\\Sdb.jpg",
         "image/amp/num/Sdb.jpg"},
        {"forward slashes", "image/amp/num/Sdb.jpg", "image/amp/num/Sdb.jpg"},
        {"a name with a space", "image\\amp\\icons\\WHITE DOT.jpg",
         "image/amp/icons/WHITE DOT.jpg"},
        {"every component in another case", "IMAGE\\Amp\\NUM\\sDB.JPG", "image/amp/num/Sdb.jpg"},
        {"doubled separators", "image\\\\amp\\num\\\\Sdb.jpg", "image/amp/num/Sdb.jpg"},
        {"a directory", "image\\AMP\\num", "image/amp/num"},
        {"a missing file", "image\\amp\\num\\S0.jpg", ""},
        {"a missing directory on the way", "image\\pc\\Sdb.jpg", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string found = ResolvePicturePathIn(c.stored, {root});
        // An empty string means not found and is tested apart, because fs::equivalent needs
        // existing files to compare.
        if (c.expected.empty())
            EXPECT_EQ(found, "");
        else
            EXPECT_TRUE(fs::equivalent(found, fs::path(root) / c.expected)) << found;
    }
}

TEST(PicturePath, AbsolutePathIgnoresTheRoots) {
    test::ScratchDir dir;
    Touch(fs::path(dir.Path()) / "Pics/Startup.JPG");
    test::ScratchDir elsewhere;
    std::string exact = dir.Path() + "/Pics/Startup.JPG";
    // An exact absolute path must come back as the very same string, although the root given does
    // not hold it.
    EXPECT_EQ(ResolvePicturePathIn(exact, {elsewhere.Path()}), exact);
    // With no roots at all, an absolute path still gets its letter case matched: pics/startup.jpg
    // finds Pics/Startup.JPG.
    std::string otherCase = ResolvePicturePathIn(dir.Path() + "/pics/startup.jpg", {});
    ASSERT_FALSE(otherCase.empty());
    EXPECT_TRUE(fs::equivalent(otherCase, exact));
}

TEST(PicturePath, EarlierRootWinsAndExactNamesBeatCaseMatches) {
    test::ScratchDir work, installed;
    Touch(fs::path(work.Path()) / "image/a.png");
    Touch(fs::path(installed.Path()) / "image/a.png");
    Touch(fs::path(work.Path()) / "image/B.png");      // only a case match for b.png
    Touch(fs::path(installed.Path()) / "image/b.png"); // the exact name
    std::vector<std::string> roots = {work.Path(), installed.Path()};

    EXPECT_TRUE(fs::equivalent(ResolvePicturePathIn("image\\a.png", roots),
                               fs::path(work.Path()) / "image/a.png"));
    // The first root has B.png, yet the exact b.png in the second wins, so a case match may be
    // taken only after the exact name has failed in both roots.
    EXPECT_TRUE(fs::equivalent(ResolvePicturePathIn("image\\b.png", roots),
                               fs::path(installed.Path()) / "image/b.png"));
    EXPECT_TRUE(fs::equivalent(ResolvePicturePathIn("image\\b.png", {work.Path()}),
                               fs::path(work.Path()) / "image/B.png"));
}

// The installed program finds its pictures beside its binary whatever the
// working directory is.
TEST(PicturePath, FallsBackToTheInstalledPictureFolder) {
    fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    // The ".." is folded as text, without asking the disk; the root under test is normalised the
    // same way before comparing.
    fs::path installed = (exeDir / ".." / VARNEL_DATA_SUBDIR).lexically_normal();
    std::vector<std::string> roots = PictureSearchRoots();
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots[0], fs::current_path().string());
    EXPECT_EQ(fs::path(roots[1]).lexically_normal(), installed);

    // This file goes into the real data folder and not a scratch one, so the process id keeps
    // parallel runs apart.
    const std::string name = "resolver-check-" + std::to_string(::getpid()) + ".png";
    fs::path file = installed / "image" / "amp" / name;
    Touch(file);
    struct Cleanup {
        fs::path file;
        ~Cleanup() {
            // The error_code overload does not throw; an exception leaving a destructor would end
            // the program.
            std::error_code ec;
            fs::remove(file, ec);
        }
    } cleanup{file};

    test::ScratchDir unrelated;
    WorkingDirectory cwd(unrelated.Path());
    std::string found = ResolvePicturePath("image\\AMP\\" + name);
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(fs::equivalent(found, file));
}

TEST(PicturePath, ListsOnlyPictureFilesSorted) {
    test::ScratchDir dir;
    fs::path d = fs::path(dir.Path()) / "icons";
    for (const char* name : {"b.png", "A.JPG", "c.jpeg", "d.Gif", "e.bmp", "notes.txt", "png"})
        Touch(d / name);
    // A folder with a picture's name must be left out, so the extension alone does not decide.
    fs::create_directories(d / "folder.png");
    WorkingDirectory cwd(dir.Path());
    std::vector<std::string> expected = {"A.JPG", "b.png", "c.jpeg", "d.Gif", "e.bmp"};
    EXPECT_EQ(ListPictureFiles("ICONS"), expected);
    EXPECT_TRUE(ListPictureFiles("missing").empty());
}

// A window shows a stored path with '/' and stores back what it shows: the
// definition file's form comes back as it was, and an edit keeps that form.
TEST(PicturePath, AShownPathGoesBackInTheStoredForm) {
    struct Case {
        const char* what;
        std::string storedBefore;
        std::string shown;
        std::string stored;
    };
    // Backslashes return only when the earlier value had them and the shown path is relative; a
    // path starting with '/' stays as chosen.
    const Case cases[] = {
        {"shown unchanged", "image\\pc\\Main.bmp", "image/pc/Main.bmp", "image\\pc\\Main.bmp"},
        {"edited", "image\\pc\\Main.bmp", "image/pc/Other.bmp", "image\\pc\\Other.bmp"},
        {"a name without a folder", "image\\pc\\Main.bmp", "Main.bmp", "Main.bmp"},
        {"a path in '/' form", "image/pc/Main.bmp", "image/pc/Other.bmp", "image/pc/Other.bmp"},
        {"nothing stored before", "", "image/pc/Main.bmp", "image/pc/Main.bmp"},
        {"a chosen absolute path", "image\\pc\\Main.bmp", "/home/u/Main.bmp", "/home/u/Main.bmp"},
        {"emptied", "image\\pc\\Main.bmp", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StoredPicturePath(c.shown, c.storedBefore), c.stored);
    }
    // The round trip a window makes when it loads a field from the record.
    for (const char* stored : {"image\\amp\\num", "image/amp/num", "C:\\pictures\\a.bmp"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(StoredPicturePath(NativeSeparators(stored), stored), stored);
    }
}
