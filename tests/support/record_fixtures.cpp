/*
 * Builds setting records with known contents and reports how two records, or two texts, differ.
 * The fill functions change a record in place and can be layered, a later one overwriting what an
 * earlier one set. The comparison functions return names in a fixed order, an empty list meaning
 * no difference, and Join turns such a list into one line for a failure message. Saved settings,
 * unsaved fields and pictures are compared separately, so a test can expect one group to match
 * while another does not.
 */
#include "record_fixtures.h"

#include "ampconf/definition_file.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace varnel::test {

// Most fields get fixed values, but the accent points and the items' shown flags are derived from
// what the record already holds. The result therefore depends on the starting record, and a second
// call would turn those flags back.
void ChangeEveryField(AmpSettingRecord& r) {
    r.modified = 1;
    r.volumeControlType = 0;
    r.controlInterval = 10;
    r.rateUp = 100;
    r.rateDown = 60;
    r.volumeChip = 4;
    r.volumeUpperLimit = 31500;
    r.volumeLowerLimit = -111500;
    r.volumeMaxLevel = -2000;
    r.volumeMinLevel = -100000;
    r.chipAddress = 7;
    r.headphoneGain = -31;
    r.analogGain = -12;
    r.eeprom1Type = 2;
    r.eeprom2Type = 1;
    r.powerControlEnable = 0;
    r.powerSavePolarity = 1;
    r.csdPolarity = 0;
    r.shutdownPolarity = 1;
    r.showStartupDisplay = 0;
    r.showUntilExpired = 1;
    r.showStatus = 1;

    r.startupBackground = 1;
    r.startupColour = Colour::Rgb(12, 34, 56);
    r.startupImageFile = "pictures/other start.png";
    r.startupTime = 200;
    r.accentEnable = 0;
    r.accentImageFile = "C:\\pics\\dot.bmp";
    r.accentWidth = 24;
    r.accentHeight = 17;
    // Each point moves from where it was: one that is enabled at left 5, top 8 becomes disabled at
    // 15, 58.
    for (AccentPoint& p : r.accentPoints)
        p = {static_cast<uint8_t>(p.enabled ? 0 : 1), p.left + 10, p.top + 50};
    r.blinkType = 1;
    r.blinkHigh = 250;
    r.blinkLow = 3;
    r.blinkOffset = 77;

    r.operationBackground = 0;
    r.operationColour = Colour::Rgb(200, 100, 50);
    r.operationImageFile = "op.png";
    r.changeDisplayEnable = 0;
    r.changeDisplayTime = 31;
    r.changeBackground = 1;
    r.changeColour = Colour::Rgb(1, 2, 3);
    r.changeImageFile = "image/amp/change2.bmp";
    for (int i = 0; i < kDisplayItemCount; ++i) {
        const auto& op = r.operationItems[i];
        // Positions differ for each item, so exchanged items or exchanged coordinates show up:
        // item 0 gets 159 and 3, item 1 gets 158 and 14.
        r.operationItems[i] = {static_cast<uint8_t>(op.shown ? 0 : 1), 159 - i, 3 + 11 * i};
        const auto& ch = r.changeItems[i];
        r.changeItems[i] = {static_cast<uint8_t>(ch.shown ? 0 : 1), 5 + 13 * i, 126 - i};
    }

    r.fontDirectory = "fonts/led";
    r.fontSuffix = 3;
    r.smallDigitSpace = 0;
    r.largeDigitSpace = 9;
    // The first number repeats in a cycle of four up to glyph 10 and is 36 from glyph 11 on, while
    // the other three change with each glyph. Glyph 5 gets 21, 19, 59 and 45.
    for (int g = 0; g < kGlyphCount; ++g)
        r.glyphSizes[g] = {g < 11 ? 20 + g % 4 : 36, 24 - g, 64 - g, 40 + g};

    r.meterBarHEnable = 0;
    r.meterBarVEnable = 0;
    r.meterBarHFile = "bars/h.png";
    r.meterBarVFile = "bars/v.png";
    r.meterBarHWidth = 150;
    r.meterBarHHeight = 30;
    r.meterBarVWidth = 6;
    r.meterBarVHeight = 160;
    r.meterBarWidth = 32;

    r.indicatorDirectory = "icons/dark";
    r.freqSpace = 15;
    r.indicatorSuffix = 0;
    for (int i = 0; i < kIconSlotCount; ++i)
        r.iconSizes[i] = {64 - i, 24 - i};
    r.jacketWidth = 100;
    r.jacketHeight = 90;
    for (int k = 0; k < kRemoteKeyCount; ++k) {
        // Codes and functions both count up with the key, so a shifted table is noticed: key 2
        // gets code 0xA5000002 and function 42.
        r.remoteCodes[k] = 0xA5000000u + static_cast<uint32_t>(k);
        r.remoteFunctions[k] = static_cast<uint8_t>(40 + k);
    }
}

