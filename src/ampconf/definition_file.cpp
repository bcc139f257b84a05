#include "ampconf/definition_file.h"

#include "ampconf/picture_convert.h"

#include "common/file_io.h"
#include "common/hex.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

namespace varnel {

namespace {

// ---------------------------------------------------------------------------
// The layout: every block, record and field in file order, with its digits.

using S = AmpSettings;

// How a number read from the file becomes the field's value.
enum class Store {
    AsRead,
    Flag,       // any non-zero digit gives 1
    MeterWidth, // outside 1 to 32 gives 12
    ChangeTime, // above what the amplifier keeps gives its largest, and a note
};

// One number at a fixed place in a record: `digits` hexadecimal characters
// of its 32-bit two's complement. Only the low digits are written, so an
// out-of-range value never widens its column and shifts the fields after it.
// A colour is one field of six digits, read as three bytes.
template <class Owner> struct FieldOf {
    int digits;
    Store store;
    bool lowerCase;
    bool colour;
    std::function<uint32_t(const Owner&)> get;
    std::function<void(Owner&, uint32_t)> set;
};
using Field = FieldOf<S>;
using Fields = std::vector<Field>;

template <class Owner, class T>
FieldOf<Owner> Hex(int digits, T Owner::*member, Store store = Store::AsRead,
                   bool lowerCase = false) {
    return {
        digits,
        store,
        lowerCase,
        false,
        [member](const Owner& o) { return static_cast<uint32_t>(static_cast<int64_t>(o.*member)); },
        [member](Owner& o, uint32_t v) { o.*member = static_cast<T>(v); }};
}

template <class Owner, class T> FieldOf<Owner> Flag(T Owner::*member) {
    return Hex(1, member, Store::Flag);
}

Field Rgb(Colour S::*member) {
    return {6,
            Store::AsRead,
            false,
            true,
            [member](const S& s) {
                const Colour& c = s.*member;
                return uint32_t{c.Red()} << 16 | uint32_t{c.Green()} << 8 | c.Blue();
            },
            [member](S& s, uint32_t v) {
                s.*member = Colour::Rgb(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                        static_cast<uint8_t>(v));
            }};
}

// The fields of one element, for every element of an array in turn.
template <class Element, std::size_t N>
Fields Each(std::array<Element, N> S::*array, const std::vector<FieldOf<Element>>& element) {
    Fields out;
    for (std::size_t i = 0; i < N; ++i)
        for (const FieldOf<Element>& f : element)
            out.push_back({f.digits, f.store, f.lowerCase, f.colour,
                           [array, i, get = f.get](const S& s) { return get((s.*array)[i]); },
                           [array, i, set = f.set](S& s, uint32_t v) { set((s.*array)[i], v); }});
    return out;
}

// One field of `digits` for every value of an array of numbers.
template <class T, std::size_t N> Fields EachValue(int digits, std::array<T, N> S::*array) {
    Fields out;
    for (std::size_t i = 0; i < N; ++i)
        out.push_back({digits, Store::AsRead, false, false,
                       [array, i](const S& s) { return static_cast<uint32_t>((s.*array)[i]); },
                       [array, i](S& s, uint32_t v) { (s.*array)[i] = static_cast<T>(v); }});
    return out;
}

Fields operator+(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Fields DisplayItems(std::array<DisplayItem, kDisplayItemCount> S::*items) {
    return Each(items,
                {Flag(&DisplayItem::shown), Hex(2, &DisplayItem::x), Hex(2, &DisplayItem::y)});
}

// A record holds either one string (a path) or a run of fields.
struct RecordLayout {
    int number;
    const char* name;
    std::string S::*text;
    const char* what; // the string, in words, for a message about it
    Fields fields;
};

RecordLayout Text(int number, const char* name, std::string S::*text, const char* what) {
    return {number, name, text, what, {}};
}
RecordLayout Numbers(int number, const char* name, Fields fields) {
    return {number, name, nullptr, nullptr, std::move(fields)};
}

// A block holds records, or every dot from `first` to `first + count` of a
// picture slot, of which the first `loaded` are read back.
struct BlockLayout {
    int number;
    const char* name;
    std::vector<RecordLayout> records;
    PictureSlot AmpSettingRecord::*slot = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t loaded = 0;
    // The picture sources whose dots the block carries.
    int firstSource = 0;
    int sources = 0;
};

constexpr int kHardwareBlock = 1;

BlockLayout Picture(int number, const char* name, PictureSlot AmpSettingRecord::*slot,
                    std::size_t first, std::size_t count, std::size_t loaded, int firstSource = 0,
                    int sources = 0) {
    return {number, name, {}, slot, first, count, loaded, firstSource, sources};
}

const std::vector<BlockLayout>& Layout() {
    using R = AmpSettingRecord;
    static const std::vector<BlockLayout> blocks = {
        {kHardwareBlock,
         "HARDBLK",
         {Numbers(1, "base",
                  {Hex(1, &S::volumeControlType), Hex(2, &S::controlInterval), Hex(2, &S::rateUp),
                   Hex(2, &S::rateDown), Hex(1, &S::volumeChip), Hex(8, &S::volumeUpperLimit),
                   Hex(8, &S::volumeLowerLimit), Hex(8, &S::volumeMaxLevel),
                   Hex(8, &S::volumeMinLevel), Hex(1, &S::chipAddress),
                   // The low byte of eight digits restores the signed gain.
                   Hex(8, &S::headphoneGain), Hex(8, &S::analogGain), Hex(1, &S::eeprom1Type),
                   Hex(1, &S::eeprom2Type), Hex(1, &S::powerControlEnable),
                   Hex(1, &S::powerSavePolarity), Hex(1, &S::csdPolarity),
                   Hex(1, &S::shutdownPolarity), Flag(&S::showStartupDisplay),
                   Flag(&S::showUntilExpired), Flag(&S::showStatus)})}},
        {2,
         "STARTUP",
         {Text(1, "sufn", &S::startupImageFile, "startup picture"),
          Numbers(2, "sudf",
                  {Hex(2, &S::startupTime), Hex(1, &S::startupBackground), Rgb(&S::startupColour),
                   Hex(1, &S::accentEnable)}),
          Text(3, "cfn", &S::accentImageFile, "accent picture"),
          Numbers(
              4, "cdf",
              Fields{Hex(2, &S::accentWidth), Hex(2, &S::accentHeight)} +
                  Each(&S::accentPoints, {Hex(1, &AccentPoint::enabled, Store::AsRead, true),
                                          Hex(2, &AccentPoint::left), Hex(2, &AccentPoint::top)})),
          Numbers(5, "blnk",
                  {Hex(1, &S::blinkType), Hex(2, &S::blinkHigh), Hex(2, &S::blinkLow),
                   Hex(2, &S::blinkOffset)})}},
        {3,
         "DISPLAY",
         {Text(1, "opeF", &S::operationImageFile, "operation picture"),
          Numbers(2, "opeD",
                  Fields{Hex(1, &S::operationBackground), Rgb(&S::operationColour)} +
                      DisplayItems(&S::operationItems)),
          Text(3, "volF", &S::changeImageFile, "volume-change picture"),
          Numbers(4, "volD",
                  Fields{Flag(&S::changeDisplayEnable),
                         Hex(2, &S::changeDisplayTime, Store::ChangeTime),
                         Hex(1, &S::changeBackground), Rgb(&S::changeColour)} +
                      DisplayItems(&S::changeItems))}},
        {11,
         "VOLUME",
         {Text(1, "dir", &S::fontDirectory, "font folder"),
          Numbers(
              2, "suff",
              {Hex(1, &S::fontSuffix), Hex(2, &S::smallDigitSpace), Hex(2, &S::largeDigitSpace)}),
          Numbers(3, "size",
                  Each(&S::glyphSizes,
                       {Hex(3, &GlyphSize::smallWidth), Hex(3, &GlyphSize::smallHeight),
                        Hex(3, &GlyphSize::largeWidth), Hex(3, &GlyphSize::largeHeight)}))}},
        {12,
         "METER",
         {Text(1, "barH", &S::meterBarHFile, "horizontal meter bar picture"),
          Text(2, "barV", &S::meterBarVFile, "vertical meter bar picture"),
          Numbers(3, "size",
                  {Hex(2, &S::meterBarHWidth), Hex(2, &S::meterBarHHeight),
                   Hex(2, &S::meterBarVWidth), Hex(2, &S::meterBarVHeight),
                   Flag(&S::meterBarHEnable), Flag(&S::meterBarVEnable),
                   Hex(2, &S::meterBarWidth, Store::MeterWidth)})}},
        {13,
         "INDICATOR",
         {Text(1, "dir", &S::indicatorDirectory, "indicator folder"),
          Numbers(2, "size",
                  Fields{Hex(1, &S::freqSpace), Hex(1, &S::indicatorSuffix)} +
                      Each(&S::iconSizes, {Hex(2, &IconSize::width), Hex(2, &IconSize::height)}))}},
        // Added after the first files were written: a file without it loads
        // with these fields as they were, and a reader that does not know the
        // number skips it by its length.
        {14,
         "JACK_REMO",
         {Numbers(1, "jack", {Hex(2, &S::jacketWidth), Hex(2, &S::jacketHeight)}),
          Numbers(2, "rfun", EachValue(2, &S::remoteFunctions))}},
        Picture(41, "DISP_SUP", &R::startupPixels, 0, kBackgroundDots, kBackgroundDots,
                kSourceStartup, 1),
        Picture(42, "DISP_CIRC", &R::accentPixels, 0, kAccentSlotDots, kAccentSlotDots,
                kSourceAccent, 1),
        Picture(43, "DISP_OPER", &R::operationPixels, 0, kBackgroundDots, kBackgroundDots,
                kSourceOperation, 1),
        Picture(44, "DISP_CHNG", &R::changePixels, 0, kBackgroundDots, kBackgroundDots,
                kSourceChange, 1),
        Picture(51, "NUMBER_S", &R::smallGlyphPixels, 0, kSmallGlyphSlotDots * kGlyphCount,
                kSmallGlyphSlotDots * kGlyphCount, kSourceSmallGlyph, kGlyphCount),
        Picture(52, "NUMBER_L", &R::largeGlyphPixels, 0, kLargeGlyphSlotDots * kGlyphCount,
                kLargeGlyphSlotDots * kGlyphCount, kSourceLargeGlyph, kGlyphCount),
        // Named like block 42; the number tells them apart.
        Picture(53, "DISP_CIRC", &R::meterPixels, 0, kMeterDots, kMeterDots, kSourceMeterBar, 2),
        // All twenty icons are written; only the fifteen in use are read
        // back, so the reserved slots keep what they hold.
        Picture(54, "INDICATOR", &R::iconPixels, 0, kIconSlotDots * kIconSlotCount,
                kIconSlotDots * kIconsInUse, kSourceIcon, kIconsInUse),
        Picture(81, "JACKET_1", &R::jacketPixels, 0, kJacketHalfDots, kJacketHalfDots),
        Picture(82, "JACKET_2", &R::jacketPixels, kJacketHalfDots, kJacketHalfDots,
                kJacketHalfDots),
    };
    return blocks;
}

} // namespace

const std::vector<SavedSetting>& SavedSettings() {
    static const std::vector<SavedSetting> settings = [] {
        std::vector<SavedSetting> out;
        for (const BlockLayout& block : Layout())
            for (const RecordLayout& record : block.records) {
                const std::string name = std::string(block.name) + "/" + record.name;
                if (record.text) {
                    out.push_back({name, [text = record.text](const S& s) { return s.*text; }});
                    continue;
                }
                for (std::size_t i = 0; i < record.fields.size(); ++i)
                    out.push_back({name + " #" + std::to_string(i + 1),
                                   [get = record.fields[i].get](const S& s) {
                                       return std::to_string(get(s));
                                   }});
            }
        return out;
    }();
    return settings;
}

namespace {

// ---------------------------------------------------------------------------
// Writing

void AppendFields(std::string& out, const Fields& fields, const S& s) {
    for (const Field& f : fields) {
        std::string digits = HexDigits(f.get(s), f.digits);
        if (f.lowerCase)
            std::transform(digits.begin(), digits.end(), digits.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out += digits;
    }
}

void AppendRecords(ConfBlockManager& m, const BlockLayout& block, const S& s) {
    for (const RecordLayout& record : block.records) {
        std::string data;
        if (record.text)
            data = s.*record.text;
        else
            AppendFields(data, record.fields, s);
        data += "\r\n";
        m.BeginRecord(record.name, record.number);
        m.AppendText(data.data(), data.size());
        m.EndRecord();
    }
}

// Six digits a dot, unset dots as black, and one line break after the last.
void AppendPicture(ConfBlockManager& m, const Colour* dots, std::size_t count) {
    constexpr std::size_t kChunk = 6 * 1024;
    std::string chunk;
    chunk.reserve(kChunk + 2);
    for (std::size_t i = 0; i < count; ++i) {
        AppendHexByte(chunk, dots[i].Red());
        AppendHexByte(chunk, dots[i].Green());
        AppendHexByte(chunk, dots[i].Blue());
        if (chunk.size() >= kChunk) {
            m.AppendText(chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    chunk += "\r\n";
    m.AppendText(chunk.data(), chunk.size());
}

// Writes every block in file order through sink(data, count); false as soon
// as the sink fails or a block does not fit the buffer.
template <class Sink> bool WriteBlocks(const AmpSettingRecord& r, Sink&& sink) {
    ConfBlockManager m;
    for (const BlockLayout& block : Layout()) {
        m.BeginBlock(block.name, block.number);
        if (block.slot)
            AppendPicture(m, (r.*block.slot).data() + block.first, block.count);
        else
            AppendRecords(m, block, r);
        const std::size_t length = m.EndBlock();
        if (m.Overflowed() || !sink(m.Data(), length))
            return false;
    }
    return true;
}

// A string the loader would cut short; saving it would not come back intact.
const RecordLayout* OverlongString(const AmpSettingRecord& r) {
    for (const BlockLayout& block : Layout())
        for (const RecordLayout& record : block.records)
            if (record.text && (r.*record.text).size() > kMaxStringRecord)
                return &record;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Reading

// Decimal digits are taken by their low four bits, whatever the character.
int64_t Decimal(std::string_view digits) {
    int64_t v = 0;
    for (char c : digits)
        v = v * 10 + (static_cast<unsigned char>(c) & 0x0F);
    return v;
}

// Values the reader changed from what the file holds, in words for the user.
using Notes = std::vector<std::string>;

uint32_t ReadField(const Field& f, const char* at, Notes& notes) {
    uint32_t v = 0;
    if (f.colour) {
        uint32_t red, green, blue;
        ReadLenientHex(ReadLenientHex(ReadLenientHex(at, 2, red), 2, green), 2, blue);
        return (red & 0xFFu) << 16 | (green & 0xFFu) << 8 | (blue & 0xFFu);
    }
    ReadLenientHex(at, f.digits, v);
    switch (f.store) {
    case Store::Flag:
        return v != 0 ? 1 : 0;
    case Store::MeterWidth:
        return (v >= 1 && v <= 32) ? v : 12;
    case Store::ChangeTime:
        // Written elsewhere, a larger time would reach the amplifier as its
        // low five bits: 60 s would become 28 s.
        if (v <= static_cast<uint32_t>(kChangeDisplayTimeMax))
            return v;
        notes.push_back("Exp. Time " + std::to_string(v) + " s in the file is more than the " +
                        std::to_string(kChangeDisplayTimeMax) +
                        " s the amplifier keeps; it was set to " +
                        std::to_string(kChangeDisplayTimeMax) + " s.");
        return kChangeDisplayTimeMax;
    case Store::AsRead:
        break;
    }
    return v;
}

// Fields are read at fixed positions; one cut off by the end of the data is
// not read, and neither is any after it, so their values stay as they were.
void ReadFields(S& s, const Fields& fields, std::string_view data, Notes& notes) {
    std::size_t pos = 0;
    for (const Field& f : fields) {
        const auto digits = static_cast<std::size_t>(f.digits);
        if (data.size() - pos < digits) {
            pos = data.size();
            continue;
        }
        f.set(s, ReadField(f, data.data() + pos, notes));
        pos += digits;
    }
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string StringField(std::string_view data) {
    data = data.substr(0, kMaxStringRecord);
    std::size_t n = data.size();
    if (n >= 2 && IsLineBreak(data[n - 2]))
        n -= 2;
    else if (n >= 1 && IsLineBreak(data[n - 1]))
        n -= 1;
    while (n > 0 && IsSpace(data[n - 1]))
        --n;
    return std::string(data.substr(0, n));
}

// `fields` runs to the end of the block body, since numbers are read by
// position; `text` is what the record's length gives, for string records.
void ReadRecord(S& s, const BlockLayout& block, int number, std::string_view fields,
                std::string_view text, Notes& notes) {
    for (const RecordLayout& record : block.records) {
        if (record.number != number)
            continue;
        if (record.text)
            s.*record.text = StringField(text);
        else
            ReadFields(s, record.fields, fields, notes);
    }
}

void ReadRecords(S& s, const BlockLayout& block, std::string_view body, Notes& notes) {
    std::size_t from = 0;
    bool first = true;
    for (;;) {
        const std::size_t star = body.find('*', from);
        if (star == std::string_view::npos || body.size() - star < kRecordHeaderLength)
            return;
        const int64_t length = Decimal(body.substr(star + 1, 4));
        const std::size_t dataStart = star + kRecordHeaderLength;
        int number = static_cast<int>(Decimal(body.substr(star + 6, 2)));
        // The hardware block's first record is its settings whatever its number.
        if (block.number == kHardwareBlock && first)
            number = 1;
        first = false;
        // A length shorter than the header is not a record anyone wrote.
        const bool sound = length >= static_cast<int64_t>(kRecordHeaderLength);
        if (sound) {
            const std::string_view fields = body.substr(dataStart);
            ReadRecord(s, block, number, fields,
                       fields.substr(0, static_cast<std::size_t>(length) - kRecordHeaderLength),
                       notes);
        }
        // Go on after the record when its length is sound, so a "*" inside a
        // picture path is not taken for the next record's header.
        const std::size_t end = star + static_cast<std::size_t>(std::max<int64_t>(length, 0));
        from = (sound && end <= body.size()) ? end : dataStart;
    }
}

// Groups of six digits as opaque colours from the block's first dot on.
void ReadPicture(AmpSettingRecord& r, const BlockLayout& block, std::string_view body) {
    Colour* dots = (r.*block.slot).data() + block.first;
    const std::size_t count = std::min(block.loaded, body.size() / 6);
    const char* p = body.data();
    for (std::size_t i = 0; i < count; ++i, p += 6) {
        uint32_t red, green, blue;
        ReadLenientHex(ReadLenientHex(ReadLenientHex(p, 2, red), 2, green), 2, blue);
        dots[i] = Colour::Rgb(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                              static_cast<uint8_t>(blue));
    }
}

const BlockLayout* FindBlock(int number) {
    for (const BlockLayout& block : Layout())
        if (block.number == number)
            return &block;
    return nullptr;
}

// Sizes that claim more dots than their slot holds cannot describe a picture
// this program stored; they become "no picture" so no reader runs off a slot.
void DropImpossibleSizes(AmpSettingRecord& r) {
    auto check = [](int32_t& w, int32_t& h, std::size_t slot) {
        if (!PictureFitsSlot(w, h, slot))
            w = h = 0;
    };
    check(r.accentWidth, r.accentHeight, kAccentSlotDots);
    for (GlyphSize& g : r.glyphSizes) {
        check(g.smallWidth, g.smallHeight, kSmallGlyphSlotDots);
        check(g.largeWidth, g.largeHeight, kLargeGlyphSlotDots);
    }
    check(r.meterBarHWidth, r.meterBarHHeight, kMeterBarSlotDots);
    check(r.meterBarVWidth, r.meterBarVHeight, kMeterBarSlotDots);
    for (IconSize& s : r.iconSizes)
        check(s.width, s.height, kIconSlotDots);
}

DefinitionLoad ParseDefinition(AmpSettingRecord& r, std::string_view text) {
    DefinitionLoad out;
    std::vector<const BlockLayout*> pictures;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t colon = text.find(':', pos);
        if (colon == std::string_view::npos)
            break;
        pos = colon + 1;
        if (text.size() - pos < kBlockHeaderLength - 1) {
            out.truncated = true;
            break;
        }
        const std::string_view header = text.substr(pos, kBlockHeaderLength - 1);
        const int64_t blockLength = Decimal(header.substr(0, 6));
        const int number = static_cast<int>(Decimal(header.substr(7, 2)));
        pos += kBlockHeaderLength - 1;
        const int64_t wanted =
            std::clamp<int64_t>(blockLength - static_cast<int64_t>(kBlockHeaderLength), 0,
                                static_cast<int64_t>(kConfBufferSize) - 1);
        const std::size_t available = std::min<std::size_t>(wanted, text.size() - pos);
        if (const BlockLayout* block = FindBlock(number)) {
            const std::string_view body = text.substr(pos, available);
            if (block->slot) {
                ReadPicture(r, *block, body);
                pictures.push_back(block);
            } else {
                ReadRecords(r, *block, body, out.notes);
            }
            ++out.blocksLoaded;
        }
        pos += available;
        if (available < static_cast<std::size_t>(wanted)) {
            out.truncated = true;
            break;
        }
    }
    if (out.blocksLoaded > 0)
        DropImpossibleSizes(r);
    // By the names the record holds once the whole file is read, wherever
    // the name records stood.
    for (const BlockLayout* block : pictures)
        MarkLoadedFromDefinition(r, block->firstSource, block->sources);
    return out;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// `source` names what was read, as a message would: "the text", "\"x.cnf\"".
ResultOf<DefinitionLoad> LoadText(AmpSettingRecord& record, std::string_view text,
                                  const std::string& source) {
    // Parsing touches the record only inside blocks it recognises, so a text
    // without any leaves the record exactly as it was.
    DefinitionLoad load = ParseDefinition(record, text);
    if (load.blocksLoaded == 0)
        return Result::Failure(
            Say("Not a definition file: %s holds no setting or picture block.", source.c_str()));
    load.message = "Loaded " + source +
                   (load.truncated ? ", but it ends early: settings after that point keep "
                                     "their previous values."
                                   : ".");
    for (const std::string& note : load.notes)
        load.message += " " + note;
    return load;
}

} // namespace

// ---------------------------------------------------------------------------

ConfBlockManager::ConfBlockManager() : buffer_(kConfBufferSize) {}

void ConfBlockManager::BeginBlock(const char* name, int number) {
    char header[kBlockHeaderLength + 1];
    std::snprintf(header, sizeof header, ":bbbbbb-%02u-%-9.9s\r\n",
                  static_cast<unsigned>(number) % 100u, name);
    for (char* c = header + 11; c < header + 20; ++c)
        if (*c == ' ')
            *c = '-';
    std::memcpy(buffer_.data(), header, kBlockHeaderLength);
    blockLength_ = kBlockHeaderLength;
    inRecord_ = false;
}

void ConfBlockManager::BeginRecord(const char* name, int number) {
    if (blockLength_ + kRecordHeaderLength > buffer_.size()) {
        overflowed_ = true;
        return;
    }
    char header[kRecordHeaderLength + 1];
    std::snprintf(header, sizeof header, "*rrrr-%02u-%-4.4s-", static_cast<unsigned>(number) % 100u,
                  name);
    for (char* c = header + 9; c < header + 13; ++c)
        if (*c == ' ')
            *c = '-';
    std::memcpy(buffer_.data() + blockLength_, header, kRecordHeaderLength);
    recordStart_ = blockLength_;
    recordLength_ = kRecordHeaderLength;
    blockLength_ += kRecordHeaderLength;
    inRecord_ = true;
}

void ConfBlockManager::AppendText(const char* text, std::size_t count) {
    if (count > buffer_.size() - blockLength_) {
        overflowed_ = true;
        count = buffer_.size() - blockLength_;
    }
    std::memcpy(buffer_.data() + blockLength_, text, count);
    blockLength_ += count;
    if (inRecord_)
        recordLength_ += count;
}

void ConfBlockManager::EndRecord() {
    if (!inRecord_)
        return;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(recordLength_ % 10000));
    std::memcpy(buffer_.data() + recordStart_ + 1, digits, 4);
    inRecord_ = false;
}

std::size_t ConfBlockManager::EndBlock() {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(blockLength_ % 1000000));
    std::memcpy(buffer_.data() + 1, digits, 6);
    return blockLength_;
}

std::string FormatDefinition(const AmpSettingRecord& record) {
    std::string text;
    text.reserve(1600000);
    WriteBlocks(record, [&](const char* data, std::size_t n) {
        text.append(data, n);
        return true;
    });
    return text;
}

Result SaveDefinition(const AmpSettingRecord& record, const std::string& path,
                      const SafeFileWriter::BeforeReplace& beforeReplace) {
    if (const RecordLayout* s = OverlongString(record))
        return Result::Failure(std::string("The definition was not saved: the ") + s->what +
                               " path is longer than " + std::to_string(kMaxStringRecord) +
                               " characters. Choose a shorter path.");
    SafeFileWriter writer(path);
    const bool ok =
        writer.Open() &&
        WriteBlocks(record, [&](const char* d, std::size_t n) { return writer.Write(d, n); }) &&
        writer.Commit(beforeReplace);
    if (ok)
        return Result::Success();
    const std::string why =
        writer.Error().empty() ? std::string("a block did not fit its buffer") : writer.Error();
    return Result::Failure(Say("The definition was not saved (%s). Any previous %s is unchanged.",
                               why.c_str(), Quoted(path).c_str()));
}

ResultOf<DefinitionLoad> LoadDefinitionFromBytes(AmpSettingRecord& record, std::string_view text) {
    return LoadText(record, text, "the text");
}

ResultOf<DefinitionLoad> LoadDefinition(AmpSettingRecord& record, const std::string& path) {
    const ResultOf<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxDefinitionFileSize);
    if (!bytes)
        return bytes.Status();
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return LoadText(record, text, Quoted(path));
}

} // namespace varnel
