// Every text the windows show goes through the catalogue: a string literal
// in a window source (src/*/ui/) that is not marked `_()`, `N_()` or `Tr()`
// fails here, with its file and line, unless it is one of the texts that
// stay as they are (window names, the monitor's and the terminal's lines,
// markup, file patterns, names of things that are the same in every
// language). A new label added without `_()` is caught before a user meets
// it in English.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One literal, or several written side by side (the compiler joins them).
struct Literal {
    std::string text; // as written, escapes included
    int line;
    std::string before; // the code just in front of it, blanks removed
};

std::string Compact(const std::string& code) {
    std::string out;
    for (char c : code)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// The string literals of a C++ source, outside comments, character literals
// and #include lines.
std::vector<Literal> Literals(const std::string& source) {
    std::vector<Literal> found;
    std::string code; // what came since the last literal, comments left out
    int line = 1;
    bool joinable = false; // only blanks since the last literal
    for (size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
            code += c;
            ++i;
        } else if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (source.compare(i, 2, "/*") == 0) {
            const size_t end = source.find("*/", i + 2);
            for (size_t k = i; k < end && k < source.size(); ++k)
                line += source[k] == '\n';
            i = end == std::string::npos ? source.size() : end + 2;
        } else if (c == '#' && (code.empty() || code.back() == '\n') &&
                   source.compare(i, 8, "#include") == 0) {
            i = source.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == '\'') {
            size_t k = i + 1;
            while (k < source.size() && source[k] != '\'')
                k += source[k] == '\\' ? 2 : 1;
            code += "' '";
            joinable = false;
            i = k + 1;
        } else if (c == '"') {
            size_t k = i + 1;
            std::string text;
            while (k < source.size() && source[k] != '"') {
                if (source[k] == '\\')
                    text += source[k++];
                text += source[k++];
            }
            if (joinable && !found.empty() && Compact(code).empty()) {
                found.back().text += text;
            } else {
                const std::string compact = Compact(code);
                found.push_back(
                    {text, line, compact.substr(compact.size() > 40 ? compact.size() - 40 : 0)});
            }
            code.clear();
            joinable = true;
            i = k + 1;
        } else {
            if (!std::isspace(static_cast<unsigned char>(c)))
                joinable = false;
            code += c;
            ++i;
        }
    }
    return found;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool Marked(const Literal& l) {
    for (const char* mark : {"_(", "N_(", "Tr("})
        if (EndsWith(l.before, mark))
            return true;
    return false;
}

// Letters of a text, a format's conversions ("%d", "%.1f") left out; every
// byte of a character beyond ASCII counts, so Japanese is never "no text".
int Letters(const std::string& s) {
    static const std::regex conversion("%[-+ #0-9.]*(l|ll|z|h)?[a-zA-Z]");
    const std::string text = std::regex_replace(s, conversion, "");
    int n = 0;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        n += std::isalpha(u) || u >= 0x80 ? 1 : 0;
    }
    return n;
}

// Texts that are the same in every language, by their shape.
bool UntranslatedByShape(const Literal& l) {
    static const std::regex shapes[] = {
        std::regex("ID_?[A-Za-z0-9_%]*"),               // window names
        std::regex("[A-Z][A-Z0-9 ]*:[^a-z]*"),          // monitor lines ("OPEN:FAILED ")
        std::regex("</?[a-z]+>(</?[a-z]+>)*|&[a-z]+;"), // markup
        std::regex("\\*\\.[a-z*]+"),                    // file patterns
        std::regex("[^ ]*\\.(bmp|gif|jpg|png)"),        // picture files
    };
    if (Letters(l.text) < 3) // "L", "Vr", "0 dB", "%d x %d"
        return true;
    for (const std::regex& shape : shapes)
        if (std::regex_match(l.text, shape))
            return true;
    // The terminal's messages and the monitor's lines stay English.
    for (const char* call : {"fprintf(stderr,", "LogText("})
        if (EndsWith(l.before, call))
            return true;
    return false;
}

