// The "Main Panel" page of the PC settings: the front panel picture with a
// zoomed preview (200, 100, 50, 20 or 10 %), the power switch marker, the
// volume track and knob, and the mute button pictures. Every change goes into
// the PC settings record at once; the preview arithmetic lives in
// panel/pc_main_preview.h.
#pragma once

#include "panel/keyed_picture.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <string>

class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxSlider;
class wxSpinCtrl;
class wxTextCtrl;

namespace varnel {

class PcSettingRecord;

class PcMainSet : public wxPanel {
public:
    PcMainSet(wxWindow* parent, PcSettingRecord& record);

    // Sets every control from the record and loads the pictures it names.
    void LoadFromRecord();

    double Zoom() const { return zoom; }
    int CheckVolume() const { return checkVolume; }

    wxTextCtrl* MainImageBox() const { return mainImageBox; }
    wxTextCtrl* ActualSizeBox() const { return actualSizeBox; }
    wxTextCtrl* ZoomBox() const { return zoomBox; }
    wxTextCtrl* MessageBox() const { return messageBox; }
    wxPanel* Preview() const { return preview; }
    wxCheckBox* PowerSwitchBox() const { return powerSwitchBox; }
    wxSpinCtrl* PowerSwitchX() const { return powerX; }
    wxSpinCtrl* PowerSwitchY() const { return powerY; }
    wxCheckBox* VolumeControlBox() const { return volumeBox; }
    wxChoice* VolumeStyle() const { return volumeStyle; }
    wxSpinCtrl* VolumeHighLevel() const { return highLevel; }
    wxSpinCtrl* VolumeLowLevel() const { return lowLevel; }
    wxSlider* CheckSlider() const { return checkSlider; }
    wxTextCtrl* CheckValueBox() const { return checkValue; }
    // Draws the preview as a paint does.
    void RenderPreview(wxDC& dc);

private:
    void BuildTop(wxSizer* page);
    wxWindow* BuildPowerTab(wxNotebook* tabs);
    wxWindow* BuildVolumeTab(wxNotebook* tabs);
    wxWindow* BuildMuteTab(wxNotebook* tabs);
    wxWindow* BuildMeterTab(wxNotebook* tabs);
    wxWindow* BuildSelectorTab(wxNotebook* tabs);

    wxSpinCtrl* Spin(wxWindow* parent, const char* name, int low, int high, int value);
    wxTextCtrl* ImageBox(wxWindow* parent, const char* name);
    // "SELECT": a file choice into a record path, shown in `box`.
    void ChooseFile(std::string& path, wxTextCtrl* box);

    void LoadMainPicture();
    void LoadSmallPictures();
    void OnPreviewPaint(wxPaintEvent& event);

    PcSettingRecord& record;
    double zoom = 1.0;
    int checkVolume = 0;

    KeyedPicture mainPicture;
    wxBitmap zoomedMain;
    double zoomedFor = 0;
    KeyedPicture knobPicture, muteOnPicture, muteOffPicture;

    wxTextCtrl* mainImageBox = nullptr;
    wxTextCtrl* actualSizeBox = nullptr;
    wxTextCtrl* zoomBox = nullptr;
    wxPanel* preview = nullptr;
    wxCheckBox* powerSwitchBox = nullptr;
    wxTextCtrl* powerImageBox = nullptr;
    wxSpinCtrl* powerX = nullptr;
    wxSpinCtrl* powerY = nullptr;
    wxCheckBox* volumeBox = nullptr;
    wxChoice* volumeStyle = nullptr;
    wxTextCtrl* volumeImageBox = nullptr;
    wxSpinCtrl* highLevel = nullptr;
    wxSpinCtrl* highX = nullptr;
    wxSpinCtrl* highY = nullptr;
    wxSpinCtrl* lowLevel = nullptr;
    wxSpinCtrl* lowX = nullptr;
    wxSpinCtrl* lowY = nullptr;
    wxTextCtrl* checkValue = nullptr;
    wxTextCtrl* messageBox = nullptr;
    wxSlider* checkSlider = nullptr;
    wxTextCtrl* muteOnBox = nullptr;
    wxTextCtrl* muteOffBox = nullptr;
};

} // namespace varnel
