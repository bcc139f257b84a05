// A picture path in a text field: shown with the platform's separator, stored
// back in the form the record had it (picture_path.h), so a definition file
// written on Windows keeps its backslashes while no window shows them.
#pragma once

#include "ampconf/picture_path.h"
#include "common/utf8_text.h"

#include <wx/textctrl.h>

#include <string>

namespace varnel {

// Sets the field without a text event.
inline void ShowPicturePath(wxTextCtrl* field, const std::string& stored) {
    field->ChangeValue(FromUtf8(NativeSeparators(stored)));
}

// The field's text into `stored`, in the form `stored` had.
inline void TakePicturePath(const wxTextCtrl* field, std::string& stored) {
    stored = StoredPicturePath(ToUtf8(field->GetValue()), stored);
}

} // namespace varnel
