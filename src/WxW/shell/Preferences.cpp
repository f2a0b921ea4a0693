// The preferences dialog: layout, Apply, Close and the change check.
#include "shell/Preferences.h"

#include <cstdlib>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "job/Config.h"
#include "shell/About.h"
#include "shell/Dialog.h"
#include "shell/EditPage.h"
#include "shell/FontTab.h"
#include "shell/GeneralTab.h"
#include "shell/MainWindow.h"
#include "shell/PageItem.h"
#include "shell/PrintSettings.h"

namespace wxw {

namespace {

// The leading decimal digits of text as a number (0 without any); whole is set when the
// text is nothing but digits.
unsigned long read_count(const wxString& text, bool* whole) {
  const std::string s(text.utf8_str());
  char* end = nullptr;
  unsigned long n = 0;
  // strtoul would also take leading blanks and a sign, and turn "-3" into a huge number; the digit
  // test leaves such text at 0. "12x" gives 12 with whole false.
  if (!s.empty() && s[0] >= '0' && s[0] <= '9') n = std::strtoul(s.c_str(), &end, 10);
  size_t digits = 0;
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
  *whole = !s.empty() && digits == s.size();
  return n;
}

// The record keeps its switches as bytes, so any nonzero value has to compare equal to a ticked
// box.
bool flag(uint8_t value) { return value != 0; }

}  // namespace

int& last_preferences_tab() {
  static int tab = 0;
  return tab;
}

Preferences::Preferences(wxWindow* parent, const wxString& title, int tab)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  const Config& c = config();
  auto* column = new wxBoxSizer(wxVERTICAL);
  notebook = new wxNotebook(this, wxID_ANY);
  general = new GeneralTab(notebook, c);
  font = new FontTab(notebook, c);
  notebook->AddPage(general, "General Settings");
  notebook->AddPage(font, "Font Settings");
  column->Add(notebook, 0, wxALL | wxALIGN_CENTER, 5);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
  row->Add(cancel, 0, wxLEFT, 25);
  row->Add(50, 20);
  row->Add(new wxButton(this, wxID_OK, "Apply"), 0);
  row->Add(50, 20);
  row->Add(new wxButton(this, wxID_CLOSE, "Close"), 0, wxRIGHT, 25);
  column->Add(row, 0, wxBOTTOM | wxTOP, 5);
  SetSizerAndFit(column);
  // Enter presses the default button, so a stray Enter discards the edits instead of applying
  // them.
  cancel->SetDefault();
  SetEscapeId(wxID_CANCEL);
  // Apply carries wxID_OK, which a wxDialog normally takes as accept and close. With no
  // affirmative id and its own handler, Apply leaves the dialog open for more edits.
  SetAffirmativeId(wxID_NONE);
  // A tab number outside the notebook is ignored and the first page stays selected.
  if (tab >= 0 && static_cast<size_t>(tab) < notebook->GetPageCount()) notebook->SetSelection(static_cast<size_t>(tab));
  Bind(wxEVT_BUTTON, &Preferences::OnApply, this, wxID_OK);
  Bind(wxEVT_BUTTON, &Preferences::OnClose, this, wxID_CLOSE);
}

void Preferences::OnApply(wxCommandEvent&) { apply(); }

void Preferences::apply() {
  Config& c = config();
  bool whole = false;
  const unsigned long n = read_count(general->threads->GetValue(), &whole);
  // Text that is not all digits leaves the stored count alone; a number is held to 1..24, so 0
  // becomes 1 and 30 becomes 24.
  if (whole) c.threads = n == 0 ? 1 : n >= 25 ? 24 : static_cast<int32_t>(n);
  // The choice counts its entries from 0, the record from 1: the first entry is stored as 1.
  c.default_order = general->order->GetSelection() + 1;
  c.consolidate_output = general->consolidate->GetValue();
  c.remember_window = general->remember_window->GetValue();
  c.auto_load_mesh = general->auto_load_mesh->GetValue();
  c.autotransfer = general->auto_transfer->GetValue();
  c.auto_backup = general->auto_backup->GetValue();
  if (font->custom_colours->GetValue()) {
    c.has_edit_colors = 1;
    // The colours lie in one flat array as red, green, blue triples: colour 2 fills elements 6, 7
    // and 8.
    for (int i = 0; i < 5; ++i) {
      c.edit_colors[3 * i] = font->colours[i].Red();
      c.edit_colors[3 * i + 1] = font->colours[i].Green();
      c.edit_colors[3 * i + 2] = font->colours[i].Blue();
    }
  } else {
    // Only the switch is cleared; the triples stay in the record as they were.
    c.has_edit_colors = 0;
  }
  c.has_edit_font = font->custom_font->GetValue();
  if (font->tab_font.IsOk()) {
    // Rebuilds the font from its native description, and takes the description again from the
    // result so that the two shared values agree.
    fonts().edit_font = wxFont(font->tab_font.GetNativeFontInfoDesc());
    fonts().edit_font_info = fonts().edit_font.GetNativeFontInfoDesc();
  }
  EditPage::get_font(c);
  EditPage::apply_colours(c);
  // The shared font and colours are in place before this walk over the open tabs sets their
  // editors up again; tabs without an editor are skipped.
  for (PageItem* item = PageItem::head(); item; item = item->next)
    if (item->editor) item->editor->initialize();
  c.write_config();
}

// Compares the controls with the record and stops at the first difference. It changes nothing, so
// Close can call it before deciding whether to ask.
bool Preferences::has_changes() const {
  const Config& c = config();
  bool whole = false;
  if (static_cast<long>(read_count(general->threads->GetValue(), &whole)) != c.threads) return true;
  if (general->order->GetSelection() + 1 != c.default_order) return true;
  if (general->consolidate->GetValue() != flag(c.consolidate_output)) return true;
  if (general->remember_window->GetValue() != flag(c.remember_window)) return true;
  if (general->auto_load_mesh->GetValue() != flag(c.auto_load_mesh)) return true;
  if (general->auto_transfer->GetValue() != flag(c.autotransfer)) return true;
  if (general->auto_backup->GetValue() != flag(c.auto_backup)) return true;
  if (font->custom_colours->GetValue() != flag(c.has_edit_colors)) return true;
  // A differing switch has already returned true above, so here the box and the record agree. The
  // colours count only while custom colours are on.
  if (c.has_edit_colors)
    for (int i = 0; i < 5; ++i)
      if (font->colours[i] != wxColour(c.edit_colors[3 * i], c.edit_colors[3 * i + 1], c.edit_colors[3 * i + 2]))
        return true;
  if (font->custom_font->GetValue() != flag(c.has_edit_font)) return true;
  if (c.has_edit_font && font->tab_font != fonts().edit_font) return true;
  return false;
}

void Preferences::OnClose(wxCommandEvent&) {
  // The question appears only when something differs. Answering no still closes the dialog, with
  // the record left as it was.
  if (has_changes() &&
      askyesno(main_frame(), nullptr, "There are unsaved changes.\n Do you want to apply them?", true,
               Dialog::question, true))
    apply();
  // Read while the notebook still exists. Cancel does not come through here, so it leaves the
  // remembered tab unchanged.
  last_preferences_tab() = notebook->GetSelection();
  EndModal(1);
}

void run_preferences(wxWindow* parent, int tab) {
  hide_about();
  Preferences dialog(parent, "Varnoke Preferences Dialog", tab);
  // Blocks until the dialog ends; the dialog lives on the stack and its child windows go with it
  // on return.
  dialog.ShowModal();
}

}  // namespace wxw
