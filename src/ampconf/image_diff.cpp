/*
 * Turns two configurations into EEPROM image bytes and lists where they differ. The reading half
 * looks at a file's first byte and either builds an image from a definition or accepts the bytes
 * as a raw image after a size check. The comparing half walks the header field table, then the
 * picture slots, and appends its lines to one shared list, so setting differences come before
 * picture differences. Both halves lean on the layout tables, which give the names, addresses and
 * value texts.
 */
#include "ampconf/image_diff.h"

#include "ampconf/amp_down_data.h"
#include "ampconf/definition_file.h"
#include "ampconf/image_layout.h"
#include "common/bit_field.h"
#include "common/file_io.h"

#include <memory>
#include <string_view>

namespace varnel {

namespace {

constexpr const char* kArrow = " \xE2\x86\x92 "; // " → "

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Empty input gives false and then falls to the raw image size check, which rejects it.
bool LooksLikeDefinition(const std::vector<uint8_t>& bytes) {
    return !bytes.empty() && bytes[0] == ':';
}

ResultOf<ComparableImage> FromDefinition(const std::string& path,
                                         const std::vector<uint8_t>& bytes) {
    auto record = std::make_unique<AmpSettingRecord>();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const ResultOf<DefinitionLoad> loaded = LoadDefinitionFromBytes(*record, text);
    if (!loaded)
        return ResultOf<ComparableImage>::Failure(Quoted(path) + ": " + loaded.Message());
    if (loaded->truncated)
        return ResultOf<ComparableImage>::Failure(Quoted(path) +
                                                  " ends early; it looks cut short.");
    AmpDownData image(*record);
    image.BuildImage();
    // This has to come before the copy below: a limit of 0 would yield an empty image, whose
    // fields would read as zeros and be reported as settings.
    if (image.imageLimit == 0)
        return ResultOf<ComparableImage>::Failure(
            Quoted(path) + " chooses no EEPROM, so it describes no EEPROM image to compare.");
    ComparableImage out;
    out.fromDefinition = true;
    out.bytes.assign(image.imageBytes.begin(), image.imageBytes.begin() + image.imageLimit);
    return out;
}

void CompareField(const ImageField& f, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                  std::vector<std::string>& out) {
    // Unused runs can be longer than the four bytes ReadImageField can hold, so comparing them
    // here would miss differences in their leading bytes.
    if (f.style == ValueStyle::Unused || f.style == ValueStyle::Address)
        return;
    const uint32_t va = ReadImageField(a, f.address, f.bytes);
    const uint32_t vb = ReadImageField(b, f.address, f.bytes);
    if (va == vb)
        return;
    if (f.bits.empty()) {
        out.push_back(f.name + ": " + FieldValueText(f, va) + kArrow + FieldValueText(f, vb));
        return;
    }
    // Collects the bits that named parts cover. A part with shift 4 and width 2 adds ((1 << 2) -
    // 1) << 4 = 0x30. If the values are 0x41 and 0x51, the difference 0x10 lies inside that mask
    // and gets no unnamed bits line. The shift needs part widths below 32.
    uint32_t explained = 0;
    for (const ImageBits& part : f.bits) {
        const uint32_t pa = FieldAt(va, part.shift, part.width);
        const uint32_t pb = FieldAt(vb, part.shift, part.width);
        explained |= ((1u << part.width) - 1u) << part.shift;
        if (pa != pb)
            out.push_back(f.name + ", " + part.name + ": " + BitsValueText(part, pa) + kArrow +
                          BitsValueText(part, pb));
    }
    // Bits no part names differ too: say so rather than call the two alike.
    if (((va ^ vb) & ~explained) != 0)
        out.push_back(f.name + " (unnamed bits): " + FieldValueText(f, va) + kArrow +
                      FieldValueText(f, vb));
}

void ComparePicture(const PlacedPicture& pa, const PlacedPicture& pb, const std::vector<uint8_t>& a,
                    const std::vector<uint8_t>& b, std::vector<std::string>& out) {
    const std::string& name = pa.slot->name;
    // A picture of another size is named by its width and height fields.
    if (pa.size.width != pb.size.width || pa.size.height != pb.size.height)
        return;
    // The loop below indexes both images without bounds checks and relies on both pictures
    // fitting.
    if (!pa.fits || !pb.fits) {
        if (pa.fits != pb.fits)
            out.push_back(name + ": its dots reach past the end of the " +
                          (pa.fits ? "second" : "first") + " image");
        return;
    }
    const std::size_t dots = pa.size.Dots();
    std::size_t differing = 0;
    for (std::size_t i = 0; i < dots; ++i) {
        // A dot takes two bytes and counts once, even when both of them differ.
        const std::size_t at = 2 * i;
        if (a[pa.start + at] != b[pb.start + at] || a[pa.start + at + 1] != b[pb.start + at + 1])
            ++differing;
    }
    if (differing != 0)
        out.push_back(name + ": " + std::to_string(differing) + " of " + std::to_string(dots) +
                      " dots differ");
}

} // namespace

ResultOf<ComparableImage> ReadComparableImage(const std::string& path) {
    ResultOf<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxDefinitionFileSize);
    if (!bytes)
        return bytes.Status();
    if (LooksLikeDefinition(*bytes))
        return FromDefinition(path, *bytes);
    const std::size_t size = bytes->size();
    if (size < kImageHeaderSize || size > kImageSize || size % kImageBlockSize != 0)
        return ResultOf<ComparableImage>::Failure(
            Quoted(path) + " is neither a definition file nor an EEPROM image: it holds " +
            std::to_string(size) + " bytes, and an image is a whole number of 128-byte blocks " +
            "from 512 bytes to 262144.");
    ComparableImage out;
    out.bytes = std::move(*bytes);
    return out;
}

std::vector<std::string> CompareImages(const std::vector<uint8_t>& a,
                                       const std::vector<uint8_t>& b) {
    std::vector<std::string> out;
    for (const ImageField& f : ImageFields())
        CompareField(f, a, b, out);
    const std::vector<PlacedPicture> pa = PlacePictures(a);
    const std::vector<PlacedPicture> pb = PlacePictures(b);
    // Both lists hold one entry per slot in table order, so the same index means the same slot,
    // and pb is as long as pa.
    for (std::size_t i = 0; i < pa.size(); ++i)
        ComparePicture(pa[i], pb[i], a, b, out);
    return out;
}

} // namespace varnel
