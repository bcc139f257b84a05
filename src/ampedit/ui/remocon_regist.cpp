/*
 * Lets the user give a function to the remote control keys that have a code. The constructor
 * builds one row per key with its picture, function choice and code field, and LoadFromRecord
 * fills the rows and hides those without a code. Choosing a function writes it to the record
 * through Edit, while the Conf button only changes which rows are visible and whether the code
 * fields are enabled. Both LoadFromRecord and OnConf end in Relayout, because they show and hide
 * rows.
 */
#include "ampedit/ui/remocon_regist.h"

#include "ampconf/picture_convert.h"
#include "ampedit/parts_logic.h"
#include "ampedit/ui/page_layout.h"
#include "common/utf8_text.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/ui/translation.h"

namespace varnel {

namespace {

constexpr int kGap = 4;
const wxSize kCodeFieldSize(90, 22);
// Room for a key picture, so rows with and without one line up.
const wxSize kKeyIconSize(32, 32);

// The picture as a bitmap, or an empty one when it is missing or unreadable.
wxBitmap PictureBitmap(const std::string& storedPath) {
    DecodedPicture picture;
    if (!DecodePicture(storedPath, picture) || picture.keptWidth <= 0 || picture.keptHeight <= 0)
        return wxBitmap();
    // The false leaves the new pixels uncleared, which is enough because the loops below set every
    // one of them.
    wxImage image(picture.keptWidth, picture.keptHeight, false);
    for (int y = 0; y < picture.keptHeight; ++y)
        for (int x = 0; x < picture.keptWidth; ++x) {
            const Colour c = picture.At(x, y);
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    return wxBitmap(image);
}

// Takes a key number from 1 to 12, which indexes the table directly. The names are listed rather
// than computed because the first breaks the pattern: key 1 is ID_STATICBITMAP2, and key 2 is
// ID_BUTTONICON1.
const char* IconName(int n) {
    static const char* const names[] = {"ID_STATICBITMAP2", "ID_BUTTONICON1",  "ID_BUTTONICON2",
                                        "ID_BUTTONICON3",   "ID_BUTTONICON4",  "ID_BUTTONICON5",
                                        "ID_BUTTONICON6",   "ID_BUTTONICON7",  "ID_BUTTONICON8",
                                        "ID_BUTTONICON9",   "ID_BUTTONICON10", "ID_BUTTONICON11"};
    return names[n - 1];
}

// Takes 1 to 12 like IconName, and its first name is irregular in the same way.
const char* CodeName(int n) {
    static const char* const names[] = {"ID_TEXTCTRL1",   "ID_BUTTONCODE1",  "ID_BUTTONCODE2",
                                        "ID_BUTTONCODE3", "ID_BUTTONCODE4",  "ID_BUTTONCODE5",
                                        "ID_BUTTONCODE6", "ID_BUTTONCODE7",  "ID_BUTTONCODE8",
                                        "ID_BUTTONCODE9", "ID_BUTTONCODE10", "ID_BUTTONCODE11"};
    return names[n - 1];
}

} // namespace

RemoConRegist::RemoConRegist(wxWindow* parent) : AmpSettingPage(parent, "RemoConRegist") {
    auto* page = new wxBoxSizer(wxVERTICAL);
    AddTitle(this, page, _("REMOTE CONTROL KEY REGISTRATION"));
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    auto* bodyPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                  "ID_REMOCONPANEL");
    auto* bodySizer = new wxBoxSizer(wxVERTICAL);
    // This picture does not depend on the record, so it is read once here and LoadFromRecord
    // leaves it alone.
    body_ = new wxStaticBitmap(bodyPanel, wxID_ANY, PictureBitmap(kRemoteBodyPicture),
                               wxDefaultPosition, wxDefaultSize, 0, "ID_STATICBITMAP1");
    bodySizer->Add(body_, 0, wxALL, kGap);
    bodyPanel->SetSizer(bodySizer);
    columns->Add(bodyPanel, 0, wxALL, kGap);

