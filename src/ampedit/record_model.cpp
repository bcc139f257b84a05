/*
 * Keeps the list of listeners to a record and tells them which part of it changed. Follow adds a
 * listener under a fresh number and hands back a Subscription that holds only that number and a
 * weak pointer to the list, so ending one after the model is gone does nothing. Tell goes by the
 * numbers, not by places in the list, because a listener may change the list while it runs.
 */
#include "ampedit/record_model.h"

#include <algorithm>
#include <utility>

namespace varnel {

struct RecordModel::Subscription::Shared {
    // Starts at 1 so that 0, the number of an ended or moved-from subscription, matches no entry.
    int nextId = 1;
    std::vector<std::pair<int, Listener>> listeners;
};

bool ScreensShow(RecordPart part) {
    switch (part) {
    case RecordPart::Screens:
    case RecordPart::Glyphs:
    case RecordPart::Icons:
    case RecordPart::MeterBars:
    case RecordPart::Everything:
        return true;
    default:
        return false;
    }
}

bool StartupShows(RecordPart part) {
    return part == RecordPart::Startup || part == RecordPart::Accent ||
           part == RecordPart::Everything;
}

bool PicturesOf(RecordPart kind, RecordPart part) {
    return part == kind || part == RecordPart::Everything;
}

RecordModel::RecordModel(AmpSettingRecord& record)
    : record_(record), shared_(std::make_shared<Subscription::Shared>()) {}

RecordModel::~RecordModel() = default;

RecordModel::Subscription::Subscription(Subscription&& other) noexcept
    : shared_(std::move(other.shared_)), id_(other.id_) {
    other.id_ = 0;
}

RecordModel::Subscription& RecordModel::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The old subscription ends first: once its number is overwritten, nothing could take its
        // listener off the list.
        End();
        shared_ = std::move(other.shared_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

RecordModel::Subscription::~Subscription() {
    End();
}

void RecordModel::Subscription::End() {
    if (std::shared_ptr<Shared> shared = shared_.lock()) {
        auto& list = shared->listeners;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const auto& entry) { return entry.first == id_; }),
                   list.end());
    }
    shared_.reset();
    id_ = 0;
}

RecordModel::Subscription RecordModel::Follow(Listener listener) {
    const int id = shared_->nextId++;
    shared_->listeners.emplace_back(id, std::move(listener));
    return Subscription(shared_, id);
}

void RecordModel::Tell(RecordPart part) {
    // A view may end its own or another's subscription while it hears (a page
    // destroyed by what it does): each one still subscribed hears once.
    std::vector<int> ids;
    for (const auto& entry : shared_->listeners)
        ids.push_back(entry.first);
    // Keeps the list alive even if a listener destroys the model; the loop below uses no member.
    const std::shared_ptr<Subscription::Shared> keep = shared_;
    // With listeners 1, 2 and 3, if 1 ends 3, then 3 is not found and is skipped; a 4 added
    // meanwhile is not among the numbers and hears from the next change on.
    for (int id : ids) {
        auto& list = keep->listeners;
        auto it = std::find_if(list.begin(), list.end(),
                               [id](const auto& entry) { return entry.first == id; });
        if (it == list.end())
            continue;
        Listener listener = it->second; // a copy: the list may change under it
        listener(part);
    }
}

} // namespace varnel
