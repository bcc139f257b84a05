// A memory chip's contents, kept by page: a page takes memory only once
// something is written into it, and a page never written reads as the
// chip's blank value. Starting a simulated device (many per test run, one
// per fuzz input) then costs no multi-megabyte fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace varnel {

class PagedMemory {
public:
    PagedMemory(std::size_t size, std::size_t pageSize, uint8_t blank);

    std::size_t Size() const { return size; }
    uint8_t Byte(std::size_t address) const;
    // `count` bytes from `address`, clipped to the chip.
    std::vector<uint8_t> Read(std::size_t address, std::size_t count) const;
    // Stores bytes; returns false (storing nothing) when they do not fit.
    bool Write(std::size_t address, const uint8_t* bytes, std::size_t count);
    // Programs bytes the way flash cells work: bits only go from 1 to 0.
    bool And(std::size_t address, const uint8_t* bytes, std::size_t count);
    // Returns pages [first, first + count) to the blank value.
    void Blank(std::size_t firstPage, std::size_t count);

private:
    uint8_t* Page(std::size_t index); // allocates on first use

    std::size_t size;
    std::size_t pageSize;
    uint8_t blank;
    std::vector<std::unique_ptr<uint8_t[]>> pages;
};

} // namespace varnel
