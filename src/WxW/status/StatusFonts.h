// The fonts and pens the run-status widgets share: the bold frame font (plots and gauge), the
// 6-point tick font, the trace and limit pens from the drawing library's colour names.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

namespace wxw {

const wxFont& status_frame_font();
const wxFont& status_tick_font();
// Trace k (1..5) colour: "gray40", "red2", "orange", "mediumseagreen", "mediumorchid".
wxColour trace_colour(int k);
// Limit line 1 "lightsalmon", 2 "lightskyblue".
wxColour limit_colour(int which);

}  // namespace wxw
