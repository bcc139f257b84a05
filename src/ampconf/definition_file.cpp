#include "ampconf/definition_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnel {

namespace {

// ---------------------------------------------------------------------------
// Writing

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

// Only the low digits of the value are written, so an out-of-range field can
// never widen its column and shift every field after it.
void AppendHex(std::string& out, uint32_t value, int digits, bool lowerCase = false) {
    const char* table = lowerCase ? kLowerHex : kUpperHex;
    for (int i = digits - 1; i >= 0; --i)
        out.push_back(table[(value >> (4 * i)) & 0x0Fu]);
}

template <class T> uint32_t Bits(T value) {
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

void H1(std::string& out, uint32_t v) {
    AppendHex(out, v, 1);
}
void H2(std::string& out, uint32_t v) {
    AppendHex(out, v, 2);
}
void H3(std::string& out, uint32_t v) {
    AppendHex(out, v, 3);
}
void H8(std::string& out, uint32_t v) {
    AppendHex(out, v, 8);
}

void Rgb(std::string& out, const Colour& c) {
    H2(out, c.Red());
    H2(out, c.Green());
    H2(out, c.Blue());
}

void Items(std::string& out, const std::array<DisplayItem, kDisplayItemCount>& items) {
    for (const DisplayItem& item : items) {
        H1(out, item.shown);
        H2(out, Bits(item.x));
        H2(out, Bits(item.y));
    }
}

void StringRecord(ConfBlockManager& m, const char* name, int number, const std::string& text) {
    m.BeginRecord(name, number);
    m.AppendText(text.data(), text.size());
    m.AppendText("\r\n", 2);
    m.EndRecord();
}

void DataRecord(ConfBlockManager& m, const char* name, int number, std::string data) {
    data += "\r\n";
    m.BeginRecord(name, number);
    m.AppendText(data.data(), data.size());
    m.EndRecord();
}

void PictureBlock(ConfBlockManager& m, const char* name, int number, const Colour* dots,
                  std::size_t count) {
    m.BeginBlock(name, number);
    char chunk[6 * 1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Colour& c = dots[i];
        const uint8_t rgb[3] = {c.Red(), c.Green(), c.Blue()};
        for (uint8_t v : rgb) {
            chunk[used++] = kUpperHex[v >> 4];
            chunk[used++] = kUpperHex[v & 0x0F];
        }
        if (used == sizeof chunk) {
            m.AppendText(chunk, used);
            used = 0;
        }
    }
    m.AppendText(chunk, used);
    m.AppendText("\r\n", 2);
}

struct NamedString {
    const char* what;
    const std::string* text;
};

// Writes every block in file order through sink(data, count); false as soon
// as the sink fails.
template <class Sink> bool WriteBlocks(const AmpSettingRecord& r, Sink&& sink) {
    ConfBlockManager m;
    auto flush = [&]() {
        const std::size_t n = m.EndBlock();
        return !m.Overflowed() && sink(m.Data(), n);
    };
    std::string d;

    m.BeginBlock("HARDBLK", 1);
    d.clear();
    H1(d, r.volumeControlType);
    H2(d, r.controlInterval);
    H2(d, r.rateUp);
    H2(d, r.rateDown);
    H1(d, r.volumeChip);
    H8(d, Bits(r.volumeUpperLimit));
    H8(d, Bits(r.volumeLowerLimit));
    H8(d, Bits(r.volumeMaxLevel));
    H8(d, Bits(r.volumeMinLevel));
    H1(d, r.chipAddress);
    H8(d, Bits(r.headphoneGain));
    H8(d, Bits(r.analogGain));
    for (uint8_t flag :
         {r.eeprom1Type, r.eeprom2Type, r.powerControlEnable, r.powerSavePolarity, r.csdPolarity,
          r.shutdownPolarity, r.showStartupDisplay, r.showUntilExpired, r.showStatus})
        H1(d, flag);
    DataRecord(m, "base", 1, d);
    if (!flush())
        return false;

    m.BeginBlock("STARTUP", 2);
    StringRecord(m, "sufn", 1, r.startupImageFile);
    d.clear();
    H2(d, Bits(r.startupTime));
    H1(d, Bits(r.startupBackground));
    Rgb(d, r.startupColour);
    H1(d, Bits(r.accentEnable));
    DataRecord(m, "sudf", 2, d);
    StringRecord(m, "cfn", 3, r.accentImageFile);
    d.clear();
    H2(d, Bits(r.accentWidth));
    H2(d, Bits(r.accentHeight));
    for (const AccentPoint& p : r.accentPoints) {
        AppendHex(d, p.enabled, 1, true);
        H2(d, Bits(p.left));
        H2(d, Bits(p.top));
    }
    DataRecord(m, "cdf", 4, d);
    d.clear();
    H1(d, r.blinkType);
    H2(d, Bits(r.blinkHigh));
    H2(d, Bits(r.blinkLow));
    H2(d, r.blinkOffset);
    DataRecord(m, "blnk", 5, d);
    if (!flush())
        return false;

    m.BeginBlock("DISPLAY", 3);
    StringRecord(m, "opeF", 1, r.operationImageFile);
    d.clear();
    H1(d, Bits(r.operationBackground));
    Rgb(d, r.operationColour);
    Items(d, r.operationItems);
    DataRecord(m, "opeD", 2, d);
    StringRecord(m, "volF", 3, r.changeImageFile);
    d.clear();
    H1(d, r.changeDisplayEnable);
    H2(d, Bits(r.changeDisplayTime));
    H1(d, Bits(r.changeBackground));
    Rgb(d, r.changeColour);
    Items(d, r.changeItems);
    DataRecord(m, "volD", 4, d);
    if (!flush())
        return false;

    m.BeginBlock("VOLUME", 11);
    StringRecord(m, "dir", 1, r.fontDirectory);
    d.clear();
    H1(d, Bits(r.fontSuffix));
    H2(d, Bits(r.smallDigitSpace));
    H2(d, Bits(r.largeDigitSpace));
    DataRecord(m, "suff", 2, d);
    d.clear();
    for (const GlyphSize& g : r.glyphSizes) {
        H3(d, Bits(g.smallWidth));
        H3(d, Bits(g.smallHeight));
        H3(d, Bits(g.largeWidth));
        H3(d, Bits(g.largeHeight));
    }
    DataRecord(m, "size", 3, d);
    if (!flush())
        return false;

    m.BeginBlock("METER", 12);
    StringRecord(m, "barH", 1, r.meterBarHFile);
    StringRecord(m, "barV", 2, r.meterBarVFile);
    d.clear();
    H2(d, Bits(r.meterBarHWidth));
    H2(d, Bits(r.meterBarHHeight));
    H2(d, Bits(r.meterBarVWidth));
    H2(d, Bits(r.meterBarVHeight));
    H1(d, r.meterBarHEnable);
    H1(d, r.meterBarVEnable);
    H2(d, Bits(r.meterBarWidth));
    DataRecord(m, "size", 3, d);
    if (!flush())
        return false;

    m.BeginBlock("INDICATOR", 13);
    StringRecord(m, "dir", 1, r.indicatorDirectory);
    d.clear();
    H1(d, Bits(r.freqSpace));
    H1(d, Bits(r.indicatorSuffix));
    for (const IconSize& s : r.iconSizes) {
        H2(d, Bits(s.width));
        H2(d, Bits(s.height));
    }
    DataRecord(m, "size", 2, d);
    if (!flush())
        return false;

    struct Picture {
        const char* name;
        int number;
        const Colour* dots;
        std::size_t count;
    };
    const Picture pictures[] = {
        {"DISP_SUP", 41, r.startupPixels.data(), r.startupPixels.size()},
        {"DISP_CIRC", 42, r.accentPixels.data(), r.accentPixels.size()},
        {"DISP_OPER", 43, r.operationPixels.data(), r.operationPixels.size()},
        {"DISP_CHNG", 44, r.changePixels.data(), r.changePixels.size()},
        {"NUMBER_S", 51, r.smallGlyphPixels.data(), r.smallGlyphPixels.size()},
        {"NUMBER_L", 52, r.largeGlyphPixels.data(), r.largeGlyphPixels.size()},
        {"DISP_CIRC", 53, r.meterPixels.data(), r.meterPixels.size()},
        {"INDICATOR", 54, r.iconPixels.data(), r.iconPixels.size()},
        {"JACKET_1", 81, r.jacketPixels.data(), kJacketHalfDots},
        {"JACKET_2", 82, r.jacketPixels.data() + kJacketHalfDots, kJacketHalfDots},
    };
    for (const Picture& p : pictures) {
        PictureBlock(m, p.name, p.number, p.dots, p.count);
        if (!flush())
            return false;
    }
    return true;
}

// A string the loader would cut short; saving it would not come back intact.
const NamedString* OverlongString(const AmpSettingRecord& r) {
    static thread_local NamedString found;
    const NamedString strings[] = {
        {"startup picture", &r.startupImageFile},
        {"accent picture", &r.accentImageFile},
        {"operation picture", &r.operationImageFile},
        {"volume-change picture", &r.changeImageFile},
        {"font folder", &r.fontDirectory},
        {"horizontal meter bar picture", &r.meterBarHFile},
        {"vertical meter bar picture", &r.meterBarVFile},
        {"indicator folder", &r.indicatorDirectory},
    };
    for (const NamedString& s : strings)
        if (s.text->size() > kMaxStringRecord) {
            found = s;
            return &found;
        }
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

// Reads fields at fixed positions; a field cut off by the end of the data is
// not read, so its value in the record stays as it was.
class FieldReader {
public:
    explicit FieldReader(std::string_view data) : data_(data) {}

    bool Hex(int digits, uint32_t& value) {
        if (data_.size() - pos_ < static_cast<std::size_t>(digits)) {
            pos_ = data_.size();
            return false;
        }
        AmpSettingRecord::ReadHex(data_.data() + pos_, digits, value);
        pos_ += static_cast<std::size_t>(digits);
        return true;
    }
    template <class T> void Value(int digits, T& field) {
        uint32_t v;
        if (Hex(digits, v))
            field = static_cast<T>(v);
    }
    template <class T> void Flag(T& field) {
        uint32_t v;
        if (Hex(1, v))
            field = v != 0 ? 1 : 0;
    }
    void Rgb(Colour& colour) {
        uint32_t r, g, b;
        if (data_.size() - pos_ < 6) {
            pos_ = data_.size();
            return;
        }
        Hex(2, r);
        Hex(2, g);
        Hex(2, b);
        colour =
            Colour::Rgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    }
    void Items(std::array<DisplayItem, kDisplayItemCount>& items) {
        for (DisplayItem& item : items) {
            Flag(item.shown);
            Value(2, item.x);
            Value(2, item.y);
        }
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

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

// One record as found in a block body. `fields` runs to the end of the body,
// since numbers are read by position; `text` is what the header's length
// gives, for string records.
struct RecordView {
    int number;
    std::string_view fields;
    std::string_view text;
};

void HardwareRecord(AmpSettingRecord& r, const RecordView& rec) {
    FieldReader f(rec.fields);
    f.Value(1, r.volumeControlType);
    f.Value(2, r.controlInterval);
    f.Value(2, r.rateUp);
    f.Value(2, r.rateDown);
    f.Value(1, r.volumeChip);
    f.Value(8, r.volumeUpperLimit);
    f.Value(8, r.volumeLowerLimit);
    f.Value(8, r.volumeMaxLevel);
    f.Value(8, r.volumeMinLevel);
    f.Value(1, r.chipAddress);
    f.Value(8, r.headphoneGain); // the low byte restores the signed value
    f.Value(8, r.analogGain);
    f.Value(1, r.eeprom1Type);
    f.Value(1, r.eeprom2Type);
    f.Value(1, r.powerControlEnable);
    f.Value(1, r.powerSavePolarity);
    f.Value(1, r.csdPolarity);
    f.Value(1, r.shutdownPolarity);
    f.Flag(r.showStartupDisplay);
    f.Flag(r.showUntilExpired);
    f.Flag(r.showStatus);
}

void StartupRecord(AmpSettingRecord& r, const RecordView& rec) {
    FieldReader f(rec.fields);
    switch (rec.number) {
    case 1:
        r.startupImageFile = StringField(rec.text);
        break;
    case 2:
        f.Value(2, r.startupTime);
        f.Value(1, r.startupBackground);
        f.Rgb(r.startupColour);
        f.Value(1, r.accentEnable);
        break;
    case 3:
        r.accentImageFile = StringField(rec.text);
        break;
    case 4:
        f.Value(2, r.accentWidth);
        f.Value(2, r.accentHeight);
        for (AccentPoint& p : r.accentPoints) {
            f.Value(1, p.enabled);
            f.Value(2, p.left);
            f.Value(2, p.top);
        }
        break;
    case 5:
        f.Value(1, r.blinkType);
        f.Value(2, r.blinkHigh);
        f.Value(2, r.blinkLow);
        f.Value(2, r.blinkOffset);
        break;
    default:
        break;
    }
}

void DisplayRecord(AmpSettingRecord& r, const RecordView& rec) {
    FieldReader f(rec.fields);
    switch (rec.number) {
    case 1:
        r.operationImageFile = StringField(rec.text);
        break;
    case 2:
        f.Value(1, r.operationBackground);
        f.Rgb(r.operationColour);
        f.Items(r.operationItems);
        break;
    case 3:
        r.changeImageFile = StringField(rec.text);
        break;
    case 4:
        f.Flag(r.changeDisplayEnable);
        f.Value(2, r.changeDisplayTime);
        f.Value(1, r.changeBackground);
        f.Rgb(r.changeColour);
        f.Items(r.changeItems);
        break;
    default:
        break;
    }
}

void VolumeRecord(AmpSettingRecord& r, const RecordView& rec) {
    FieldReader f(rec.fields);
    switch (rec.number) {
    case 1:
        r.fontDirectory = StringField(rec.text);
        break;
    case 2:
        f.Value(1, r.fontSuffix);
        f.Value(2, r.smallDigitSpace);
        f.Value(2, r.largeDigitSpace);
        break;
    case 3:
        for (GlyphSize& g : r.glyphSizes) {
            f.Value(3, g.smallWidth);
            f.Value(3, g.smallHeight);
            f.Value(3, g.largeWidth);
            f.Value(3, g.largeHeight);
        }
        break;
    default:
        break;
    }
}

void MeterRecord(AmpSettingRecord& r, const RecordView& rec) {
    FieldReader f(rec.fields);
    switch (rec.number) {
    case 1:
        r.meterBarHFile = StringField(rec.text);
        break;
    case 2:
        r.meterBarVFile = StringField(rec.text);
        break;
    case 3: {
        f.Value(2, r.meterBarHWidth);
        f.Value(2, r.meterBarHHeight);
        f.Value(2, r.meterBarVWidth);
        f.Value(2, r.meterBarVHeight);
        f.Flag(r.meterBarHEnable);
        f.Flag(r.meterBarVEnable);
        uint32_t width;
        if (f.Hex(2, width))
            r.meterBarWidth = (width >= 1 && width <= 32) ? static_cast<int32_t>(width) : 12;
        break;
    }
    default:
        break;
    }
}

void IndicatorRecord(AmpSettingRecord& r, const RecordView& rec) {
    FieldReader f(rec.fields);
    switch (rec.number) {
    case 1:
        r.indicatorDirectory = StringField(rec.text);
        break;
    case 2:
        f.Value(1, r.freqSpace);
        f.Value(1, r.indicatorSuffix);
        for (IconSize& s : r.iconSizes) {
            f.Value(2, s.width);
            f.Value(2, s.height);
        }
        break;
    default:
        break;
    }
}

using RecordParser = void (*)(AmpSettingRecord&, const RecordView&);

void ParseRecords(AmpSettingRecord& r, std::string_view body, RecordParser parser,
                  bool firstIsBase) {
    std::size_t from = 0;
    bool first = true;
    for (;;) {
        const std::size_t star = body.find('*', from);
        if (star == std::string_view::npos || body.size() - star < kRecordHeaderLength)
            return;
        const int64_t length = Decimal(body.substr(star + 1, 4));
        const std::size_t dataStart = star + kRecordHeaderLength;
        RecordView rec;
        rec.number = static_cast<int>(Decimal(body.substr(star + 6, 2)));
        rec.fields = body.substr(dataStart);
        if (firstIsBase && first)
            rec.number = 1;
        first = false;
        // A length shorter than the header is not a record anyone wrote.
        if (length >= static_cast<int64_t>(kRecordHeaderLength)) {
            rec.text = rec.fields.substr(0, static_cast<std::size_t>(length) - kRecordHeaderLength);
            parser(r, rec);
        }
        // Go on after the record when its length is sound, so a "*" inside a
        // picture path is not taken for the next record's header.
        const std::size_t end = star + static_cast<std::size_t>(std::max<int64_t>(length, 0));
        from = (length >= static_cast<int64_t>(kRecordHeaderLength) && end <= body.size())
                   ? end
                   : dataStart;
    }
}

void HardwareBlockRecord(AmpSettingRecord& r, const RecordView& rec) {
    if (rec.number == 1)
        HardwareRecord(r, rec);
}

void ParsePicture(std::string_view body, Colour* dots, std::size_t count) {
    count = std::min(count, body.size() / 6);
    const char* p = body.data();
    for (std::size_t i = 0; i < count; ++i, p += 6) {
        uint32_t red, green, blue;
        AmpSettingRecord::ReadHex(p, 2, red);
        AmpSettingRecord::ReadHex(p + 2, 2, green);
        AmpSettingRecord::ReadHex(p + 4, 2, blue);
        dots[i] = Colour::Rgb(static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                              static_cast<uint8_t>(blue));
    }
}

// Returns false for a block number this program does not know.
bool ParseBlock(AmpSettingRecord& r, int number, std::string_view body) {
    switch (number) {
    case 1:
        ParseRecords(r, body, HardwareBlockRecord, true);
        return true;
    case 2:
        ParseRecords(r, body, StartupRecord, false);
        return true;
    case 3:
        ParseRecords(r, body, DisplayRecord, false);
        return true;
    case 11:
        ParseRecords(r, body, VolumeRecord, false);
        return true;
    case 12:
        ParseRecords(r, body, MeterRecord, false);
        return true;
    case 13:
        ParseRecords(r, body, IndicatorRecord, false);
        return true;
    case 41:
        ParsePicture(body, r.startupPixels.data(), r.startupPixels.size());
        return true;
    case 42:
        ParsePicture(body, r.accentPixels.data(), r.accentPixels.size());
        return true;
    case 43:
        ParsePicture(body, r.operationPixels.data(), r.operationPixels.size());
        return true;
    case 44:
        ParsePicture(body, r.changePixels.data(), r.changePixels.size());
        return true;
    case 51:
        ParsePicture(body, r.smallGlyphPixels.data(), r.smallGlyphPixels.size());
        return true;
    case 52:
        ParsePicture(body, r.largeGlyphPixels.data(), r.largeGlyphPixels.size());
        return true;
    case 53:
        ParsePicture(body, r.meterPixels.data(), r.meterPixels.size());
        return true;
    case 54:
        // Only the fifteen icons in use; the reserved slots keep what they hold.
        ParsePicture(body, r.iconPixels.data(), kIconSlotDots * kIconsInUse);
        return true;
    case 81:
        ParsePicture(body, r.jacketPixels.data(), kJacketHalfDots);
        return true;
    case 82:
        ParsePicture(body, r.jacketPixels.data() + kJacketHalfDots, kJacketHalfDots);
        return true;
    default:
        return false;
    }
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

struct ParseOutcome {
    int blocksLoaded = 0;
    bool truncated = false;
};

ParseOutcome ParseDefinition(AmpSettingRecord& r, std::string_view text) {
    ParseOutcome out;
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
        if (ParseBlock(r, number, text.substr(pos, available)))
            ++out.blocksLoaded;
        pos += available;
        if (available < static_cast<std::size_t>(wanted)) {
            out.truncated = true;
            break;
        }
    }
    if (out.blocksLoaded > 0)
        DropImpossibleSizes(r);
    return out;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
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

DefinitionResult SaveDefinition(const AmpSettingRecord& record, const std::string& path,
                                const SafeFileWriter::BeforeReplace& beforeReplace) {
    DefinitionResult result;
    if (const NamedString* s = OverlongString(record)) {
        result.message = std::string("The definition was not saved: the ") + s->what +
                         " path is longer than " + std::to_string(kMaxStringRecord) +
                         " characters. Choose a shorter path.";
        return result;
    }
    SafeFileWriter writer(path);
    bool ok = writer.Open() &&
              WriteBlocks(record, [&](const char* d, std::size_t n) { return writer.Write(d, n); });
    if (ok)
        ok = writer.Commit(beforeReplace);
    if (!ok) {
        const std::string why =
            writer.Error().empty() ? std::string("a block did not fit its buffer") : writer.Error();
        result.message = "The definition was not saved (" + why + "). " + "Any previous " +
                         Quoted(path) + " is unchanged.";
        return result;
    }
    result.ok = true;
    result.message = "The definition was saved to " + Quoted(path) + ".";
    return result;
}

DefinitionResult LoadDefinitionFromBytes(AmpSettingRecord& record, std::string_view text) {
    DefinitionResult result;
    // Parsing touches the record only inside blocks it recognises, so a text
    // without any leaves the record exactly as it was.
    const ParseOutcome outcome = ParseDefinition(record, text);
    result.blocksLoaded = outcome.blocksLoaded;
    result.truncated = outcome.truncated;
    if (outcome.blocksLoaded == 0) {
        result.message = "This is not a definition file: it holds no setting or picture block.";
        return result;
    }
    result.ok = true;
    result.message = outcome.truncated ? "The definition was loaded, but the file ends early: "
                                         "settings after that point keep their previous values."
                                       : "The definition was loaded.";
    return result;
}

DefinitionResult LoadDefinition(AmpSettingRecord& record, const std::string& path) {
    DefinitionResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.message = "Cannot open " + Quoted(path) + ": " + std::strerror(errno) + ".";
        return result;
    }
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) > kMaxDefinitionFileSize) {
        ::close(fd);
        result.message = Quoted(path) + " is too large to be a definition file.";
        return result;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            result.message = "Cannot read " + Quoted(path) + ": " + std::strerror(err) + ".";
            return result;
        }
        if (n == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > kMaxDefinitionFileSize) {
            ::close(fd);
            result.message = Quoted(path) + " is too large to be a definition file.";
            return result;
        }
    }
    ::close(fd);
    result = LoadDefinitionFromBytes(record, text);
    if (result.ok)
        result.message = (result.truncated ? "Loaded " + Quoted(path) +
                                                 ", but the file ends early: settings after "
                                                 "that point keep their previous values."
                                           : "Loaded " + Quoted(path) + ".");
    else
        result.message = Quoted(path) + " is not a definition file: it holds no setting or "
                                        "picture block.";
    return result;
}

} // namespace varnel
