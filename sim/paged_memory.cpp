/*
 * Splits an address into a page index and an offset, with a null page pointer standing for a page
 * of blanks. Reads allocate nothing, Write() and And() get their pages from Page(), and Blank()
 * frees them again.
 */
#include "paged_memory.h"

#include <algorithm>
#include <cstring>

namespace varnel {

// The page count rounds up: 10 bytes in pages of 4 need 3. The page size must not be zero.
PagedMemory::PagedMemory(std::size_t size_, std::size_t pageSize_, uint8_t blank_)
    : size(size_), pageSize(pageSize_), blank(blank_), pages((size_ + pageSize_ - 1) / pageSize_) {}

uint8_t PagedMemory::Byte(std::size_t address) const {
    if (address >= size)
        return blank;
    const auto& page = pages[address / pageSize];
    return page ? page[address % pageSize] : blank;
}

std::vector<uint8_t> PagedMemory::Read(std::size_t address, std::size_t count) const {
    if (address >= size)
        return {};
    count = std::min(count, size - address);
    std::vector<uint8_t> out(count, blank);
    for (std::size_t done = 0; done < count;) {
        const std::size_t at = address + done;
        // A run ends at the page edge: with 256-byte pages, 10 bytes from address 250 are copied
        // as 6 and 4.
        const std::size_t run = std::min(pageSize - at % pageSize, count - done);
        if (const auto& page = pages[at / pageSize])
            std::memcpy(out.data() + done, page.get() + at % pageSize, run);
        done += run;
    }
    return out;
}

uint8_t* PagedMemory::Page(std::size_t index) {
    auto& page = pages[index];
    if (!page) {
        page.reset(new uint8_t[pageSize]);
        // The bytes around a first write must still read as blank, and And() needs them as its
        // starting bits.
        std::memset(page.get(), blank, pageSize);
    }
    return page.get();
}

bool PagedMemory::Write(std::size_t address, const uint8_t* bytes, std::size_t count) {
    // Comparing count with the space left avoids a sum that could wrap.
    if (address > size || count > size - address)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        Page((address + i) / pageSize)[(address + i) % pageSize] = bytes[i];
    return true;
}

bool PagedMemory::And(std::size_t address, const uint8_t* bytes, std::size_t count) {
    if (address > size || count > size - address)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        Page((address + i) / pageSize)[(address + i) % pageSize] &= bytes[i];
    return true;
}

void PagedMemory::Blank(std::size_t firstPage, std::size_t count) {
    for (std::size_t i = firstPage; i < firstPage + count && i < pages.size(); ++i)
        pages[i].reset();
}

} // namespace varnel
