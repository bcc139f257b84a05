#include "common/line_breaks.h"

namespace varnel {

namespace {

// Kana, kanji, their punctuation and the full-width forms: a line may end
// after any of them and before any of them.
bool BreaksAnywhere(wxUniChar c) {
    const auto u = c.GetValue();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF);
}

// Punctuation that never starts a line.
bool NeverStartsALine(wxUniChar c) {
    static const wxString closing = wxString::FromUTF8("、。，．）」』】〕！？：；ー");
    return closing.Find(c) != wxNOT_FOUND;
}

// Whether a line may end before `text[k]`.
bool MayBreakBefore(const wxString& text, size_t k) {
    const wxUniChar before = text[k - 1];
    const wxUniChar here = text[k];
    if (here == ' ')
        return false;
    if (before == ' ')
        return true;
    return (BreaksAnywhere(before) || BreaksAnywhere(here)) && !NeverStartsALine(here);
}

wxString WithoutTrailingBlanks(wxString s) {
    while (!s.empty() && s.Last() == ' ')
        s.RemoveLast();
    return s;
}

wxString BreakParagraph(const wxString& text, int width,
                        const std::function<int(const wxString&)>& measure) {
    wxString out;
    size_t start = 0;
    while (start < text.length()) {
        size_t lastBreak = 0; // none yet
        size_t end = start + 1;
        for (; end <= text.length(); ++end) {
            // The first place to break is taken even when too wide: a word
            // longer than the line stands alone.
            if (end < text.length() && MayBreakBefore(text, end) &&
                (lastBreak <= start ||
                 measure(WithoutTrailingBlanks(text.substr(start, end - start))) <= width))
                lastBreak = end;
            if (measure(WithoutTrailingBlanks(text.substr(start, end - start))) > width &&
                lastBreak > start)
                break;
        }
        if (end > text.length()) {
            out += WithoutTrailingBlanks(text.substr(start));
            break;
        }
        out += WithoutTrailingBlanks(text.substr(start, lastBreak - start)) + "\n";
        start = lastBreak;
    }
    return out;
}

} // namespace

wxString BreakIntoLines(const wxString& text, int width,
                        const std::function<int(const wxString&)>& measure) {
    wxString out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const size_t count = end == wxString::npos ? wxString::npos : end - start;
        out += BreakParagraph(text.substr(start, count), width, measure);
        if (end == wxString::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace varnel
