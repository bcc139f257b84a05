// Byte vectors written as lists of ints in tests: Bytes({3, 'M', 0x80}).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace varnel::test {

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

} // namespace varnel::test
