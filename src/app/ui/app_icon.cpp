/*
 * Decodes each embedded PNG and gathers the results in one icon bundle. An image that fails to
 * decode is skipped, so the bundle can hold fewer sizes or none.
 */
#include "app/ui/app_icon.h"

#include "app/ui/app_icon_data.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace varnel {

wxIconBundle AppIcons() {
    wxIconBundle icons;
    for (int i = 0; i < kAppIconPngCount; ++i) {
        wxMemoryInputStream stream(kAppIconPngs[i].bytes, kAppIconPngs[i].size);
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (!image.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    return icons;
}

} // namespace varnel
