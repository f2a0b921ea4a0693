// The process-wide print settings (Letter paper) and page set-up (15 mm margins), made at
// start-up and used by page set-up and every printout; and the program's fonts.
#pragma once

#include <wx/cmndata.h>
#include <wx/font.h>

struct Config;

namespace wxw {

struct PrintSettings {
  wxPrintData* print_data = nullptr;
  wxPageSetupDialogData* page_setup_data = nullptr;
};
PrintSettings& print_settings();
// Makes both (paper Letter, margins 15 x 15 mm top-left and bottom-right).
void make_print_settings();
// Deletes both when present.
void free_print_settings();

// The fonts made from the system font at start-up.
struct Fonts {
  wxFont edit_font;         // script editors: 400, 10 pt (unless the preferences set one)
  wxString edit_font_info;  // its native description
  wxFont plot_window_font;  // 700, 8 pt
  wxFont status_frame_font; // 700, system size
  wxFont status_tick_font;  // 400, 6 pt
  wxFont status_pad_font;   // 400, 10 pt
};
Fonts& fonts();
// A system font with a numeric weight (400 normal, 700 bold) and a point size (-1 keeps the
// system size).
wxFont make_font(int weight, int points);
// Makes the fonts of the table; the editor font only when the preferences set none.
void make_fonts(bool custom_editor_font);
// The editor font from the preferences record's face, size, weight and italic flag (when it
// sets one); and the editor font back into those fields.
void set_edit_font(const Config& c);
void get_edit_font(Config& c);

}  // namespace wxw
