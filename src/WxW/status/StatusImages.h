// The worker-count images of the side panel: image n (1..7) shows n lightning bolts 16 pixels
// apart, images 8 and 9 seven bolts and three small dark squares.
#pragma once

#include <wx/bitmap.h>

namespace wxw {

// Image n, n clamped to 1..9 (built anew by rebuild_status_images).
const wxBitmap& status_image(int n);
// Draws the nine images again (each side panel's construction does).
void rebuild_status_images();

}  // namespace wxw
