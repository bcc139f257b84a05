// The "Main Panel" page's preview arithmetic: the zoom that fits the panel
// picture into the preview (200, 100, 50, 20 or 10 %, nothing in between),
// the centred picture's offsets, the power switch marker circle, and the
// volume track ends in preview pixels with the knob placed on them.
#pragma once

#include "panel/face_logic.h"

#include <string>

namespace varnel {

class PcSettingRecord;

// With the preview's client size and the picture's size.
double PreviewZoom(Size preview, Size picture);
// "%d%%" of the integer part of zoom x 100.
std::string ZoomText(double zoom);
Size ZoomedSize(double zoom, Size picture);
// Left and top offset of the zoomed picture centred in the preview; 0 on a
// side where it does not fit.
Point PreviewOffset(Size preview, Size zoomed);

struct MarkerCircle {
    Point centre;
    int radius = 0;
};
MarkerCircle PowerSwitchMarker(double zoom, Point offset, int switchX, int switchY);

struct PreviewTrack {
    Point top; // preview pixels, before the offset is added
    Point bottom;
};
// The record counts the track's heights from the picture's bottom edge.
PreviewTrack PreviewTrackEnds(double zoom, int pictureHeight, const PcSettingRecord& record);
// "TOP:%d,%d BTM:%d,%d DST:%d,%d " for the page's message box.
std::string PreviewTrackText(const PreviewTrack& track, Point offset);
// Centre of the knob for a check volume (hundredths of a dB) on the track,
// between the record's high level at the top and one dB below its low level
// at the bottom, clamped to the ends; the same rule as the front panel.
Point PreviewKnobCentre(const PreviewTrack& track, Point offset, int volume,
                        const PcSettingRecord& record);

} // namespace varnel
