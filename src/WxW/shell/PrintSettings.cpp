// The print settings and the fonts made at start-up.
#include "shell/PrintSettings.h"

#include <wx/settings.h>

#include "job/Config.h"

namespace wxw {

PrintSettings& print_settings() {
  static PrintSettings settings;
  return settings;
}

void make_print_settings() {
  PrintSettings& s = print_settings();
  s.print_data = new wxPrintData;
  s.print_data->SetPaperId(wxPAPER_LETTER);
  // Copies the print data, so the paper size must be set before this line for the page set-up to
  // start with Letter too. Later changes to one do not reach the other.
  s.page_setup_data = new wxPageSetupDialogData(*s.print_data);
  s.page_setup_data->SetMarginTopLeft(wxPoint(15, 15));
  s.page_setup_data->SetMarginBottomRight(wxPoint(15, 15));
}

void free_print_settings() {
  PrintSettings& s = print_settings();
  delete s.print_data;
  delete s.page_setup_data;
  // Null pointers make a second call harmless and let the print commands return early.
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
  // Zero or a negative size keeps the system font's own size.
  if (points > 0) font.SetPointSize(points);
  return font;
}

void make_fonts(bool custom_editor_font) {
  Fonts& f = fonts();
  // With a custom font, edit_font must already be set, as set_edit_font() does; otherwise the
  // description below is empty.
  if (!custom_editor_font) f.edit_font = make_font(400, 10);
  f.edit_font_info = f.edit_font.IsOk() ? f.edit_font.GetNativeFontInfoDesc() : wxString();
  f.plot_window_font = make_font(700, 8);
  f.status_frame_font = make_font(700, -1);
  f.status_tick_font = make_font(400, 6);
  f.status_pad_font = make_font(400, 10);
}

void set_edit_font(const Config& c) {
  // Elements 0, 1 and 2 hold the point size, the weight and the italic flag.
  if (!c.has_edit_font || c.edit_font[0] <= 0) return;
  wxFontInfo info(c.edit_font[0]);
  info.FaceName(wxString::FromUTF8(c.edit_font_face.c_str()));
  if (c.edit_font[2]) info.Italic();
  wxFont font(info);
  if (c.edit_font[1] > 0) font.SetNumericWeight(c.edit_font[1]);
  // The shared font is replaced only after this check, so an unusable record leaves the current
  // one in force.
  if (!font.IsOk()) return;
  fonts().edit_font = font;
  fonts().edit_font_info = font.GetNativeFontInfoDesc();
}

void get_edit_font(Config& c) {
  const wxFont& font = fonts().edit_font;
  if (!font.IsOk()) return;
  c.edit_font_face = std::string(font.GetFaceName().utf8_str());
  c.edit_font[0] = font.GetPointSize();
  c.edit_font[1] = font.GetNumericWeight();
  // A slanted font is stored as 1 too, and so comes back as italic.
  c.edit_font[2] = font.GetStyle() != wxFONTSTYLE_NORMAL ? 1 : 0;
}

}  // namespace wxw
