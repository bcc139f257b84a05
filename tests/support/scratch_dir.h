// A private temporary directory that is removed with everything in it.
#pragma once

#include <string>

namespace varnel::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& contents) const;
    std::string Read(const std::string& name) const; // empty when missing
    bool Exists(const std::string& name) const;
    int EntryCount() const; // files and folders directly inside

private:
    std::string path_;
};

} // namespace varnel::test
