// Small text helpers every kind of test uses: whether a text holds a part,
// and a whole file's bytes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace varnel::test {

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The file's bytes as they stand; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace varnel::test
