// The print settings and the fonts made at start-up.
#include "shell/PrintSettings.h"

#include <wx/settings.h>

namespace wxw {

PrintSettings& print_settings() {
  static PrintSettings settings;
  return settings;
}

void make_print_settings() {
  PrintSettings& s = print_settings();
  s.print_data = new wxPrintData;
  s.print_data->SetPaperId(wxPAPER_LETTER);
  s.page_setup_data = new wxPageSetupDialogData(*s.print_data);
  s.page_setup_data->SetMarginTopLeft(wxPoint(15, 15));
  s.page_setup_data->SetMarginBottomRight(wxPoint(15, 15));
}

void free_print_settings() {
  PrintSettings& s = print_settings();
  delete s.print_data;
  delete s.page_setup_data;
  s.print_data = nullptr;
  s.page_setup_data = nullptr;
}

Fonts& fonts() {
  static Fonts set;
  return set;
}

wxFont make_font(int weight, int points) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
  font.SetNumericWeight(weight);
  if (points > 0) font.SetPointSize(points);
  return font;
}

void make_fonts(bool custom_editor_font) {
  Fonts& f = fonts();
  if (!custom_editor_font) f.edit_font = make_font(400, 10);
  f.edit_font_info = f.edit_font.IsOk() ? f.edit_font.GetNativeFontInfoDesc() : wxString();
  f.plot_window_font = make_font(700, 8);
  f.status_frame_font = make_font(700, -1);
  f.status_tick_font = make_font(400, 6);
  f.status_pad_font = make_font(400, 10);
}

}  // namespace wxw
