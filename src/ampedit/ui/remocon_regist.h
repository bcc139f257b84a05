// The "REMOTE CONTROL KEY REGISTRATION" tab: a function of the amplifier
// for each of the 12 keys of the infrared remote control, beside a picture
// of it. Only keys that have a code take a function; "Conf" switches between
// the list of those keys and all 12 with their code fields.
#pragma once

#include "ampedit/ui/amp_setting_page.h"

#include <array>

class wxButton;
class wxChoice;
class wxStaticBitmap;
class wxTextCtrl;

namespace varnel {

class RemoConRegist : public AmpSettingPage {
public:
    explicit RemoConRegist(wxWindow* parent);

    void LoadFromRecord() override;

    wxButton* ConfButton() const { return conf_; }
    wxStaticBitmap* RemotePicture() const { return body_; }
    // Key n, 1 to 12.
    wxPanel* KeyRow(int n) const { return keys_[Index(n)].row; }
    wxStaticBitmap* KeyIcon(int n) const { return keys_[Index(n)].icon; }
    wxChoice* FunctionChoice(int n) const { return keys_[Index(n)].function; }
    wxTextCtrl* CodeText(int n) const { return keys_[Index(n)].code; }

private:
    struct Key {
        wxPanel* row = nullptr;
        wxStaticBitmap* icon = nullptr;
        wxChoice* function = nullptr;
        wxTextCtrl* code = nullptr;
    };
    static std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }
    void OnFunction(int n);
    void OnConf();
    void Relayout();

    wxStaticBitmap* body_ = nullptr;
    wxButton* conf_ = nullptr;
    wxPanel* keyList_ = nullptr;
    std::array<Key, kRemoteKeyCount> keys_{};
};

} // namespace varnel
