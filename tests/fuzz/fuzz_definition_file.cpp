// Arbitrary bytes as a definition file: loading must never read or write
// outside the record, and whatever it loads must keep the record's picture
// sizes inside their slots and be safe to build an image from.

#include "ampconf/amp_down_data.h"
#include "ampconf/definition_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

using namespace varnel;

namespace {

void RequireFits(int32_t width, int32_t height, std::size_t slot) {
    if (!PictureFitsSlot(width, height, slot))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static auto record = std::make_unique<AmpSettingRecord>();
    static auto image = std::make_unique<AmpDownData>(*record);
    record->ApplyDefaults();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)LoadDefinitionFromBytes(*record, text);

    const AmpSettingRecord& r = *record;
    RequireFits(r.accentWidth, r.accentHeight, kAccentSlotDots);
    for (const GlyphSize& g : r.glyphSizes) {
        RequireFits(g.smallWidth, g.smallHeight, kSmallGlyphSlotDots);
        RequireFits(g.largeWidth, g.largeHeight, kLargeGlyphSlotDots);
    }
    RequireFits(r.meterBarHWidth, r.meterBarHHeight, kMeterBarSlotDots);
    RequireFits(r.meterBarVWidth, r.meterBarVHeight, kMeterBarSlotDots);
    for (const IconSize& s : r.iconSizes)
        RequireFits(s.width, s.height, kIconSlotDots);
    if (r.meterBarWidth < 1 || r.meterBarWidth > 32)
        std::abort();

    image->BuildImage();
    if (image->imageEnd < kImageHeaderSize)
        std::abort();

    return 0;
}
