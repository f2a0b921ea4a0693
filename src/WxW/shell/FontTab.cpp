// The Font tab: layout, the font description, the colour samples and the chooser handlers.
#include "shell/FontTab.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "job/Config.h"
#include "shell/EditPage.h"
#include "shell/PrintSettings.h"

namespace wxw {

// Shows the editor font and five colours, and changes them through two replaceable chooser
// functions. A button handler calls a chooser and hands the result to font_chosen() or
// colour_chosen(), which ignore an invalid one and otherwise update the tab's copy, redraw and
// tick the matching "custom" box. Unticking a box puts the defaults back. The preferences record
// is only read, in the constructor; the current choices stay in the public members.
std::function<wxFont(wxWindow*, const wxFont&)> FontTab::choose_font = [](wxWindow* parent, const wxFont& start) {
  wxFontData data;
  data.SetInitialFont(start);
  wxFontDialog dialog(parent, data);
  dialog.SetTitle("Select a new Editor Font");
  if (dialog.ShowModal() != wxID_OK) return wxFont();
  return dialog.GetFontData().GetChosenFont();
};

std::function<wxColour(wxWindow*, const wxColour&)> FontTab::choose_colour = [](wxWindow* parent,
                                                                                const wxColour& start) {
  // The toolkit returns an invalid colour when the person cancels, which colour_chosen() ignores.
  return wxGetColourFromUser(parent, start, "Select a new Editor Color");
};

namespace {

// In the order of the Colour enum, which also indexes colours and samples. Each text starts with a
// blank because style_samples() leaves the first character unstyled.
const char* const sample_texts[5] = {"   Normal", "  Keyword", "   String", " Comment", "    Select   "};

}  // namespace

FontTab::FontTab(wxWindow* parent, const Config& c) : wxPanel(parent, wxID_ANY) {
  tab_font = fonts().edit_font;
  // The stored colours are one flat run of red, green, blue triples: colour 3 (comment) takes
  // entries 9, 10 and 11.
  for (int i = 0; i < 5; ++i)
    colours[i] = c.has_edit_colors ? wxColour(c.edit_colors[3 * i], c.edit_colors[3 * i + 1], c.edit_colors[3 * i + 2])
                                   : EditPage::default_colour(i);
  auto* column = new wxBoxSizer(wxVERTICAL);
  custom_font = new wxCheckBox(this, id_custom_font, "   Use custom editor font");
  custom_font->SetValue(c.has_edit_font != 0);
  column->Add(custom_font, 0, wxLEFT | wxRIGHT | wxTOP, 20);

  auto* font_box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Editor Font : ");
  description = new wxTextCtrl(font_box->GetStaticBox(), wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1),
                               wxTE_READONLY | wxBORDER_NONE);
  font_box->Add(description, 1, wxALIGN_CENTER_VERTICAL);
  font_box->Add(10, 10);
  font_box->Add(new wxButton(font_box->GetStaticBox(), id_set_font, "Set"), 0);
  column->Add(font_box, 0, wxEXPAND | wxALL, 20);

  custom_colours = new wxCheckBox(this, id_custom_colours, "   Use custom editor colors");
  custom_colours->SetValue(c.has_edit_colors != 0);
  column->Add(custom_colours, 0, wxLEFT | wxRIGHT | wxTOP, 20);

  auto* colour_box = new wxStaticBoxSizer(wxVERTICAL, this, "Editor Colors : ");
  auto* grid = new wxFlexGridSizer(5, 5, 5);
  // The grid has five columns and fills row by row, so all five samples must be added before the
  // buttons for each "Set" to land under its own sample.
  for (int i = 0; i < 5; ++i) {
    samples[i] = new wxTextCtrl(colour_box->GetStaticBox(), wxID_ANY, sample_texts[i], wxDefaultPosition,
                                wxSize(80, 40), wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxBORDER_NONE);
    grid->Add(samples[i], 0);
  }
  for (int i = 0; i < 5; ++i)
    grid->Add(new wxButton(colour_box->GetStaticBox(), id_first_colour + i, "Set", wxDefaultPosition, wxSize(80, 20)),
              0);
  colour_box->Add(grid, 0, wxALL, 5);
  column->Add(colour_box, 0, wxEXPAND | wxALL, 20);
  SetSizerAndFit(column);

