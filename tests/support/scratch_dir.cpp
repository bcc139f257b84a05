/*
 * Makes a uniquely named directory under the system's temporary directory, reads and writes whole
 * files in it by name, and deletes the tree when the object goes.
 */
#include "scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace varnel::test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer with a closing zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

ScratchDir::~ScratchDir() {
    // With an error code, remove_all reports file system errors here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& contents) const {
    // An existing file of that name is replaced.
    std::ofstream out(File(name), std::ios::binary);
    out << contents;
}

std::string ScratchDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::Exists(const std::string& name) const {
    return std::filesystem::exists(File(name));
}

int ScratchDir::EntryCount() const {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_))
        ++n;
    return n;
}

} // namespace varnel::test
