/*
 * A read starts with a stat of the file: what it reports, together with the view, makes the key
 * looked up in a hash index over a list kept in order of use. A hit moves its entry to the front;
 * a miss decodes with the lock released, then locks again to store the result, dropping entries
 * from the back until it fits. List, index and byte count change together under the one mutex, so
 * an index entry points at a live list node.
 */
#include "ampconf/picture_cache.h"

#include <functional>

#include <sys/stat.h>

namespace varnel {

namespace {

// What an entry costs beyond its dots: the entry, its reason text, the map.
constexpr std::size_t kEntryOverheadBytes = 256;

// The fixed part makes even a read without dots use up budget, so a long run of failures cannot
// grow the store without bound.
std::size_t CostOf(const PictureRead& read) {
    return read.picture.dots.size() * sizeof(Colour) + read.problem.size() + kEntryOverheadBytes;
}

void Mix(std::size_t& seed, uint64_t value) {
    seed ^= std::hash<uint64_t>()(value) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

} // namespace

std::size_t PictureCache::KeyHash::operator()(const Key& k) const {
    std::size_t seed = 0;
    // Equal keys must hash alike, so mix in only what operator== compares.
    Mix(seed, k.device);
    Mix(seed, k.inode);
    Mix(seed, k.size);
    Mix(seed, static_cast<uint64_t>(k.modifiedNs));
    Mix(seed, static_cast<uint64_t>(k.changedNs));
    Mix(seed, static_cast<uint64_t>(k.view.cut));
    Mix(seed, static_cast<uint64_t>(k.view.maxWidth));
    Mix(seed, static_cast<uint64_t>(k.view.maxHeight));
    return seed;
}

PictureCache::PictureCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

PictureCache& PictureCache::Shared() {
    static PictureCache cache;
    return cache;
}

std::shared_ptr<const PictureRead> PictureCache::Read(const std::string& path,
                                                      const PictureView& view) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Nothing to know it by: read it to say why it is no picture.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++reads_;
        }
        return std::make_shared<const PictureRead>(ReadPictureFile(path, view));
    }
    // The stat precedes the decode: if the file changes in between, the newer dots sit under the
    // older identity, which a later stat with other times no longer matches.
    const Key key{static_cast<uint64_t>(st.st_dev),
                  static_cast<uint64_t>(st.st_ino),
                  static_cast<uint64_t>(st.st_size),
                  int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                  int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec,
                  view};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found != index_.end()) {
            // splice relinks the node without copying it, so the iterator held in the index stays
            // valid.
            entries_.splice(entries_.begin(), entries_, found->second);
            ++hits_;
            return found->second->read;
        }
        ++reads_;
    }
    // Decoded without the lock: another thread may read the same file at the
    // same time, and the second result simply replaces the first.
    auto read = std::make_shared<const PictureRead>(ReadPictureFile(path, view));
    const std::size_t cost = CostOf(*read);
    std::lock_guard<std::mutex> lock(mutex_);
    if (cost > budget_)
        return read; // kept by the caller only
    auto found = index_.find(key);
    if (found != index_.end()) {
        bytes_ -= found->second->bytes;
        entries_.erase(found->second);
        index_.erase(found);
    }
    // cost is at most budget_ here, so an emptied list always leaves room.
    while (!entries_.empty() && bytes_ + cost > budget_)
        DropOldest();
    entries_.push_front(Entry{key, read, cost});
    index_.emplace(key, entries_.begin());
    bytes_ += cost;
    return read;
}

void PictureCache::DropOldest() {
    // last refers into the node, so its bytes and key are used before pop_back destroys it.
    const Entry& last = entries_.back();
    bytes_ -= last.bytes;
    index_.erase(last.key);
    entries_.pop_back();
}

PictureCache::Counts PictureCache::GetCounts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Counts c;
    c.hits = hits_;
    c.reads = reads_;
    c.entries = entries_.size();
    c.bytes = bytes_;
    return c;
}

void PictureCache::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

} // namespace varnel
