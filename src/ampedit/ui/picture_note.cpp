/*
 * Builds the red one-line note shown beside a picture field and fills it from a report: the first
 * warning goes on the line, the full list into the tooltip, and an empty report clears both.
 */
#include "ampedit/ui/picture_note.h"

#include "common/utf8_text.h"

#include <wx/stattext.h>

#include <filesystem>

#include "common/ui/translation.h"

namespace varnel {

wxStaticText* MakePictureNote(wxWindow* parent, const char* name) {
    auto* note = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxST_ELLIPSIZE_END | wxST_NO_AUTORESIZE, name);
    note->SetForegroundColour(wxColour(180, 0, 0));
    // The label starts empty and does not resize itself, so the height of one text line is
    // reserved here; a width of -1 sets no minimum.
    note->SetMinSize(wxSize(-1, note->GetCharHeight() + 2));
    return note;
}

void ShowPictureNote(wxStaticText* note, const PictureReport& report) {
    if (report.Empty()) {
        note->SetLabel(wxEmptyString);
        note->UnsetToolTip();
        return;
    }
    std::string text;
    for (const PictureWarning& w : report.Warnings()) {
        if (!text.empty())
            text += "\n";
        text += std::filesystem::path(w.file).filename().string() + ": " + w.reason;
    }
    const PictureWarning& first = report.Warnings().front();
    wxString line =
        FromUtf8(std::filesystem::path(first.file).filename().string() + ": " + first.reason);
    // With three warnings the line ends in " (and 2 more)".
    if (report.Warnings().size() > 1)
        line += wxString::Format(_(" (and %zu more)"), report.Warnings().size() - 1);
    note->SetLabel(line);
    note->SetToolTip(FromUtf8(text));
}

} // namespace varnel