void FillEveryPicture(AmpSettingRecord& r, int seed) {
    // The order of this list gives each slot its number n, from 1 to 9, which goes into the
    // colours. Reordering it changes the contents produced for the same seed.
    PictureSlot* slots[] = {&r.startupPixels,    &r.accentPixels,    &r.smallGlyphPixels,
                            &r.largeGlyphPixels, &r.operationPixels, &r.changePixels,
                            &r.jacketPixels,     &r.meterPixels,     &r.iconPixels};
    int n = 0;
    for (PictureSlot* slot : slots) {
        ++n;
        // Red repeats after 256 dots and green steps every 251, so dots one red cycle apart still
        // differ in green. The casts keep the low eight bits: with seed 1, dot 300 of the first
        // slot gets red 53 (2101 modulo 256), green 32 and blue 14.
        for (std::size_t i = 0; i < slot->size(); ++i)
            (*slot)[i] = Colour::Rgb(static_cast<uint8_t>(i * 7 + seed),
                                     static_cast<uint8_t>(i / 251 + n * 31),
                                     static_cast<uint8_t>(seed * 13 + n));
    }
}

void MarkEveryPicture(AmpSettingRecord& r) {
    PictureSlot* slots[] = {&r.startupPixels,    &r.accentPixels,    &r.smallGlyphPixels,
                            &r.largeGlyphPixels, &r.operationPixels, &r.changePixels,
                            &r.jacketPixels,     &r.meterPixels,     &r.iconPixels};
    int n = 0;
    for (PictureSlot* slot : slots) {
        ++n;
        // A slot needs at least four dots for the marks to stay apart; with exactly four they fall
        // on dots 0, 1, 2 and 3. The slot's number n is part of three of the colours, so exchanged
        // slots can be told apart.
        const std::size_t last = slot->size() - 1;
        (*slot)[0] = Colour::Rgb(0xAB, static_cast<uint8_t>(n), 0xEF);
        (*slot)[1] = Colour{0x12, 0x34, 0x56, false};
        (*slot)[slot->size() / 2] = Colour::Rgb(0xFF, 0x0A, static_cast<uint8_t>(0xC0 + n));
        (*slot)[last] = Colour::Rgb(static_cast<uint8_t>(n * 17), 0xFE, 0x01);
    }
}

void MakeReferenceRecord(AmpSettingRecord& r) {
    ChangeEveryField(r);
    MarkEveryPicture(r);
    // These three assignments must follow ChangeEveryField, which would replace them with 159, 200
    // and a flag of 0 or 1.
    r.operationItems[0].x = 300;
    r.startupTime = -1;
    r.accentPoints[3].enabled = 11;
}

std::string ReadReferenceFile(const std::string& name) {
    // The test build names the source tree for the default pictures; the
    // reference files live in the same tree.
#ifdef VARNEL_TEST_DATA_DIR
    const std::string dir = VARNEL_TEST_DATA_DIR;
#else
    // Without the variable the path is relative, so the tests must then run from the top of the
    // source tree.
    const char* tree = std::getenv("VARNEL_PICTURE_DIR");
    const std::string dir = tree ? std::string(tree) + "/tests/data" : std::string("tests/data");
#endif
    const std::string path = dir + "/" + name;
    // Binary mode keeps line endings as stored, so the bytes can be compared exactly.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // This marks the test as failed but does not stop it, so the caller goes on with an empty
        // string.
        ADD_FAILURE() << "reference file " << path
                      << " not found: run the tests through ctest, or set VARNEL_PICTURE_DIR "
                         "to the source tree";
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string FirstDifference(const std::string& a, const std::string& b) {
    // The form with both ends stops at the end of the shorter text. For "abc" and "abcd" the
    // difference is therefore at byte 3, although all the shared bytes match.
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end())
        return {};
    const auto at = static_cast<std::size_t>(ia - a.begin());
    // The excerpt starts up to 20 bytes before the difference and is at most 40 long: a difference
    // at byte 50 shows bytes 30 to 69. The start never exceeds either text's length, which substr
    // requires.
    const std::size_t from = at < 20 ? 0 : at - 20;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(at) + ": \"" + a.substr(from, 40) +
           "\" against \"" + b.substr(from, 40) + "\"";
}

