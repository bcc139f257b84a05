// The record the amp settings dialog edits, and the views that follow it.
// Every user edit goes through Edit: the field is stored, the record is
// marked modified and every view hears which part of the record changed, so
// each preview on every page draws the record as it now is, whichever page
// made the edit.
//
// The model outlives no view it must reach: a view's subscription ends with
// it, and one that outlives the model (windows are destroyed after their
// dialog's members) simply hears nothing more.
#pragma once

#include "ampconf/amp_setting_record.h"

#include <functional>
#include <memory>
#include <vector>

namespace varnel {

// What an edit changed, as the previews draw it.
enum class RecordPart {
    Undrawn,   // kept in the record, drawn by no preview (hardware, timings)
    Screens,   // the operation and volume-change screens' layout and backgrounds
    Glyphs,    // the volume font's pictures
    Icons,     // the indicator icons
    MeterBars, // the level meter bars and their switches
    Startup,   // the startup background, its time, the accent points and blink
    Accent,    // the accent picture
    Everything // the whole record (loaded, reset)
};

// The display checkers draw the screens with the glyphs, icons and bars.
bool ScreensShow(RecordPart part);
// The startup preview draws the startup screen with the accent.
bool StartupShows(RecordPart part);
// A preview of one kind of picture (glyph, icon, bar, accent box) redraws
// for a change of that kind, and for everything.
bool PicturesOf(RecordPart kind, RecordPart part);

class RecordModel {
public:
    using Listener = std::function<void(RecordPart)>;

    // Not owned; the record outlives the model.
    explicit RecordModel(AmpSettingRecord& record);
    ~RecordModel();
    RecordModel(const RecordModel&) = delete;
    RecordModel& operator=(const RecordModel&) = delete;

    AmpSettingRecord& Record() const { return record_; }

    // Ends its view's hearing when it goes.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();
        void End();

    private:
        friend class RecordModel;
        struct Shared;
        Subscription(std::weak_ptr<Shared> shared, int id) : shared_(std::move(shared)), id_(id) {}
        std::weak_ptr<Shared> shared_;
        int id_ = 0;
    };

    // `listener` hears every change from now on, until the subscription ends.
    [[nodiscard]] Subscription Follow(Listener listener);

    // A user's edit: `store` writes into the record, which is then marked
    // modified, and every view hears `part`.
    template <typename Store> void Edit(RecordPart part, Store&& store) {
        store(record_);
        record_.modified = 1;
        Tell(part);
    }
    // Every view hears `part`, for a change that is no user's edit (pictures
    // converted again when the record is shown).
    void Tell(RecordPart part);

private:
    AmpSettingRecord& record_;
    std::shared_ptr<Subscription::Shared> shared_;
};

} // namespace varnel
