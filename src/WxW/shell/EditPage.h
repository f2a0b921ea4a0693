// The script editor of a job tab: the toolkit's styled text control set up for scripts
// (colours, a literal Tab key, auto-indentation), with the file load and save of the tab.
// Main thread only.
#pragma once

#include <string>

#include <wx/stc/stc.h>

#include "base/BString.h"

namespace wxw {

class EditPage : public wxStyledTextCtrl {
public:
  EditPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);

  // Styles, colours, tab and caret set-up; again after the preferences change.
  void initialize();

  // Reads the file (tabs expanded first with -U<n>); a byte-order mark, else UTF-8, else
  // ISO-8859-1. An unreadable file loads as the empty text; false then.
  bool load_file(const BString& path);
  // Writes the text as UTF-8 (through a temporary beside the file, renamed over it); true on
  // success, which sets the save point. A failed write leaves the text modified.
  bool save_to(const BString& path);
  bool save();
  // The text followed by ".bak", only when automatic backup is on.
  bool backup(const BString& path);
  // Asks "<path> has been modified. ..." when modified; false for Cancel.
  bool ask_save();
  bool is_modified() const;
  const BString& file_path() const { return path_; }

  // Rewrites the file with its tabs expanded to the next multiple of width; false (the
  // file untouched) when it cannot be read or the rewrite fails.
  static bool expand_tabs(const BString& path, int width);
  // Decodes file bytes: byte-order mark, else valid UTF-8, else ISO-8859-1.
  static wxString decode(const std::string& bytes);

  static wxColour text_colour, keyword_colour, string_colour, comment_colour, selection_colour;
  static const wxColour& error_colour();

private:
  void key_evt(wxKeyEvent& event);
  void char_added_evt(wxStyledTextEvent& event);
  void click_evt(wxMouseEvent& event);
  void style_needed_evt(wxStyledTextEvent& event);

  BString path_;
};

}  // namespace wxw
