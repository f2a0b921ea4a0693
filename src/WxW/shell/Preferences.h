// The modal preferences dialog: General and Font tabs over copies of the preferences record;
// Apply copies them into the record, sets up every open editor again and writes the file;
// Close offers to apply unsaved changes first; Cancel, Escape and the close box apply nothing.
// Main thread only.
#pragma once

#include <wx/dialog.h>

class wxNotebook;

namespace wxw {

class FontTab;
class GeneralTab;

class Preferences : public wxDialog {
public:
  Preferences(wxWindow* parent, const wxString& title, int tab);

  void OnApply(wxCommandEvent& event);
  void OnClose(wxCommandEvent& event);
  bool has_changes() const;
  // Copies the tabs into the record, re-initialises the editors and writes the file.
  void apply();

  wxNotebook* notebook = nullptr;
  GeneralTab* general = nullptr;
  FontTab* font = nullptr;
};

// The tab showing at the last Close (kept for the process, not in the file).
int& last_preferences_tab();
// The command handlers' body: hides the About box and runs the dialog modally at tab.
void run_preferences(wxWindow* parent, int tab);

}  // namespace wxw
