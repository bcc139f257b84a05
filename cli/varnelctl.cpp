// varnelctl: the amplifier configuration from the command line.
//
//   varnelctl defaults -o FILE      the default definition with its pictures
//   varnelctl image -d FILE -o OUT  the EEPROM image a download would send
//   varnelctl render ...            what the amplifier's display will show
//
// Exit status: 0 done, 1 the input or output failed, 2 the command line is wrong.

#include "ampconf/amp_down_data.h"
#include "ampconf/amp_setting_record.h"
#include "ampconf/definition_file.h"
#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/picture_path.h"
#include "common/safe_file_writer.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace varnel;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kHelp[] =
    "usage: varnelctl COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  defaults -o FILE\n"
    "      Write the definition file of the default settings, with every picture\n"
    "      they name converted from the installed pictures.\n"
    "  image -d FILE -o OUT\n"
    "      Load the definition FILE and write the 262144-byte EEPROM image that a\n"
    "      configuration download would send.\n"
    "  render [-d FILE] --screen startup|operation|change -o OUT.png\n"
    "         [--volume DB] [--freq 0-5] [--input 0-2] [--csd-left 0|1]\n"
    "         [--csd-right 0|1] [--comm 0-2] [--zoom N]\n"
    "      Draw what the amplifier's display shows, from FILE or from the defaults.\n"
    "      --volume  -121 to 10 dB (default 0); also the level of the meters\n"
    "      --freq    0 44.1, 1 88.2, 2 176.4, 3 48, 4 96, 5 192 kHz (default 0)\n"
    "      --input   0 USB, 1 S/PDIF, 2 analog (default 0)\n"
    "      --csd-left, --csd-right  1 shows an over-current (default 0)\n"
    "      --comm    0 online, 1 downloading, 2 offline (default 0)\n"
    "      --zoom    1 to 16 screen pixels a dot (default 1)\n"
    "\n"
    "Relative picture paths in a definition are looked up in the working\n"
    "directory, then in the installed picture folder.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 wrong usage.\n";

int Usage(const std::string& message) {
    std::fprintf(stderr, "varnelctl: %s\nTry 'varnelctl --help'.\n", message.c_str());
    return kUsage;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "varnelctl: %s\n", message.c_str());
    return kFailed;
}

// Options of one command: "-o FILE" style, each taking exactly one value.
struct Options {
    std::map<std::string, std::string> values;
    std::string error;

    bool Has(const std::string& name) const { return values.count(name) != 0; }
    std::string Get(const std::string& name) const {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
};

Options ParseOptions(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& known) {
    Options out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        const auto eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const auto it = known.find(name);
        if (it == known.end()) {
            out.error = "unknown option '" + name + "'";
            return out;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                out.error = "option '" + name + "' needs a value";
                return out;
            }
            value = args[++i];
        }
        if (out.Has(it->second)) {
            out.error = "option '" + name + "' given twice";
            return out;
        }
        out.values[it->second] = value;
    }
    return out;
}

