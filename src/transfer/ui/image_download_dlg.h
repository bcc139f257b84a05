// The jacket picture dialog: the user picks a picture, sees its size, chooses
// a target size within the display's 160 x 128 dots (keeping the proportions
// if asked) and sees the picture scaled to it, dot for dot as the display
// would show it.
//
// The amplifier has no frame that carries a jacket picture yet, so
// "DOWNLOAD" is disabled and says so; "Label" has nothing to act on either.
#pragma once

#include "common/result.h"

#include <wx/dialog.h>
#include <wx/image.h>

#include <string>

class wxCheckBox;
class wxPanel;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

namespace varnel {

class ImageDownloadDlg : public wxDialog {
public:
    explicit ImageDownloadDlg(wxWindow* parent);

    // What "Browse" does once a file is chosen: reads the picture, shows its
    // size and the picture scaled to the target size. The loaded picture is
    // kept until another is loaded.
    Result LoadPicture(const std::string& path);
    // The size of the picture shown; 0 x 0 before any is loaded.
    wxSize PreviewSize() const { return preview.IsOk() ? preview.GetSize() : wxSize(0, 0); }

private:
    void Build();
    void OnBrowse(wxCommandEvent& event);
    void OnTargetChanged(bool widthChanged);
    void ScaleAndShow();
    void OnPaintPicture(wxPaintEvent& event);

    wxImage original;
    wxImage preview;
    wxPanel* pictureArea = nullptr;
    wxTextCtrl* originalWidth = nullptr;
    wxTextCtrl* originalHeight = nullptr;
    wxSpinCtrl* targetWidth = nullptr;
    wxSpinCtrl* targetHeight = nullptr;
    wxCheckBox* keepRatio = nullptr;
};

} // namespace varnel
