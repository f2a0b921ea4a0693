// The script editor: set-up, keys, load and save.
#include "shell/EditPage.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "job/Config.h"
#include "shell/Dialog.h"
#include "shell/MainWindow.h"
#include "shell/PrintSettings.h"
#include "shell/ScriptStyles.h"

namespace wxw {

// These colours are static, so every editor shares them. The values here hold until apply_colours
// overwrites them, which the constructor does before it styles anything.
wxColour EditPage::text_colour(0, 0, 0);            // black
wxColour EditPage::keyword_colour(205, 0, 0);       // red3
wxColour EditPage::string_colour(0, 0, 205);        // mediumblue
wxColour EditPage::comment_colour(0, 100, 0);       // darkgreen
wxColour EditPage::selection_colour(191, 191, 191); // grey75

const wxColour& EditPage::error_colour() {
  static const wxColour red(255, 0, 0);
  return red;
}

namespace {

// Checks lead and continuation bytes from position from on. The bits of the lead byte give the
// number of bytes to follow: 0xE2 >> 4 is 14, so two more must come. An empty rest counts as
// valid.
bool valid_utf8(const std::string& s, size_t from) {
  size_t i = from;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // 0xC0 and 0xC1 could only begin an overlong form of an ASCII character, so they are refused
    // along with stray continuation bytes.
    if (more < 0 || (more == 1 && c < 0xC2)) return false;
    // A sequence cut off by the end of the text fails here, before the loop below would index past
    // it.
    if (more > 0 && i + more >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += more + 1;
  }
  return true;
}

// The temporary of a rewrite: the path without its extension, then suffix. A leading '.' of
// the file name is not an extension.
std::string temporary_name(const std::string& path, const char* suffix) {
  const size_t slash = path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  std::string stem = path;
  // "/x/job.inp" with ".xsav" gives "/x/job.xsav". In "/a.b/run" the last dot belongs to the
  // folder, so the suffix is added to the whole path.
  if (dot != std::string::npos && dot > name_start) stem = path.substr(0, dot);
  return stem + suffix;
}

// The target is replaced only by the final rename, so a failure before that leaves its old content
// in place. The temporary lies in the same folder, which keeps the rename within one file system.
bool write_whole(const std::string& path, const wxString& text) {
  const wxScopedCharBuffer bytes = text.utf8_str();
  const std::string temp = temporary_name(path, ".xsav");
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.length(), out) == bytes.length();
  // Buffered bytes may reach the disk only at the close, so its result counts too. The call stands
  // first in the condition so that the file is closed even after a failed write.
  ok = (std::fclose(out) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace

wxString EditPage::decode(const std::string& bytes) {
  size_t from = 0;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) from = 3;
  // FromUTF8 gives an empty string for bytes it cannot convert, hence the check beforehand.
  // ISO-8859-1 has a character for every byte, so the fallback keeps the whole text.
  if (valid_utf8(bytes, from)) return wxString::FromUTF8(bytes.data() + from, bytes.size() - from);
  return wxString(bytes.data() + from, wxConvISO8859_1, bytes.size() - from);
}

EditPage::EditPage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                   long style)
    : wxStyledTextCtrl(parent, id, position, size, style, "stcwindow") {
  TRACE_ROUTINE("EditPage::Constructor");
  // The colours must be set before initialize, which copies them into the control's styles.
  apply_colours(config());
  initialize();
  Bind(wxEVT_KEY_DOWN, &EditPage::key_evt, this);
  Bind(wxEVT_STC_CHARADDED, &EditPage::char_added_evt, this);
  Bind(wxEVT_LEFT_DOWN, &EditPage::click_evt, this);
  Bind(wxEVT_STC_STYLENEEDED, &EditPage::style_needed_evt, this);
  SetScrollWidthTracking(true);
}

wxColour EditPage::default_colour(int index) {
  static const wxColour defaults[5] = {wxColour(0, 0, 0), wxColour(205, 0, 0), wxColour(0, 0, 205),
                                       wxColour(0, 100, 0), wxColour(191, 191, 191)};
  return index >= 0 && index < 5 ? defaults[index] : defaults[0];
}

// Changes only the shared colours. An open editor shows new text colours after its next
// initialize. The record holds red, green and blue in sequence: the keyword colour, i = 1, takes
// entries 3, 4 and 5.
void EditPage::apply_colours(const Config& c) {
  wxColour* targets[5] = {&text_colour, &keyword_colour, &string_colour, &comment_colour, &selection_colour};
  for (int i = 0; i < 5; ++i)
    *targets[i] = c.has_edit_colors ? wxColour(c.edit_colors[3 * i], c.edit_colors[3 * i + 1], c.edit_colors[3 * i + 2])
                                    : default_colour(i);
}

void EditPage::set_font(const Config& c) { set_edit_font(c); }
void EditPage::get_font(Config& c) { get_edit_font(c); }

void EditPage::initialize() {
  // StyleClearAll resets every style to the default one, so it has to come before the individual
  // settings. Changes made to the default style further down do not spread to the others, which is
  // why styles 0 to 9 each get the font themselves.
  StyleClearAll();
  // With the container lexer the control does no colouring of its own but raises the style-needed
  // event, which style_needed_evt answers.
  SetLexer(wxSTC_LEX_CONTAINER);
  SetViewEOL(false);
  SetIndentationGuides(wxSTC_IV_NONE);
  SetEdgeMode(wxSTC_EDGE_NONE);
  SetViewWhiteSpace(wxSTC_WS_INVISIBLE);
  SetOvertype(false);
  SetReadOnly(false);
  SetWrapMode(wxSTC_WRAP_NONE);
  const wxFont& font = fonts().edit_font;
  StyleSetFont(wxSTC_STYLE_DEFAULT, font);
  StyleSetForeground(wxSTC_STYLE_DEFAULT, *wxBLACK);
  StyleSetBackground(wxSTC_STYLE_DEFAULT, *wxWHITE);
  StyleSetForeground(wxSTC_STYLE_LINENUMBER, wxColour("DARK GREY"));
  StyleSetBackground(wxSTC_STYLE_LINENUMBER, *wxWHITE);
  StyleSetForeground(wxSTC_STYLE_INDENTGUIDE, wxColour("DARK GREY"));
  // The style numbers must agree with the bytes that style_script puts into styles_: 0 is text, 1
  // string, 3 keyword, and 4 to 9 share the comment colour.
  StyleSetForeground(0, text_colour);
  StyleSetForeground(3, keyword_colour);
  StyleSetForeground(1, string_colour);
  for (int s = 4; s <= 9; ++s) StyleSetForeground(s, comment_colour);
  for (int s = 0; s <= 9; ++s) StyleSetFont(s, font);
  SetSelBackground(true, selection_colour);
  SetTabWidth(4);
  SetUseTabs(false);
  SetTabIndents(true);
  SetBackSpaceUnIndents(true);
  SetIndent(4);
  SetLexer(wxSTC_LEX_CONTAINER);
  StyleSetFont(0, font);
  SetVisiblePolicy(wxSTC_VISIBLE_SLOP | wxSTC_VISIBLE_STRICT, 1);
  SetXCaretPolicy(wxSTC_CARET_SLOP | wxSTC_CARET_STRICT | wxSTC_CARET_EVEN, 1);
  SetYCaretPolicy(wxSTC_CARET_SLOP | wxSTC_CARET_STRICT | wxSTC_CARET_EVEN, 1);
  // Takes the Tab key away from the control's own indent command; key_evt inserts the character
  // instead.
  CmdKeyClear(WXK_TAB, 0);
  SetLayoutCache(wxSTC_CACHE_PAGE);
}

void EditPage::key_evt(wxKeyEvent& event) {
  // Setting the colour again at each key or click lets a changed selection_colour show without a
  // call of initialize.
  SetSelBackground(true, selection_colour);
  // A key of the main window's menus (Ctrl+D, Domain Review) is theirs, not the control's.
  if (auto* frame = dynamic_cast<MainWindow*>(wxGetTopLevelParent(this)); frame && frame->menu_key(event)) return;
  // Skip passes the key on to the control. Tab is not skipped, so nothing else acts on it.
  if (event.GetKeyCode() != WXK_TAB) {
    event.Skip();
    return;
  }
  const int start = GetSelectionStart();
  const int end = GetSelectionEnd();
  if (end > start) DeleteRange(start, end - start);
  InsertText(start, "\t");
  // InsertText leaves the caret where it was, so it is moved past the new tab here.
  SetEmptySelection(start + 1);
}

// Gives a new line the indentation of the line above it.
void EditPage::char_added_evt(wxStyledTextEvent& event) {
  if (event.GetKey() != '\n') return;
  const int line = GetCurrentLine();
  if (line == 0) return;
  const int indent = GetLineIndentation(line - 1);
  if (indent == 0) return;
  SetLineIndentation(line, indent);
  // Indentation is counted in columns but GotoPos takes a byte position. The two agree for an
  // indentation of spaces, which SetUseTabs(false) makes the control write.
  GotoPos(PositionFromLine(line) + indent);
}

void EditPage::click_evt(wxMouseEvent& event) {
  SetSelBackground(true, selection_colour);
  event.Skip();
}

// The whole text is restyled at every request: the text is read in place from the control's
// buffer (made contiguous, not copied), styled as bytes (the control's positions) and handed
// back in one call; one call per run of a style would cost a change notice each.
void EditPage::style_needed_evt(wxStyledTextEvent&) {
  const int length = GetLength();
  const char* text = length > 0 ? GetCharacterPointer() : "";
  style_script(std::string_view(text, static_cast<size_t>(length)), styles_);
  StartStyling(0);
  // SetStyleBytes writes from the position given to StartStyling and reads length entries, so
  // style_script has to leave at least that many in styles_.
  if (length > 0) SetStyleBytes(length, styles_.data());
}

bool EditPage::is_keyword(const wxString& word) {
  const wxScopedCharBuffer bytes = word.utf8_str();
  return is_script_keyword(std::string_view(bytes.data(), bytes.length()));
}

bool EditPage::load_file(const BString& path) {
  TRACE_ROUTINE("EditPage::load_file");
  const int width = global_data().tab_width;
  // This rewrites the file on disk, not just the loaded text. If it fails, loading goes on with
  // the tabs as they are.
  if (width > 0) expand_tabs(path, width);
  // Set before the file is read, so even a failed load changes the path that save and ask_save
  // use.
  path_.assign(path);
  std::ifstream in(path.c_str(), std::ios::binary);
  std::string bytes;
  bool ok = static_cast<bool>(in);
  if (ok) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ok = !in.bad();
  }
  SetText(ok ? decode(bytes) : wxString());
  // Without this, Undo could bring back the text that was there before the load. The save point
  // then makes is_modified false.
  EmptyUndoBuffer();
  SetSavePoint();
  initialize();
  return ok;
}