namespace {

// Collects the names of unequal fields in the order they are checked. For a Colour the compiler
// prefers the plain overload to the template, so only red, green and blue count there.
class Differences {
public:
    template <class T> void Check(const std::string& name, const T& a, const T& b) {
        if (!(a == b))
            names_.push_back(name);
    }
    void Check(const std::string& name, const Colour& a, const Colour& b) {
        if (a.Red() != b.Red() || a.Green() != b.Green() || a.Blue() != b.Blue())
            names_.push_back(name);
    }
    std::vector<std::string> names_;
};

// Expects locals named d, a and b where it is used; the field's own spelling becomes the reported
// name.
#define CHECK_FIELD(f) d.Check(#f, a.f, b.f)

} // namespace

// Walks the definition file's own list of what it carries, so a field added
// to the file is compared here without anyone listing it.
std::vector<std::string> DifferingSavedFields(const AmpSettingRecord& a,
                                              const AmpSettingRecord& b) {
    std::vector<std::string> names;
    // Names come out in the order of the list, and equality is decided on what each setting's
    // value function returns.
    for (const SavedSetting& setting : SavedSettings())
        if (setting.value(a) != setting.value(b))
            names.push_back(setting.name);
    return names;
}

// The glyphs, icons, accent and meter bars keep their filled dots; only their sizes become zero.
// Call this after ChangeEveryField, which would set the sizes again.
void KeepOnlyBackgrounds(AmpSettingRecord& r, int seed) {
    FillEveryPicture(r, seed);
    for (GlyphSize& g : r.glyphSizes)
        g = {};
    for (IconSize& s : r.iconSizes)
        s = {};
    r.accentWidth = r.accentHeight = 0;
    r.meterBarHWidth = r.meterBarHHeight = 0;
    r.meterBarVWidth = r.meterBarVHeight = 0;
}

std::vector<std::string> DifferingUnsavedFields(const AmpSettingRecord& a,
                                                const AmpSettingRecord& b) {
    Differences d;
    CHECK_FIELD(modified);
    CHECK_FIELD(remoteCodes);
    return d.names_;
}

#undef CHECK_FIELD

std::vector<std::string> DifferingPictures(const AmpSettingRecord& a, const AmpSettingRecord& b) {
    // Holds references, so the table copies no pictures and is valid only while both records live.
    struct Slot {
        const char* name;
        const PictureSlot& a;
        const PictureSlot& b;
    };
    const Slot slots[] = {
        {"startupPixels", a.startupPixels, b.startupPixels},
        {"accentPixels", a.accentPixels, b.accentPixels},
        {"smallGlyphPixels", a.smallGlyphPixels, b.smallGlyphPixels},
        {"largeGlyphPixels", a.largeGlyphPixels, b.largeGlyphPixels},
        {"operationPixels", a.operationPixels, b.operationPixels},
        {"changePixels", a.changePixels, b.changePixels},
        {"jacketPixels", a.jacketPixels, b.jacketPixels},
        {"meterPixels", a.meterPixels, b.meterPixels},
        {"iconPixels", a.iconPixels, b.iconPixels},
    };
    std::vector<std::string> out;
    for (const Slot& s : slots) {
        // The bound comes from a's slot, so b's slot must be at least as long.
        for (std::size_t i = 0; i < s.a.size(); ++i) {
            const Colour &x = s.a[i], &y = s.b[i];
            if (x.Red() != y.Red() || x.Green() != y.Green() || x.Blue() != y.Blue()) {
                out.push_back(std::string(s.name) + " from dot " + std::to_string(i));
                // One entry per slot is enough: after a shift nearly every dot could differ, and
                // the list would be unreadable.
                break;
            }
        }
    }
    return out;
}

std::string Join(const std::vector<std::string>& names) {
    std::ostringstream out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out << (i ? ", " : "") << names[i];
    return out.str();
}

} // namespace varnel::test
