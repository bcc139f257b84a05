/*
 * Implements three subcommands in two stages: the Add functions bind options to shared storage and
 * leave an action behind during parsing, and the Run functions do the work once that action is
 * called. Each Run function starts from a fresh settings record, either filled from a definition
 * file or kept at its defaults with the pictures converted. The record then becomes a definition
 * file, an EEPROM image or a picture. Refusals come before the output is written, and the integer
 * returned is the exit status.
 */
#include "config_commands.h"

#include "ampconf/amp_down_data.h"
#include "ampconf/definition_file.h"
#include "ampconf/display_renderer.h"
#include "ampconf/picture_convert.h"
#include "ampconf/picture_path.h"
#include "common/safe_file_writer.h"

#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnel::ctl {

namespace {

// Every picture file the record names, with what it is for.
std::vector<std::pair<std::string, std::string>> NamedPictures(const AmpSettingRecord& r) {
    // The six fixed names come first, then two files for each glyph and one for each icon in use,
    // so the list has 6 + 2 * kGlyphCount + kIconsInUse entries. A picture field added to the
    // record has to be listed here too, or RunDefaults will not notice that its file is missing.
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

// Looks for every named picture before converting or saving, so an incomplete installation gives
// no definition file at all rather than one with gaps.
int RunDefaults(const std::string& output) {
    auto record = std::make_unique<AmpSettingRecord>();
    // The loop carries on after a miss, so one run reports every missing picture; the flag delays
    // the failure until the list is complete.
    bool missing = false;
    for (const auto& [what, path] : NamedPictures(*record)) {
        if (ResolvePicturePath(path).empty()) {
            std::fprintf(stderr, "varnelctl: picture not found: %s \"%s\"\n", what.c_str(),
                         path.c_str());
            missing = true;
        }
    }
    if (missing)
        return Failure("the default pictures are missing; is the program installed completely? "
                       "Nothing was written.");
    // Conversion fills the record's picture slots, so it has to come before the save. A picture
    // refused at this point gives a warning only, and the definition is still saved.
    ConvertPictures(*record);
    const Result saved = SaveDefinition(*record, output);
    return saved ? kOk : Failure(saved.Message());
}

int RunImage(const std::string& definition, const std::string& output) {
    // kOk is 0, so only a refusal enters the branch, and its kUsage value goes straight back as
    // the exit status.
    if (const int refused = CheckOutputIsNotInput(definition, output))
        return refused;
    auto record = std::make_unique<AmpSettingRecord>();
    if (!LoadInto(*record, definition))
        return kFailed;
    // The size fields and bytes used below are read only after BuildImage has run. Neither warning
    // changes the exit status: an empty or oversized image is still written and gives kOk.
    auto image = std::make_unique<AmpDownData>(*record);
    image->BuildImage();
    // The image is written as built either way; these are what a download
    // would run into, so say them.
    if (image->imageLimit == 0)
        Warning("the definition chooses no EEPROM, so the image is empty and a download would "
                "be refused.");
    else if (!image->Fits())
        Warning("the pictures need " + std::to_string(image->imageEnd) +
                " bytes but the fitted EEPROMs hold " + std::to_string(image->imageLimit) +
                "; the bytes beyond are not in the image.");

    SafeFileWriter writer(output);
    // Short-circuiting keeps the order open, write, commit. A failed step skips the later ones, so
    // a partial write is never committed.
    if (!writer.Open() ||
        !writer.Write(reinterpret_cast<const char*>(image->imageBytes.data()),
                      image->imageBytes.size()) ||
        !writer.Commit())
        return Failure("the image was not written (" + writer.Error() + ")");
    return kOk;
}

// The picture formats render writes, chosen by the output's extension.
struct PictureFormat {
    // Kept in lower case with its dot, because FormatFor lowers the path's ending before it
    // compares.
    const char* extension;
    wxBitmapType type;
};
const PictureFormat kPictureFormats[] = {
    {".png", wxBITMAP_TYPE_PNG},
    {".bmp", wxBITMAP_TYPE_BMP},
    {".jpg", wxBITMAP_TYPE_JPEG},
    {".jpeg", wxBITMAP_TYPE_JPEG},
};

// Finds the table entry for a path's ending, ignoring case, or returns null. "shots/Volume.PNG"
// yields ".PNG", lowered to ".png", which matches the PNG entry. The pointer leads into a constant
// table and stays valid.
const PictureFormat* FormatFor(const std::string& path) {
    // Searching for a slash as well keeps a dot in a folder name from counting: in
    // "out.png/screen" the last match is the slash, so there is no extension.
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return nullptr;
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const PictureFormat& f : kPictureFormats)
        if (extension == f.extension)
            return &f;
    return nullptr;
}

struct RenderOptions {
    // Empty when -d is not given; RunRender then draws the defaults.
    std::string definition;
    std::string output;
    std::string screen;
    DisplayState state;
    int zoom = 1;
};

int RunRender(const RenderOptions& o) {
    if (!o.definition.empty())
        if (const int refused = CheckOutputIsNotInput(o.definition, o.output))
            return refused;
    auto record = std::make_unique<AmpSettingRecord>();
    if (!o.definition.empty()) {
        if (!LoadInto(*record, o.definition))
            return kFailed;
    } else {
        ConvertPictures(*record);
    }

    DisplayBuffer buffer;
    // The parser admits just startup, operation and change, so the second branch serves two
    // screens: the flag is true for change and false for operation. The state options do not
    // affect the startup screen.
    if (o.screen == "startup")
        DrawStartupScreen(buffer, *record);
    else
        DrawScreen(buffer, *record, o.screen == "change", o.state);

    // wxImage stores three bytes a pixel, row after row without padding, so the copy relies on
    // Dots() giving exactly width times height colours in that order.
    wxImage picture(buffer.Width(), buffer.Height());
    unsigned char* rgb = picture.GetData();
    for (const Colour& c : buffer.Dots()) {
        *rgb++ = c.Red();
        *rgb++ = c.Green();
        *rgb++ = c.Blue();
    }
    // Enlarging comes after the copy because it replaces the pixel data that rgb points into.
    // Nearest-neighbour scaling repeats dots unblended: at zoom 4 one dot becomes 4 by 4 equal
    // pixels.
    if (o.zoom > 1)
        picture.Rescale(buffer.Width() * o.zoom, buffer.Height() * o.zoom, wxIMAGE_QUALITY_NEAREST);
    // A preview should show the display's dots, not the encoder's guesses.
    picture.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    // The toolkit's own message would go to a log window in the GUI; here we
    // say it ourselves.
    wxLogNull quiet;
    // FormatFor can return null, but the check on --output has already refused such a path during
    // parsing. Any new caller of RunRender must keep that precondition.
    if (!picture.SaveFile(wxString::FromUTF8(o.output.c_str()), FormatFor(o.output)->type))
        return Failure("cannot write the picture \"" + o.output + "\"");
    return kOk;
}

} // namespace

void AddDefaultsCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "defaults", "Write the definition file of the default settings, with every picture they "
                    "name converted from the installed pictures.");
    // The parser writes into *output, and the lambdas hold copies of the shared pointer, so the
    // string outlives this function. action is held by reference and must still exist when the
    // command line is parsed.
    auto output = std::make_shared<std::string>();
    command->add_option("-o,--output", *output, "The definition file to write")
        ->required()
        ->type_name("FILE");
    // The callback only stores the work; nothing is looked up or written until action is invoked.
    command->callback([&action, output] { action = [output] { return RunDefaults(*output); }; });
}

void AddImageCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "image", "Load the definition FILE and write the 262144-byte EEPROM image that a "
                 "configuration download would send.");
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    command->add_option("-d,--definition", files->first, "The definition file to load")
        ->required()
        ->type_name("FILE");
    command->add_option("-o,--output", files->second, "The image file to write")
        ->required()
        ->type_name("OUT");
    command->callback(
        [&action, files] { action = [files] { return RunImage(files->first, files->second); }; });
}

void AddRenderCommand(CLI::App& app, CtlAction& action) {
    CLI::App* command = app.add_subcommand(
        "render", "Draw what the amplifier's display shows, from FILE or from the defaults.");
    auto o = std::make_shared<RenderOptions>();
    // A CLI11 validator accepts a value by returning an empty string; any other text becomes the
    // error message.
    const CLI::Validator pictureFile(
        [](std::string& path) {
            return FormatFor(path) ? std::string()
                                   : "\"" + path + "\" names no picture format render writes; " +
                                         "end it in .png, .bmp or .jpg";
        },
        "");
    command->add_option("-d,--definition", o->definition, "The definition file to draw from")
        ->type_name("FILE");
    command->add_option("--screen", o->screen, "Which display to draw")
        ->required()
        ->check(CLI::IsMember({"startup", "operation", "change"}));
    command->add_option("-o,--output", o->output, "The picture to write: PNG, BMP or JPEG")
        ->required()
        ->type_name("OUT.png")
        ->check(pictureFile);
    // One row for each integer option, with inclusive bounds. The value pointers lead into *o,
    // which the action keeps alive, so the table itself may end with this function.
    struct Number {
        const char* name;
        int low, high;
        int* value;
        const char* what;
    };
    const Number numbers[] = {
        {"--volume", -121, 10, &o->state.volumeDb, "dB, also the level of the meters"},
        {"--freq", 0, 5, &o->state.frequencyIndex,
         "0 44.1, 1 88.2, 2 176.4, 3 48, 4 96, 5 192 kHz"},
        {"--input", 0, 2, &o->state.inputIndex, "0 USB, 1 S/PDIF, 2 analog"},
        {"--csd-left", 0, 1, &o->state.overCurrentLeft, "1 shows an over-current"},
        {"--csd-right", 0, 1, &o->state.overCurrentRight, "1 shows an over-current"},
        {"--comm", 0, 2, &o->state.communication, "0 online, 1 downloading, 2 offline"},
        {"--zoom", 1, 16, &o->zoom, "screen pixels a dot"},
    };
    // The default shown in the help is read from the target's present value, so the initial values
    // in the structs are the single source of the defaults.
    for (const Number& n : numbers)
        command->add_option(n.name, *n.value, n.what)
            ->check(CLI::Range(n.low, n.high))
            ->capture_default_str();
    command->callback([&action, o] { action = [o] { return RunRender(*o); }; });
}

} // namespace varnel::ctl