// Texts that stay as they are, each for a reason the shape does not show.
const std::set<std::string>& Untranslated() {
    static const std::set<std::string> texts = {
        // Names of windows and panels, which the tests and the layout find
        // them by.
        "AmpSetting",
        "AmpIndicators",
        "DisplayChecker",
        "HardwareSetting",
        "ImageDownloadDlg",
        "JacketList",
        "LevelMeterSetting",
        "OperationDisp",
        "RemoConRegist",
        "StartupDisplaySetting",
        "VolumeChangeDisp",
        "VolumeSetting",
        "LEFT",
        "RIGHT",
        "SPIN",
        "VALUE",
        "VOLUME",
        "ZERO",
        // The window class the desktop entry names (not a text shown).
        "Varnel",
        // A key the code compares a table's English text with.
        "Displays",
        // The environment variable that asks for paint counts on stderr.
        "VARNEL_PAINT_COUNT",
        // Names of the toolkit's drawing library looked up at run time.
        "cairo_font_options_create",
        "cairo_font_options_destroy",
        "cairo_font_options_merge",
        "cairo_get_target",
        "cairo_surface_get_font_options",
        "cairo_get_font_options",
        "cairo_set_font_options",
        // The meter face's scale markings, as printed on a real meter.
        "PPM",
        "CSD",
        // The limits' prefixes in "MAX = 10.0 dB", named as the chip's data
        // sheet does.
        "MAX",
        "MIN",
        // Placeholders the record replaces before anything is shown, and
        // texts that only measure the room a value needs.
        "Text",
        "msg",
        "/dev/serial/by-id/usb-0000",
        // The inputs, named as on the amplifier's front.
        "USB",
        "S/PDIF",
        // Each language's own name, found whatever the window speaks.
        "English",
        "日本語",
        // Monitor lines built around a value.
        // The terminal's messages about the start-up, in English like every
        // line on the terminal.
        // The port dialog's result lines, in the monitor's form
        // ("OPEN:FAILED No port chosen.").
        "No port chosen.",
        // The variables the language is read from, and the catalogue's name.
        "LC_ALL",
        "LC_MESSAGES",
        "LANG",
        "varnel",
    };
    return texts;
}

std::vector<fs::path> WindowSources() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(VARNEL_SOURCE_DIR "/src")) {
        const fs::path& p = entry.path();
        if (entry.is_regular_file() && p.parent_path().filename() == "ui" &&
            (p.extension() == ".cpp" || p.extension() == ".h"))
            files.push_back(p);
    }
    return files;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(TranslationMarks, FindsLiteralsAndTheirMarks) {
    const std::string source = R"(#include "a/b.h"
// "in a comment"
auto* b = new wxButton(this, wxID_ANY, _("Marked"), pos, size, 0, v, "ID_NAME");
label->SetToolTip("Not marked "
                  "and joined");
const Row rows[] = {{N_("In a table"), 'x'}, {"Bare in a table", '"'}};
/* "in a block
comment" */ box->SetLabel("After a comment");
label->SetLabel("通信ポート"); grid->Add(Label(tab, "%d x %d")); dialog.SetPath("pc\\main.bmp");
)";
    const std::vector<Literal> found = Literals(source);
    struct Expect {
        const char* text;
        int line;
        bool marked;
        bool byShape;
    };
    const Expect expected[] = {
        {"Marked", 3, true, false},
        {"ID_NAME", 3, false, true},
        {"Not marked and joined", 4, false, false},
        {"In a table", 6, true, false},
        {"Bare in a table", 6, false, false},
        {"After a comment", 8, false, false},
        {"通信ポート", 9, false, false},
        {"%d x %d", 9, false, true},
        {"pc\\\\main.bmp", 9, false, true},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(found[i].text, expected[i].text);
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(Marked(found[i]), expected[i].marked);
        EXPECT_EQ(UntranslatedByShape(found[i]), expected[i].byShape);
    }
}

TEST(TranslationMarks, EveryWindowTextIsMarkedForTranslation) {
    const std::vector<fs::path> files = WindowSources();
    ASSERT_GT(files.size(), 20u) << "the window sources were not found under " VARNEL_SOURCE_DIR;
    std::string unmarked;
    std::set<std::string> allowedSeen;
    for (const fs::path& file : files) {
        for (const Literal& l : Literals(Read(file))) {
            if (Marked(l) || UntranslatedByShape(l))
                continue;
            if (Untranslated().count(l.text)) {
                allowedSeen.insert(l.text);
                continue;
            }
            unmarked += fs::relative(file, VARNEL_SOURCE_DIR).string() + ":" +
                        std::to_string(l.line) + ": \"" + l.text + "\"\n";
        }
    }
    EXPECT_EQ(unmarked, "") << "mark these with _() (or N_() in a table), or add them to the "
                               "texts that stay untranslated, with the reason";
    // An entry no source uses any more would let the same text back in
    // unmarked later without anyone deciding it.
    for (const std::string& text : Untranslated())
        EXPECT_TRUE(allowedSeen.count(text))
            << "\"" << text << "\" is no longer in a window source";
}
