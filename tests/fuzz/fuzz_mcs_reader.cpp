// Arbitrary bytes as an .mcs file: the reader must never read or write outside
// the text and the flash area, a refusal must name a line, and whatever it
// accepts must be a whole area the firmware writer can send block by block.
#include "transfer/firmware_update.h"
#include "transfer/mcs_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace varnel;

namespace {

constexpr uint32_t kArea = kFirmwareSectorCount * kFlashSectorBytes;

// Takes every frame and answers nothing: the writer only has to get going.
class NullSender : public FrameSender {
public:
    bool IsOpen() const override { return true; }
    bool SendFrame(const uint8_t* frame, std::size_t count) override {
        if (count < 2 || frame[0] != count)
            std::abort();
        ++frames;
        return true;
    }
    unsigned LineSpeed() const override { return 115200; }
    int frames = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // An exact copy, so the sanitizer sees any read past the text.
    std::vector<char> text(data, data + size);
    const ResultOf<FirmwareImage> r = ParseMcs(text.data(), text.size(), kArea, "fuzz.mcs");
    if (!r) {
        if (r.Message().rfind("fuzz.mcs", 0) != 0)
            std::abort();
        return 0;
    }
    const FirmwareImage& image = *r;
    if (image.bytes.size() != kArea || image.endAddress > kArea || image.dataBytes > 255 * size)
        std::abort();

    NullSender sender;
    TransferListener listener;
    FirmwareUpdate firmware(sender, listener);
    if (!firmware.StartUpdate(image, "fuzz.mcs", 0))
        std::abort();
    firmware.Advance(0);
    const uint8_t done[3] = {3, 't', 0};
    for (int i = 0; i < 3 && firmware.Active(); ++i)
        firmware.OnFrame(done, sizeof done, i + 1);
    if (sender.frames != 5) // 'N', 'I' and three blocks
        std::abort();
    return 0;
}
