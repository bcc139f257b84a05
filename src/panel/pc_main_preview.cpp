/*
 * Works out how a panel picture is shown in a preview area. PreviewZoom comes first; its factor
 * feeds ZoomedSize, whose result PreviewOffset needs. Track ends stay free of the offset until
 * PreviewKnobCentre adds it, while PowerSwitchMarker returns a point that already includes it.
 */
#include "panel/pc_main_preview.h"

#include "panel/pc_setting_record.h"

#include <algorithm>
#include <cstdio>

namespace varnel {

double PreviewZoom(Size preview, Size picture) {
    // An empty picture side counts as ratio 1, which avoids a division by zero.
    const double rx = picture.width == 0 ? 1.0 : static_cast<double>(preview.width) / picture.width;
    const double ry =
        picture.height == 0 ? 1.0 : static_cast<double>(preview.height) / picture.height;
    // The tighter side decides. A 1000 x 500 picture in a 400 x 300 preview has ratios 0.4 and
    // 0.6, so 0.4 is rounded down to step 0.2. Ratios below 0.1 still give 0.1, and such a picture
    // overflows the preview.
    const double r = std::min(rx, ry);
    if (r > 2)
        return 2.0;
    if (r < 0.2)
        return 0.1;
    if (r < 0.5)
        return 0.2;
    if (r < 1)
        return 0.5;
    return 1.0;
}

std::string ZoomText(double zoom) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(zoom * 100));
    return text;
}

Size ZoomedSize(double zoom, Size picture) {
    return {static_cast<int>(zoom * picture.width), static_cast<int>(zoom * picture.height)};
}

Point PreviewOffset(Size preview, Size zoomed) {
    return {zoomed.width < preview.width ? (preview.width - zoomed.width) / 2 : 0,
            zoomed.height < preview.height ? (preview.height - zoomed.height) / 2 : 0};
}

MarkerCircle PowerSwitchMarker(double zoom, Point offset, int switchX, int switchY) {
    return {
        {offset.x + static_cast<int>(zoom * switchX), offset.y + static_cast<int>(zoom * switchY)},
        static_cast<int>(20 * zoom)};
}

PreviewTrack PreviewTrackEnds(double zoom, int pictureHeight, const PcSettingRecord& record) {
    // The y axis is flipped before scaling: with a picture height of 480, zoom 0.5 and a high Y of
    // 128, the top end lies at (480 - 128) * 0.5 = 176.
    return {{static_cast<int>(zoom * record.volumeHighX),
             static_cast<int>(zoom * (pictureHeight - record.volumeHighY))},
            {static_cast<int>(zoom * record.volumeLowX),
             static_cast<int>(zoom * (pictureHeight - record.volumeLowY))}};
}

std::string PreviewTrackText(const PreviewTrack& track, Point offset) {
    char text[96];
    std::snprintf(text, sizeof text, "TOP:%d,%d BTM:%d,%d DST:%d,%d ", track.top.x, track.top.y,
                  track.bottom.x, track.bottom.y, offset.x, offset.y);
    return text;
}

Point PreviewKnobCentre(const PreviewTrack& track, Point offset, int volume,
                        const PcSettingRecord& record) {
    const int upper = record.volumeHighLevel * 100;
    const int lower = record.volumeLowLevel * 100 - 100;
    // std::clamp needs its lower bound first, so the two ends are ordered here in case the record
    // holds them reversed.
    const int v = std::clamp(volume, std::min(lower, upper), std::max(lower, upper));
    const int span = upper - lower;
    if (span == 0)
        return {offset.x + track.top.x, offset.y + track.top.y};
    // With levels 10 and -95 the span is 1000 - (-9600) = 10600. Volume 1000 gives the top end,
    // -9600 the bottom end and -4300 the middle.
    return {offset.x + track.top.x + ((v - upper) * (track.top.x - track.bottom.x)) / span,
            offset.y + track.top.y + ((v - upper) * (track.top.y - track.bottom.y)) / span};
}

} // namespace varnel
