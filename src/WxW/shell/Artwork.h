// The program's pictures, drawn at start-up: the splash (480 x 200) and the logo (80 x 80,
// with a mask) of the About box, the 32 x 32 program icon and the 18 x 18 tool icons with
// their disabled forms.
#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

namespace wxw {

// Roles of the tool icons.
enum class ToolArt { new_document, open_folder, save, printer, domain, run, stop, editor, plots, help };

// The splash's background colour: a test finds the splash on a screenshot by it.
inline constexpr unsigned char splash_rgb[3] = {176, 208, 240};

wxBitmap splash_picture();
wxBitmap logo_picture();
wxIcon program_icon();
wxBitmap tool_icon(ToolArt role, bool enabled);

}  // namespace wxw