// The path given is not stored in path_, so a later save still writes to the path of the last
// load.
bool EditPage::save_to(const BString& path) {
  if (!write_whole(path.c_str(), GetText())) return false;
  SetSavePoint();
  return true;
}

bool EditPage::save() { return save_to(path_); }

bool EditPage::write_copy(const BString& path) { return write_whole(path.c_str(), GetText()); }

// False means either that backup is off or that the write failed. For "job.inp" the target is
// "job.inp.bak" and its temporary "job.inp.xsav".
bool EditPage::backup(const BString& path) {
  if (!config().auto_backup) return false;
  BString target(path);
  target.append_text(".bak");
  return write_whole(target.c_str(), GetText());
}

bool EditPage::is_modified() const { return const_cast<EditPage*>(this)->GetModify(); }

bool EditPage::ask_save() {
  if (!is_modified()) return true;
  char text[1024];
  std::snprintf(text, sizeof text, "%s has been modified.\nDo you want to save the changes?",
                path_.c_str());
  const int answer = yesnodlg(this, global_data().product_name.c_str(), text, "Yes", "No",
                              "Cancel", true);
  // A failed save returns false just as Cancel does, so the caller does not go on as if the
  // changes were stored. Answer 2, No, returns true with the text unsaved.
  if (answer == 1) return save();
  return answer == 2;
}

bool EditPage::expand_tabs(const BString& path, int width) {
  if (width <= 0) return false;
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) return false;
  const std::string temp = temporary_name(path.c_str(), ".xtab");
  FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) return false;
  bool ok = true;
  std::string line, expanded;
  while (ok && std::getline(in, line)) {
    expanded.clear();
    for (char c : line) {
      if (c == '\t') {
        // A tab always yields at least one space, hence do-while. With width 4, "ab" is followed
        // by two spaces, while a tab at column 4 gives four. Columns are counted in bytes.
        do expanded.push_back(' ');
        while (expanded.size() % width != 0);
      } else {
        expanded.push_back(c);
      }
    }
    // getline drops the line feed, so it is put back; a last line without one gains it. A carriage
    // return stays in the line as an ordinary byte.
    expanded.push_back('\n');
    ok = std::fwrite(expanded.data(), 1, expanded.size(), out) == expanded.size();
  }
  ok = !in.bad() && ok;
  ok = (std::fclose(out) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace wxw
