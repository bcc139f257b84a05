// A fixed-size block of colours that one of the record's pictures lives in.
#pragma once

#include "common/colour.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace varnel {

// The size is fixed when the record is built and never changes afterwards:
// there is deliberately no resize, and copying from a slot of another size
// copies only the common part, so a pointer into a slot stays valid for the
// life of the record and every writer can clip against size().
class PictureSlot {
public:
    explicit PictureSlot(std::size_t count) : count_(count), dots_(new Colour[count]) {}
    PictureSlot(const PictureSlot& other) : PictureSlot(other.count_) { CopyFrom(other); }
    PictureSlot& operator=(const PictureSlot& other) {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    std::size_t size() const { return count_; }
    Colour* data() { return dots_.get(); }
    const Colour* data() const { return dots_.get(); }
    Colour& operator[](std::size_t i) { return dots_[i]; }
    const Colour& operator[](std::size_t i) const { return dots_[i]; }
    Colour* begin() { return data(); }
    Colour* end() { return data() + count_; }
    const Colour* begin() const { return data(); }
    const Colour* end() const { return data() + count_; }

    // Sets every dot to unset, which draws and encodes as black.
    void Clear() { std::fill(begin(), end(), Colour{}); }

private:
    void CopyFrom(const PictureSlot& other) {
        std::copy_n(other.data(), std::min(count_, other.count_), data());
    }

    std::size_t count_;
    std::unique_ptr<Colour[]> dots_;
};

} // namespace varnel
