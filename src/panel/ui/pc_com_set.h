// The "Communication" page of the PC settings: the port the program opens at
// start-up (listed or typed, as `varnel --port` takes it) and the options
// "Auto Detect", "Auto Recovery" and "Auto Close". Every change goes into
// the PC settings record at once.
#pragma once

#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxComboBox;

namespace varnel {

class PcSettingRecord;
class LinkSession;

class PcComSet : public wxPanel {
public:
    PcComSet(wxWindow* parent, LinkSession& link, PcSettingRecord& record);

    // Sets every control from the record.
    void LoadFromRecord();
    // Lists the ports that can be opened; a typed port stays as typed.
    void RefreshPorts();

    int selectedPortIndex = -1;

    wxCheckBox* DefaultPortBox() const { return defaultPortBox; }
    wxComboBox* PortCombo() const { return portCombo; }
    wxButton* NewListButton() const { return newListButton; }
    wxCheckBox* AutoDetectBox() const { return autoDetectBox; }
    wxCheckBox* AutoRecoveryBox() const { return autoRecoveryBox; }
    wxCheckBox* AutoCloseBox() const { return autoCloseBox; }

private:
    // The stored default port is what the box shows.
    void TakePortFromBox();

    LinkSession& link;
    PcSettingRecord& record;

    wxCheckBox* defaultPortBox = nullptr;
    wxComboBox* portCombo = nullptr;
    wxButton* newListButton = nullptr;
    wxCheckBox* autoDetectBox = nullptr;
    wxCheckBox* autoRecoveryBox = nullptr;
    wxCheckBox* autoCloseBox = nullptr;
};

} // namespace varnel
