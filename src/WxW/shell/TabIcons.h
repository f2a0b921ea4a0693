// The four 18 x 18 tab images of the job notebook, drawn in code: idle script, running
// script, text file, plot-file view.
#pragma once

#include <wx/imaglist.h>

namespace wxw {

// A new image list holding the four images in that order (the caller owns it).
wxImageList* make_tab_icons();

}  // namespace wxw
