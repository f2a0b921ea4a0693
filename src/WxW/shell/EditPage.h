// The script editor of a job tab: the toolkit's styled text control set up for scripts
// (colours, a literal Tab key, auto-indentation), with the file load and save of the tab.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/fdrepdlg.h>
#include <wx/stc/stc.h>

#include "base/BString.h"

struct Config;

namespace wxw {

class FindReplaceDialog;

class EditPage : public wxStyledTextCtrl {
public:
  EditPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);
  ~EditPage() override;

  // Styles, colours, tab and caret set-up; again after the preferences change.
  void initialize();

  // Reads the file (tabs expanded first with -U<n>); a byte-order mark, else UTF-8, else
  // ISO-8859-1. An unreadable file loads as the empty text; false then.
  bool load_file(const BString& path);
  // Writes the text as UTF-8 (through a temporary beside the file, renamed over it); true on
  // success, which sets the save point. A failed write leaves the text modified.
  bool save_to(const BString& path);
  bool save();
  // Writes the text to another file; the editor's own file and its unsaved state stay.
  bool write_copy(const BString& path);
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

  // Find and replace (flags: the toolkit's find flags, wxFR_DOWN for a forward search).
  // Opens this editor's find dialog, or closes it when open.
  void findreplace_evt();
  void close_find_dialog();
  // One search step from the selection: the match is selected; false (selection kept) when
  // there is none. Backward, a match must end at or before the selection end less the
  // search text's length.
  bool search(const wxString& text, int flags);
  // A search step that reports "No More Matches." when nothing is found; sets the found flag.
  bool find_next(const wxString& text, int flags);
  // Replaces the selection when the last search found a match.
  void replace_match(const wxString& replacement);
  void find_then_replace(const wxString& text, const wxString& replacement, int flags);
  // Replaces every match from the current one on and reports the count; returns it.
  int OnReplaceAll(const wxString& text, const wxString& replacement, int flags);
  FindReplaceDialog* find_dialog() const { return find_dialog_; }
  wxFindReplaceData* find_data() const { return find_data_.get(); }
  bool found() const { return found_; }

  // A keyword of the script grammar, in any letter case.
  static bool is_keyword(const wxString& word);

  // The five default colours: text, keyword, string, comment, selection.
  static wxColour default_colour(int index);
  // The colours of the record when it sets them, else the defaults (for the next initialize).
  static void apply_colours(const Config& c);
  // The editor font from the record's face, size, weight and italic flag (when it sets one).
  static void set_font(const Config& c);
  // The editor font into the record's fields.
  static void get_font(Config& c);

  static wxColour text_colour, keyword_colour, string_colour, comment_colour, selection_colour;
  static const wxColour& error_colour();

private:
  void key_evt(wxKeyEvent& event);
  void char_added_evt(wxStyledTextEvent& event);
  void click_evt(wxMouseEvent& event);
  void style_needed_evt(wxStyledTextEvent& event);
  // Searches from position from (forward to the end, backward down to 0); the match's start
  // or -1.
  int search_at(const wxString& text, int flags, int from);

  BString path_;
  std::unique_ptr<wxFindReplaceData> find_data_;  // texts and options of the last dialog
  FindReplaceDialog* find_dialog_ = nullptr;
  bool found_ = false;  // the selection is the match of the last search
  std::vector<char> styles_;  // the last colouring pass, one style per byte
};

}  // namespace wxw
