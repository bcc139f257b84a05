// The PC side's pictures use pure blue, RGB (0, 0, 255), as their transparent
// colour. A picture is held as itself with its blue dots blackened plus a
// mask that is white where the picture was blue; drawing ANDs the mask into
// the destination and then ORs the picture in, so blue lets what is beneath
// show through and every other dot is copied.
#pragma once

#include "panel/face_logic.h"

#include <wx/image.h>

#include <string>

namespace varnel {

struct KeyedPicture {
    wxImage picture; // blue dots black
    wxImage mask;    // white where transparent, black elsewhere

    bool IsOk() const { return picture.IsOk(); }
    Size GetSize() const {
        return picture.IsOk() ? Size{picture.GetWidth(), picture.GetHeight()} : Size{};
    }
    // The number of dots a viewer sees through.
    long TransparentDots() const;
};

KeyedPicture MakeKeyed(const wxImage& source);

// Mask under AND, then picture under OR, at (x, y) of dst; dots outside dst
// are skipped.
void DrawKeyed(wxImage& dst, const KeyedPicture& keyed, int x, int y);

// Loads a picture by its stored path (backslashes, any case, working folder
// first, then the installed pictures); an invalid image when it is missing or
// cannot be read.
wxImage LoadPanelPicture(const std::string& stored);
// The front panel's main picture: wider than 1920 pixels is scaled down to
// 1920 at normal quality.
wxImage LoadFaceMainPicture(const std::string& stored);

} // namespace varnel
