/*
 * Resets a record by assigning fresh settings over its base part, then clearing the picture slots
 * and remembered file names.
 */
#include "ampconf/amp_setting_record.h"

namespace varnel {

void AmpSettingRecord::ApplyDefaults() {
    static_cast<AmpSettings&>(*this) = AmpSettings{};
    // A new picture slot must be listed here too, or it would keep its old picture.
    PictureSlot* slots[] = {&startupPixels,    &accentPixels,    &smallGlyphPixels,
                            &largeGlyphPixels, &operationPixels, &changePixels,
                            &jacketPixels,     &meterPixels,     &iconPixels};
    for (PictureSlot* slot : slots)
        slot->Clear();
    loadedFromDefinition.fill(std::string());
}

} // namespace varnel
