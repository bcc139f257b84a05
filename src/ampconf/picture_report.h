// What the picture conversion tells its caller about files it could not use
// as they are: refused for their size, undecodable, or decoded past damage.
// A missing file is no warning: the record names files that need not exist
// (a glyph under another extension), and the slot's size 0 already says so.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace varnel {

struct PictureWarning {
    std::string file;   // the file as found on disk
    std::string reason; // a sentence a user can act on, without the file name
};

// Collects warnings from one or more conversions, in the order they happen.
class PictureReport {
public:
    void Add(std::string file, std::string reason) {
        warnings.push_back({std::move(file), std::move(reason)});
    }
    bool Empty() const { return warnings.empty(); }
    const std::vector<PictureWarning>& Warnings() const { return warnings; }
    void Clear() { warnings.clear(); }

private:
    std::vector<PictureWarning> warnings;
};

} // namespace varnel