    auto* right = new wxBoxSizer(wxVERTICAL);
    conf_ = MakeButton(this, _("Conf"), "ID_BUTTONCONF");
    right->Add(conf_, 0, wxALL, kGap);
    keyList_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                           "ID_BUTTONPANEL");
    auto* list = new wxBoxSizer(wxVERTICAL);
    for (int n = 1; n <= kRemoteKeyCount; ++n) {
        Key& key = keys_[Index(n)];
        // Row names count from 0 and choice names from 1, so key 1 has ID_PCBUTTONPANEL0 and
        // ID_FUNCCHOICE1.
        key.row = new wxPanel(keyList_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              wxString::Format("ID_PCBUTTONPANEL%d", n - 1));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        key.icon = new wxStaticBitmap(key.row, wxID_ANY, wxBitmap(), wxDefaultPosition,
                                      kKeyIconSize, 0, IconName(n));
        key.icon->SetMinSize(kKeyIconSize);
        key.function = MakeChoice(key.row, wxString::Format("ID_FUNCCHOICE%d", n).c_str(), {});
        // The functions are added here only to measure the choice with its longest name.
        // GrowToBest fixes the size, then the list is emptied again until LoadFromRecord fills it
        // for keys with a code.
        for (const RemoteFunction& f : kRemoteFunctions)
            key.function->Append(f.name);
        GrowToBest(key.function, wxDefaultSize);
        key.function->Clear();
        key.code = MakeText(key.row, CodeName(n), kCodeFieldSize);
        row->Add(key.icon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        row->Add(key.function, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        row->Add(key.code, 0, wxALIGN_CENTER_VERTICAL);
        key.row->SetSizer(row);
        list->Add(key.row, 0, wxBOTTOM, 2);
        // The key number is captured by value, so each handler keeps its own after the loop has
        // moved on.
        key.function->Bind(wxEVT_CHOICE, [this, n](wxCommandEvent&) { OnFunction(n); });
    }
    keyList_->SetSizer(list);
    right->Add(keyList_, 0, wxALL, kGap);
    columns->Add(right, 0, wxEXPAND);
    page->Add(columns, 1, wxEXPAND | wxALL, kGap);
    SetSizer(page);

    conf_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConf(); });
}

// Showing or hiding a row does not move its neighbours by itself, so the list is laid out first
// and then the page around it.
void RemoConRegist::Relayout() {
    keyList_->Layout();
    Layout();
    Refresh();
}

void RemoConRegist::OnFunction(int n) {
    if (!Editing())
        return;
    const std::size_t k = Index(n);
    // A key without a code has an empty list and takes no function, so its stored one stays
    // untouched.
    if (record_->remoteCodes[k] == 0)
        return;
    // RemoteFunctionCode turns the position in the list into the value stored; LoadFromRecord goes
    // the other way with RemoteFunctionChoice.
    Edit(RecordPart::Undrawn, [this, k](AmpSettingRecord& r) {
        r.remoteFunctions[k] = RemoteFunctionCode(keys_[k].function->GetSelection());
    });
}

void RemoConRegist::OnConf() {
    if (!record_)
        return;
    // No separate variable holds the view: the first code field tells it. If that field is
    // enabled, all the fields are disabled and only rows with a code stay visible; if it is
    // disabled, they are enabled and every row is shown. The fields must therefore be switched
    // together.
    const bool listView = keys_[0].code->IsEnabled();
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        keys_[k].code->Enable(!listView);
        keys_[k].row->Show(!listView || record_->remoteCodes[k] != 0);
    }
    Relayout();
}

void RemoConRegist::LoadFromRecord() {
    if (!record_)
        return;
    Loading loading(*this);
    for (int n = 1; n <= kRemoteKeyCount; ++n) {
        Key& key = keys_[Index(n)];
        const uint32_t code = record_->remoteCodes[Index(n)];
        key.function->Clear();
        if (code != 0)
            for (const RemoteFunction& f : kRemoteFunctions)
                key.function->Append(f.name);
        const int choice = RemoteFunctionChoice(record_->remoteFunctions[Index(n)]);
        // A position past the end of the list selects nothing. For a key without a code the list
        // is empty, so even position 0 becomes wxNOT_FOUND.
        key.function->SetSelection(
            choice < static_cast<int>(key.function->GetCount()) ? choice : wxNOT_FOUND);
        // ChangeValue sets the text without sending a text event.
        key.code->ChangeValue(RemoteCodeText(code));
        // The bitmap is replaced only when the key has a code and its picture can be read;
        // otherwise the control keeps the one it had.
        if (code != 0) {
            const wxBitmap icon = PictureBitmap(RemoteKeyIconFile(n));
            if (icon.IsOk()) {
                key.icon->SetBitmap(icon);
                GrowToBest(key.icon, kKeyIconSize);
            }
        }
        key.row->Show(code != 0);
    }
    Relayout();
}

} // namespace varnel
