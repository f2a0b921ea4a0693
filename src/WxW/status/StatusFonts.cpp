// The run-status widgets' shared fonts (made on first use, on the GUI thread) and colours.
#include "status/StatusFonts.h"

#include <wx/settings.h>

#include "draw/ColourNames.h"
#include "draw/Palette.h"

namespace wxw {

namespace {
constexpr const char* trace_names[5] = {"gray40", "red2", "orange", "mediumseagreen", "mediumorchid"};
constexpr const char* limit_names[2] = {"lightsalmon", "lightskyblue"};

// The lookup counts from 1, hence the - 1; the index is used unchecked, so the name must be in the
// table.
wxColour named(const char* name) {
  const ColourNameRow& row = colour_name_table[colour_index_by_name(name) - 1];
  return wxColour(row.red, row.green, row.blue);
}
}  // namespace

const wxFont& status_frame_font() {
  // Built at the first call: a file-level font would ask for system settings before the toolkit
  // has started.
  static const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
  return font;
}

const wxFont& status_tick_font() {
  static const wxFont font = [] {
    wxFont f = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    f.SetWeight(wxFONTWEIGHT_NORMAL);
    f.SetPointSize(6);
    return f;
  }();
  return font;
}

// A k outside 1..5 takes the first colour: 3 gives "orange", 0 and 6 give "gray40".
wxColour trace_colour(int k) { return named(trace_names[(k >= 1 && k <= 5 ? k : 1) - 1]); }
wxColour limit_colour(int which) { return named(limit_names[which == 2 ? 1 : 0]); }

}  // namespace wxw
