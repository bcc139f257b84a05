/*
 * Finds the real file behind a picture path as the record stores it, which may use backslashes and
 * differ in case from the name on disk. ResolvePicturePath turns the separators, gathers the
 * search roots and tries the exact name in all of them before WalkComponents looks for one that
 * differs in case. File system errors count as "not found" and give an empty result, so callers
 * need no exception handling for them. StoredPicturePath goes the other way, from a path the user
 * sees to the form the record keeps.
 */
#include "ampconf/picture_path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace varnel {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for negative values, which a plain
        // char above 127 can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// With the error code, a folder that may not be searched counts as not there instead of throwing.
bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Walks the components of a relative path below base, taking the exact name
// where it exists and otherwise the first entry that matches without regard to
// case (sorted, so the choice does not depend on directory order).
std::string WalkComponents(fs::path base, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        fs::path exact = base / part;
        // A directory listing does not contain "..", so it is taken as it stands and never
        // searched for.
        if (part == ".." || Exists(exact)) {
            base = exact;
            continue;
        }
        // Also ends the walk when an earlier component turned out to be a file, since that cannot
        // be listed.
        std::error_code ec;
        fs::directory_iterator it(base.empty() ? fs::path(".") : base, ec);
        if (ec)
            return {};
        std::vector<std::string> matches;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            std::string name = it->path().filename().string();
            if (SameIgnoringCase(name, part))
                matches.push_back(name);
        }
        if (matches.empty())
            return {};
        // Capitals sort before small letters, so when both "A.bmp" and "a.bmp" match "a.BMP", the
        // first is taken.
        std::sort(matches.begin(), matches.end());
        base /= matches.front();
    }
    // Checked once more because ".." is added without a look at the disk.
    return Exists(base) ? base.string() : std::string();
}

// Empty components are dropped, so "/a//b/" gives "a" and "b". The leading slash is lost with
// them, and a caller with an absolute path has to start its walk at "/".
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

std::string ExecutableDirectory() {
    std::error_code ec;
    // The link /proc/self/exe is Linux's pointer to the running program, so the result does not
    // depend on how the program was started.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return exe.parent_path().string();
}

} // namespace

// Every backslash is changed, so a file whose real name contains one cannot be reached through a
// stored path.
std::string NativeSeparators(const std::string& stored) {
    std::string out = stored;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Keeps the form the record already had: "a/b.bmp" becomes "a\b.bmp" only if the old path had
// backslashes and no slash. With an empty old path, or an absolute new one, the path is stored as
// shown.
std::string StoredPicturePath(const std::string& shown, const std::string& storedBefore) {
    const bool backslashForm =
        storedBefore.find('\\') != std::string::npos && storedBefore.find('/') == std::string::npos;
    if (!backslashForm || shown.empty() || shown.front() == '/')
        return shown;
    std::string out = shown;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::vector<std::string> PictureSearchRoots() {
    // The order is the order of preference: the working directory comes first, and a folder named
    // by the environment last.
    std::vector<std::string> roots;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec)
        roots.push_back(cwd.string());
#ifdef VARNEL_DATA_SUBDIR
    std::string exeDir = ExecutableDirectory();
    if (!exeDir.empty())
        roots.push_back((fs::path(exeDir) / ".." / VARNEL_DATA_SUBDIR).lexically_normal().string());
#endif
    // A program run from its build tree (the tests, scripts/run.sh) is told
    // where the pictures are, since nothing is installed there.
    if (const char* extra = std::getenv("VARNEL_PICTURE_DIR"); extra && *extra)
        roots.push_back(extra);
    return roots;
}

std::string ResolvePicturePathIn(const std::string& stored, const std::vector<std::string>& roots) {
    std::string path = NativeSeparators(stored);
    // Trailing blanks come from hand-edited files and never name a real file.
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t'))
        path.pop_back();
    if (path.empty())
        return {};
    std::vector<std::string> parts = SplitComponents(path);
    // An absolute path ignores the roots, but its components may still differ in case from those
    // on disk.
    if (path.front() == '/') {
        if (Exists(path))
            return path;
        return WalkComponents("/", parts);
    }
    // The first root that has the exact name wins, so the order of roots decides between two files
    // of the same name.
    for (const std::string& root : roots) {
        if (root.empty())
            continue;
        fs::path exact = fs::path(root) / path;
        if (Exists(exact))
            return exact.string();
    }
    // Only after every root missed the exact name: a case-insensitive match in
    // the working directory must not hide an exact one in the installed folder.
    for (const std::string& root : roots) {
        if (root.empty())
            continue;
        std::string found = WalkComponents(root, parts);
        if (!found.empty())
            return found;
    }
    return {};
}

// The roots are gathered anew on each call, so a change of working directory counts from the next
// lookup.
std::string ResolvePicturePath(const std::string& stored) {
    return ResolvePicturePathIn(stored, PictureSearchRoots());
}

bool IsPictureFileName(const std::string& name) {
    static const char* const kExtensions[] = {".bmp", ".gif", ".jpg", ".jpeg", ".png"};
    for (const char* ext : kExtensions) {
        std::string e(ext);
        // The name must be longer than the extension, so a file called just ".png" is not a
        // picture.
        if (name.size() > e.size() && SameIgnoringCase(name.substr(name.size() - e.size()), e))
            return true;
    }
    return false;
}

std::vector<std::string> ListPictureFiles(const std::string& storedDirectory) {
    std::vector<std::string> names;
    // An empty directory name resolves to nothing and gives an empty list, not the contents of the
    // working directory.
    std::string dir = ResolvePicturePath(storedDirectory);
    if (dir.empty())
        return names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code typeEc;
        // Links are followed, so a link to a picture is listed, while a folder named like one is
        // left out. An entry whose type cannot be read is skipped without ending the listing.
        if (!it->is_regular_file(typeEc))
            continue;
        std::string name = it->path().filename().string();
        if (IsPictureFileName(name))
            names.push_back(name);
    }
    // Directory order is arbitrary. Names are sorted by byte value, so "B.png" comes before
    // "a.png".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace varnel
