// Decoded pictures kept by the identity of their file, so that a picture is
// decoded once however many slots name it and however often the editor's
// pages reconvert it while the user types: a file whose device, inode, size,
// modification and change times are unchanged is taken from the store, any
// other is read again. The store is bounded by the bytes of the dots it
// holds; the least recently used pictures go first. Failures are kept too,
// with their reason, so a damaged file is not decoded again either.
//
// Safe to use from any thread; a lock guards the store only, never a decode.
#pragma once

#include "ampconf/picture_decoder.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace varnel {

class PictureCache {
public:
    static constexpr std::size_t kDefaultBudgetBytes = 64u << 20;

    explicit PictureCache(std::size_t budgetBytes = kDefaultBudgetBytes);
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The one the picture conversion uses.
    static PictureCache& Shared();

    // The file at path (a real file name) read for the view.
    std::shared_ptr<const PictureRead> Read(const std::string& path, const PictureView& view);

    struct Counts {
        uint64_t hits = 0;
        uint64_t reads = 0; // files read and decoded
        std::size_t entries = 0;
        std::size_t bytes = 0;
    };
    Counts GetCounts() const;

    void Clear();

private:
    struct Key {
        uint64_t device, inode, size;
        int64_t modifiedNs, changedNs;
        PictureView view;
        bool operator==(const Key& o) const {
            return device == o.device && inode == o.inode && size == o.size &&
                   modifiedNs == o.modifiedNs && changedNs == o.changedNs && view == o.view;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        std::shared_ptr<const PictureRead> read;
        std::size_t bytes;
    };

    void DropOldest();

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_; // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;
    uint64_t hits_ = 0;
    uint64_t reads_ = 0;
};

} // namespace varnel
