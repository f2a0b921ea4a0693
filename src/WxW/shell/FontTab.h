// The preferences dialog's "Font Settings" tab: the editor font and the five editor colours,
// edited as copies. The native font and colour choosers are reached through replaceable
// functions, so that the tab's continuations can run without them.
#pragma once

#include <functional>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/panel.h>

class wxButton;
class wxCheckBox;
class wxTextCtrl;
struct Config;

namespace wxw {

class FontTab : public wxPanel {
public:
  enum Id : int { id_custom_font = 1361, id_custom_colours = 1362, id_set_font = 1361, id_first_colour = 1363 };
  enum Colour : int { text = 0, keyword = 1, string = 2, comment = 3, selection = 4 };

  FontTab(wxWindow* parent, const Config& c);

  // The chooser functions: an invalid result is a cancel.
  static std::function<wxFont(wxWindow* parent, const wxFont& start)> choose_font;
  static std::function<wxColour(wxWindow* parent, const wxColour& start)> choose_colour;

  // Continuations of the choosers.
  void font_chosen(const wxFont& font);
  void colour_chosen(int index, const wxColour& colour);
  // "Font Name[ Light| Bold][ Slant| Italic] <points>".
  static wxString describe(const wxFont& font);

  wxCheckBox* custom_font = nullptr;
  wxCheckBox* custom_colours = nullptr;
  wxTextCtrl* description = nullptr;
  wxTextCtrl* samples[5] = {};
  wxFont tab_font;
  wxColour colours[5];

private:
  void OnCustomFont(wxCommandEvent& event);
  void OnCustomColours(wxCommandEvent& event);
  void OnSetFont(wxCommandEvent& event);
  void OnSetColour(wxCommandEvent& event);
  void show_font();
  void style_samples();
};

}  // namespace wxw