bool ParseInt(const std::string& text, int low, int high, int& value) {
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Loads a definition into a default record as "Load Definition" does. A file
// that ends early is refused here: a partial configuration is not what the
// user meant to build from.
bool LoadInto(AmpSettingRecord& record, const std::string& path) {
    const ResultOf<DefinitionLoad> result = LoadDefinition(record, path);
    if (!result) {
        Failure(result.Message());
        return false;
    }
    if (result->truncated) {
        Failure("\"" + path + "\" ends early; it looks cut short. Nothing was written.");
        return false;
    }
    return true;
}

// Every picture file the record names, with what it is for.
std::vector<std::pair<std::string, std::string>> NamedPictures(const AmpSettingRecord& r) {
    std::vector<std::pair<std::string, std::string>> out = {
        {"startup background", r.startupImageFile},
        {"operation background", r.operationImageFile},
        {"volume-change background", r.changeImageFile},
        {"accent picture", r.accentImageFile},
        {"horizontal meter bar", r.meterBarHFile},
        {"vertical meter bar", r.meterBarVFile},
    };
    for (int g = 0; g < kGlyphCount; ++g)
        for (bool large : {false, true})
            out.emplace_back(large ? "large glyph" : "small glyph",
                             GlyphFileName(r.fontDirectory, g, large, r.fontSuffix));
    for (int i = 0; i < kIconsInUse; ++i)
        out.emplace_back("indicator icon",
                         IconFileName(r.indicatorDirectory, i, r.indicatorSuffix));
    return out;
}

int Defaults(const std::vector<std::string>& args) {
    const Options opt = ParseOptions(args, {{"-o", "out"}, {"--output", "out"}});
    if (!opt.error.empty())
        return Usage(opt.error);
    if (!opt.Has("out"))
        return Usage("defaults needs -o FILE");

    auto record = std::make_unique<AmpSettingRecord>();
    std::vector<std::string> missing;
    for (const auto& [what, path] : NamedPictures(*record)) {
        if (ResolvePicturePath(path).empty())
            missing.push_back(what + " \"" + path + "\"");
    }
    if (!missing.empty()) {
        for (const std::string& m : missing)
            std::fprintf(stderr, "varnelctl: picture not found: %s\n", m.c_str());
        return Failure("the default pictures are missing; is the program installed completely? "
                       "Nothing was written.");
    }
    ConvertAllPictures(*record);
    const Result saved = SaveDefinition(*record, opt.Get("out"));
    if (!saved)
        return Failure(saved.Message());
    return kOk;
}

int Image(const std::vector<std::string>& args) {
    const Options opt = ParseOptions(
        args,
        {{"-d", "definition"}, {"--definition", "definition"}, {"-o", "out"}, {"--output", "out"}});
    if (!opt.error.empty())
        return Usage(opt.error);
    if (!opt.Has("definition") || !opt.Has("out"))
        return Usage("image needs -d FILE and -o OUT");

    auto record = std::make_unique<AmpSettingRecord>();
    if (!LoadInto(*record, opt.Get("definition")))
        return kFailed;
    auto image = std::make_unique<AmpDownData>(*record);
    image->BuildImage();
    // The image is written as built either way; these are what a download
    // would run into, so say them.
    if (image->imageLimit == 0)
        std::fprintf(stderr,
                     "varnelctl: warning: the definition chooses no EEPROM, so the image is "
                     "empty and a download would be refused.\n");
    else if (!image->Fits())
        std::fprintf(stderr,
                     "varnelctl: warning: the pictures need %u bytes but the fitted EEPROMs "
                     "hold %u; the bytes beyond are not in the image.\n",
                     static_cast<unsigned>(image->imageEnd),
                     static_cast<unsigned>(image->imageLimit));

    SafeFileWriter writer(opt.Get("out"));
    if (!writer.Open() ||
        !writer.Write(reinterpret_cast<const char*>(image->imageBytes.data()),
                      image->imageBytes.size()) ||
        !writer.Commit())
        return Failure("the image was not written (" + writer.Error() + ")");
    return kOk;
}

int Render(const std::vector<std::string>& args) {
    const Options opt = ParseOptions(args, {{"-d", "definition"},
                                            {"--definition", "definition"},
                                            {"-o", "out"},
                                            {"--output", "out"},
                                            {"--screen", "screen"},
                                            {"--volume", "volume"},
                                            {"--freq", "freq"},
                                            {"--input", "input"},
                                            {"--csd-left", "csd-left"},
                                            {"--csd-right", "csd-right"},
                                            {"--comm", "comm"},
                                            {"--zoom", "zoom"}});
    if (!opt.error.empty())
        return Usage(opt.error);
    if (!opt.Has("out") || !opt.Has("screen"))
        return Usage("render needs --screen startup|operation|change and -o OUT.png");
    const std::string screen = opt.Get("screen");
    if (screen != "startup" && screen != "operation" && screen != "change")
        return Usage("--screen takes startup, operation or change, not '" + screen + "'");

    DisplayState state;
    int zoom = 1;
    struct Number {
        const char* name;
        int low, high;
        int* value;
    };
    const Number numbers[] = {
        {"volume", -121, 10, &state.volumeDb},
        {"freq", 0, 5, &state.frequencyIndex},
        {"input", 0, 2, &state.inputIndex},
        {"csd-left", 0, 1, &state.overCurrentLeft},
        {"csd-right", 0, 1, &state.overCurrentRight},
        {"comm", 0, 2, &state.communication},
        {"zoom", 1, 16, &zoom},
    };
    for (const Number& n : numbers) {
        if (opt.Has(n.name) && !ParseInt(opt.Get(n.name), n.low, n.high, *n.value))
            return Usage(std::string("--") + n.name + " takes a whole number from " +
                         std::to_string(n.low) + " to " + std::to_string(n.high) + ", not '" +
                         opt.Get(n.name) + "'");
    }

    auto record = std::make_unique<AmpSettingRecord>();
    if (opt.Has("definition")) {
        if (!LoadInto(*record, opt.Get("definition")))
            return kFailed;
    } else {
        ConvertAllPictures(*record);
    }

    DisplayBuffer buffer;
    if (screen == "startup")
        DrawStartupScreen(buffer, *record);
    else
        DrawScreen(buffer, *record, screen == "change", state);

    wxImage picture(buffer.Width(), buffer.Height());
    unsigned char* rgb = picture.GetData();
    for (const Colour& c : buffer.Dots()) {
        *rgb++ = c.Red();
        *rgb++ = c.Green();
        *rgb++ = c.Blue();
    }
    if (zoom > 1)
        picture.Rescale(buffer.Width() * zoom, buffer.Height() * zoom, wxIMAGE_QUALITY_NEAREST);
    const std::string out = opt.Get("out");
    // The toolkit's own message would go to a log window in the GUI; here we
    // say it ourselves.
    wxLogNull quiet;
    if (!picture.SaveFile(wxString::FromUTF8(out.c_str()), wxBITMAP_TYPE_PNG))
        return Failure("cannot write the picture \"" + out + "\"");
    return kOk;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage("no command given");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return kOk;
    }
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return kOk;
        }

    wxInitializer initializer;
    if (!initializer.IsOk())
        return Failure("the toolkit could not start");
    InitPictureDecoders();

    if (command == "defaults")
        return Defaults(args);
    if (command == "image")
        return Image(args);
    if (command == "render")
        return Render(args);
    return Usage("unknown command '" + command + "'");
}