  show_font();
  style_samples();
  // id_custom_font and id_set_font have the same value, 1361; the differing event types keep the
  // check box and the button apart.
  Bind(wxEVT_CHECKBOX, &FontTab::OnCustomFont, this, id_custom_font);
  Bind(wxEVT_CHECKBOX, &FontTab::OnCustomColours, this, id_custom_colours);
  Bind(wxEVT_BUTTON, &FontTab::OnSetFont, this, id_set_font);
  Bind(wxEVT_BUTTON, &FontTab::OnSetColour, this, id_first_colour, id_first_colour + 4);
}

wxString FontTab::describe(const wxFont& font) {
  if (!font.IsOk()) return wxString();
  const int weight = font.GetNumericWeight();
  // Only the exact weights 300 and 700 get a word; a weight of 600 is described like a normal one.
  // Bold italic at 12 points gives the face name followed by " Bold Italic 12".
  const char* w = weight == 300 ? " Light" : weight == 700 ? " Bold" : "";
  const wxFontStyle style = font.GetStyle();
  const char* s = style == wxFONTSTYLE_SLANT ? " Slant" : style == wxFONTSTYLE_ITALIC ? " Italic" : "";
  return wxString::Format("%s%s%s %d", font.GetFaceName(), w, s, font.GetPointSize());
}

void FontTab::show_font() {
  if (tab_font.IsOk()) description->SetFont(tab_font);
  description->SetValue(describe(tab_font));
}

// Each sample from its second character on, in the system font at 700 and 10 points.
void FontTab::style_samples() {
  const wxFont bold = make_font(700, 10);
  for (int i = 0; i < 5; ++i) {
    // The selection sample shows the normal text colour on the selection colour; the others set
    // only their foreground. A new text colour thus changes two samples, which is why all five are
    // restyled each time.
    wxTextAttr attr(i == selection ? colours[text] : colours[i], i == selection ? colours[selection] : wxNullColour,
                    bold);
    samples[i]->SetStyle(1, samples[i]->GetLastPosition(), attr);
  }
}

void FontTab::font_chosen(const wxFont& font) {
  if (!font.IsOk()) return;
  tab_font = font;
  show_font();
  // SetValue() sends no check box event, so this does not run OnCustomFont() and open the chooser
  // again.
  custom_font->SetValue(true);
}

void FontTab::colour_chosen(int index, const wxColour& colour) {
  // Covers both a cancelled chooser and an index outside the five colours, before the array is
  // written.
  if (index < 0 || index > 4 || !colour.IsOk()) return;
  colours[index] = colour;
  style_samples();
  custom_colours->SetValue(true);
}

void FontTab::OnSetFont(wxCommandEvent&) { font_chosen(choose_font(this, tab_font)); }

// Ticking opens the chooser at once; unticking drops the chosen font for the 400-weight, 10-point
// one, which is also where the next chooser starts.
void FontTab::OnCustomFont(wxCommandEvent&) {
  if (custom_font->GetValue()) {
    font_chosen(choose_font(this, tab_font));
    return;
  }
  tab_font = make_font(400, 10);
  show_font();
}

void FontTab::OnSetColour(wxCommandEvent& event) {
  // The five buttons have consecutive ids from 1363, so id 1365 gives index 2, the string colour.
  const int index = event.GetId() - id_first_colour;
  if (index < 0 || index > 4) return;
  colour_chosen(index, choose_colour(this, colours[index]));
}

// Ticking alone changes nothing, as the colours are set one by one with their buttons; unticking
// resets all five.
void FontTab::OnCustomColours(wxCommandEvent&) {
  if (custom_colours->GetValue()) return;
  for (int i = 0; i < 5; ++i) colours[i] = EditPage::default_colour(i);
  style_samples();
}

}  // namespace wxw
