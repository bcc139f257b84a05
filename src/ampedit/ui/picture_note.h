// A line beside a file or directory box that says why a picture there was
// refused or could not be read; empty while every picture could be used.
#pragma once

#include "ampconf/picture_report.h"

class wxStaticText;
class wxWindow;

namespace varnel {

wxStaticText* MakePictureNote(wxWindow* parent, const char* name);
// Shows the first warning (file and reason) and, when there are more, how many.
void ShowPictureNote(wxStaticText* note, const PictureReport& report);

} // namespace varnel
