// The preferences record, its file's reader and writer. The reader is a small lexer and a
// descent over the file's entries: "[KEYWORD]" followed by the entry's values, keywords in any
// letter case, comments and white space between tokens.
#include "job/Config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>

#include "base/OutputFile.h"
#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "problem/FrontEnd.h"

// Keeps one preferences record and moves it between memory and its file. read_config runs once,
// sets defaults, then has parse drive a Reader whose chapter method handles one bracketed entry at
// a time on tokens from the Lexer. Errors travel as thrown codes up to parse, which returns them;
// read_config then saves the old content beside the file and writes a fresh one. text is the
// counterpart of the reader, so an entry added to one has to be added to the other. The record is
// built on the first call and shared by later ones.
Config& config() {
  static Config record;
  return record;
}

namespace {

// Guards every record's reading and writing and the file itself (one record per process).
std::recursive_mutex file_lock;

constexpr const char user_folder[] = "Varnoke8user";
constexpr const char cant_open[] = "Can't Open %s\n";
// The code is printed in hexadecimal, so a stray question mark shows as err=3f.
constexpr const char corrupt[] = "Preference File \"%s\" is Corrupt (err=%x).\nIt will be discarded.";
constexpr const char create_failed[] = "Create failed: %s\n";
constexpr const char ignored_value[] = "Preference %s %s ignored\n";

// An empty result means there is no folder. No separator is put between the two parts, so one of
// them has to carry it.
std::string preferences_path() {
  char folder[4096];
  if (platform::make_home_dir(folder, sizeof folder, user_folder) <= 0) return "";
  return std::string(folder) + Config::file_name;
}

// t_ident is a word outside the keyword table; chapter uses the difference to skip entries it does
// not know.
enum Token : int { t_eof, t_ident, t_integer, t_string, t_open, t_close, t_minus, t_keyword };

// The keywords, in the order the lexer tries them.
enum Keyword : int {
  k_atan2, k_transfermeshtime, k_editfont, k_editcolors, k_window, k_dir, k_threads,
  k_defaultorder, k_consolidate, k_autoloadmesh, k_autotransfer, k_autobackup,
  k_rememberwindow, k_flags, k_recentfiles, k_colors, k_count
};
// Indexed by Keyword, so names and enumerators must stay in the same order. A new keyword also
// needs a case in chapter, or its entry ends as a syntax error.
constexpr const char* keywords[k_count] = {
    "ATAN2", "TRANSFERMESHTIME", "EDITFONT", "EDITCOLORS", "WINDOW", "DIR", "THREADS", "DEFAULTORDER",
    "CONSOLIDATE_OUTPUT", "AUTOLOADMESH", "AUTOTRANSFER", "AUTOBACKUP", "REMEMBERWINDOW", "FLAGS",
    "RECENTFILES", "COLORS"};

struct Lexer {
  // A reference, not a copy: the content must outlive the lexer, as parse's argument does.
  const std::string& text;
  size_t at = 0;
  Token token = t_eof;
  int keyword = -1;
  long long integer = 0;
  bool too_large = false;  // the integer does not fit 32 bits
  std::string string, word;

  explicit Lexer(const std::string& t) : text(t) {}

  // A comment that is never closed runs to the end of the text and is not an error.
  bool skip_to(const char* end) {
    const size_t found = text.find(end, at);
    at = found == std::string::npos ? text.size() : found + std::strlen(end);
    return true;
  }
  void skip_blanks() {
    while (at < text.size()) {
      const char c = text[at];
      if (std::isspace(static_cast<unsigned char>(c))) ++at;
      else if (c == '{') skip_to("}");
      else if (text.compare(at, 2, "/*") == 0) skip_to("*/");
      else if (text.compare(at, 2, "(*") == 0) skip_to("*)");
      else if (c == '!' || text.compare(at, 2, "//") == 0) skip_to("\n");
      else return;
    }
  }
  // The next token; a character the file may not hold is thrown as its code.
  void next() {
    skip_blanks();
    keyword = -1;
    if (at >= text.size()) {
      token = t_eof;
      return;
    }
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (std::isalpha(c) || c == '_') {
      const size_t start = at;
      while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) ++at;
      word = text.substr(start, at - start);
      token = t_ident;
      // The lengths must match as well, so "threads" is a keyword while "threads2" stays an
      // ordinary word.
      for (int k = 0; k < k_count; ++k)
        if (word.size() == std::strlen(keywords[k]) && strncasecmp(word.c_str(), keywords[k], word.size()) == 0) {
          token = t_keyword;
          keyword = k;
          break;
        }
      return;
    }
    if (std::isdigit(c)) {
      integer = 0;
      too_large = false;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Accumulation stops once the value passes INT_MAX, which keeps it far inside long long
        // however many digits follow, while the loop still consumes them. For 99999999999 it stops
        // at 9999999999 and too_large is set.
        if (integer <= INT_MAX) integer = integer * 10 + (text[at] - '0');
        ++at;
      }
      too_large = integer > INT_MAX;
      // A number with a fraction is no value any entry takes.
      if (at < text.size() && (text[at] == '.' || text[at] == 'e' || text[at] == 'E')) throw Config::syntax_error;
      token = t_integer;
      return;
    }
    if (c == '"' || c == '\'') {
      // The string ends at the next quote of the same kind. There are no escapes, so a string can
      // hold the other kind of quote but not its own.
      const size_t end = text.find(static_cast<char>(c), at + 1);
      if (end == std::string::npos) throw Config::syntax_error;
      string = text.substr(at + 1, end - at - 1);
      at = end + 1;
      token = t_string;
      return;
    }
    // The cast to int in the last branch matters: parse catches int, and a thrown unsigned char
    // would not match that handler.
    ++at;
    if (c == '[') token = t_open;
    else if (c == ']') token = t_close;
    else if (c == '-') token = t_minus;
    else throw static_cast<int>(c);
  }
};

struct Reader {
  Lexer lex;
  Config& c;
  Reader(const std::string& text, Config& record) : lex(text), c(record) {}

  // Checks the current token and then moves on, so after it the lexer stands on the token that
  // follows.
  void expect(Token t) {
    if (lex.token != t) throw Config::syntax_error;
    lex.next();
  }
  bool at_number() const { return lex.token == t_integer || lex.token == t_minus; }
  // <number> : <integer> | <minus> <integer>; `ok` is cleared for a value beyond 32 bits.
  int32_t number(bool& ok) {
    bool negative = false;
    if (lex.token == t_minus) {
      negative = true;
      lex.next();
    }
    if (lex.token != t_integer) throw Config::syntax_error;
    // ok is cleared but never set here, so one flag can cover several numbers in a row. A value
    // too large counts as 0 and parsing goes on, which keeps the following tokens in step. The
    // test is on the digits before the sign, so the lowest value taken is -2147483647.
    if (lex.too_large) ok = false;
    const long long v = lex.too_large ? 0 : lex.integer;
    lex.next();
    return static_cast<int32_t>(negative ? -v : v);
  }
  int32_t color(bool& ok) {
    // Separate declarators are evaluated from left to right, which fixes the order in which the
    // numbers are read. Each is cut to its low 8 bits and the first lands in the lowest byte: 255
    // 128 0 gives 255 + 256 * 128 = 33023.
    const int32_t a = number(ok), b = number(ok), d = number(ok);
    return (a & 255) + 256 * (b & 255) + 65536 * (d & 255);
  }
  std::string string() {
    if (lex.token != t_string) throw Config::syntax_error;
    std::string s = lex.string;
    lex.next();
    return s;
  }
  void ignored(const char* name, const char* why) { log_line(ignored_value, name, why); }
  // A switch entry: 1 for any value other than 0.
  void flag(uint8_t& field, const char* name) {
    bool ok = true;
    const int32_t v = number(ok);
    // A value too large leaves the field as it was.
    if (ok) field = v != 0;
    else ignored(name, "beyond 32 bits");
  }

  void chapter() {
    expect(t_open);
    // Lets a file with unknown entries be read without an error, as long as their values are
    // numbers and strings.
    if (lex.token == t_ident) {
      // A bracketed word that is no keyword: it and the values after it are skipped.
      lex.next();
      expect(t_close);
      while (at_number() || lex.token == t_string) {
        bool ok = true;
        if (lex.token == t_string) string();
        else number(ok);
      }
      return;
    }
    if (lex.token != t_keyword) throw Config::syntax_error;
    const int k = lex.keyword;
    lex.next();
    expect(t_close);
    bool ok = true;
    switch (k) {
      case k_atan2: c.ATAN2.value = 1; break;
      case k_transfermeshtime: c.TRANSFERMESHTIME.value = 1; break;
      case k_editfont: {
        const int32_t a = number(ok), b = number(ok), d = number(ok);
        std::string face = string();
        // The entry is taken whole or not at all; a first number of 0 or less leaves the earlier
        // font in place.
        if (ok && a > 0) {
          c.has_edit_font = 1;
          c.edit_font_face = face;
          c.edit_font[0] = a;
          c.edit_font[1] = b;
          c.edit_font[2] = d;
        }
        break;
      }
      case k_editcolors: {
        int32_t values[5];
        // All five colors are read before ok is tested, so the entry's tokens are used up even
        // when it is dropped.
        for (int32_t& v : values) v = color(ok);
        if (!ok) break;
        c.has_edit_colors = 1;
        // Undoes the packing of color, lowest byte first: 33023 gives back 255, 128, 0.
        for (int i = 0; i < 5; ++i)
          for (int j = 0; j < 3; ++j) c.edit_colors[3 * i + j] = static_cast<uint8_t>((values[i] >> (8 * j)) & 255);
        break;
      }
      case k_window: {
        const int32_t x = number(ok), y = number(ok), w = number(ok), h = number(ok);
        // One bad number drops the whole entry. Otherwise positions are raised to at least 0 and
        // sizes to at least 200, the same limits text applies when writing.
        if (!ok) break;
        c.window[0] = std::max(x, 0);
        c.window[1] = std::max(y, 0);
        c.window[2] = std::max(w, 200);
        c.window[3] = std::max(h, 200);
        break;
      }
      case k_dir: c.dir = string(); break;
      case k_threads: {
        const int32_t v = number(ok);
        if (ok && v >= 1) c.threads = v;
        else ignored("THREADS", "below 1 or beyond 32 bits");
        break;
      }
      case k_defaultorder: {
        const int32_t v = number(ok);
        if (ok && v >= 1 && v <= 3) c.default_order = v;
        else ignored("DEFAULTORDER", "outside 1 to 3");
        break;
      }
      case k_consolidate: flag(c.consolidate_output, "CONSOLIDATE_OUTPUT"); break;
      case k_autoloadmesh: flag(c.auto_load_mesh, "AUTOLOADMESH"); break;
      case k_autotransfer: flag(c.autotransfer, "AUTOTRANSFER"); break;
      case k_autobackup: flag(c.auto_backup, "AUTOBACKUP"); break;
      case k_rememberwindow: flag(c.remember_window, "REMEMBERWINDOW"); break;
      case k_flags: {
        const int32_t v = number(ok);
        if (ok) c.flags = v;
        while (at_number()) number(ok);  // further numbers are ignored
        break;
      }
      case k_recentfiles:
        // A number must still stand here, or the entry is a syntax error. Each name then goes to
        // the front of the list, so the last one in the file ends up first.
        number(ok);  // the count is not used
        while (lex.token == t_string) c.push_recent(string());
        break;
      case k_colors:
        // Colors are read only to get past them; nothing is stored.
        color(ok);
        while (at_number()) color(ok);
        break;
      default: throw Config::syntax_error;
    }
  }
};

}  // namespace

// The font and color arrays are not cleared. Their has_ flags at 0 keep text from writing them.
void Config::reset() {
  read_ok = 0;
  consolidate_output = 1;
  remember_window = 1;
  auto_load_mesh = 1;
  autotransfer = 1;
  auto_backup = 1;
  ATAN2.value = 0;
  TRANSFERMESHTIME.value = 0;
  threads = 4;
  default_order = 3;
  has_edit_font = 0;
  has_edit_colors = 0;
  // Zero sizes are raised to 200 when text writes the entry.
  std::fill(window, window + 4, 0);
  flags = 0;
  recent_files.clear();
}

void Config::push_recent(const std::string& file) {
  // Removing an equal name first makes a repeat move to the front instead of appearing twice: with
  // a, b, c, pushing b gives b, a, c. The comparison is exact, including letter case.
  recent_files.erase(std::remove(recent_files.begin(), recent_files.end(), file), recent_files.end());
  recent_files.push_front(file);
  while (recent_files.size() > recent_capacity) recent_files.pop_back();
}

// Applies entries to the record as they are read and does not reset it first. After an error the
// entries before it therefore stay in force. Returns 0 or the thrown code.
int Config::parse(const std::string& content) {
  std::lock_guard<std::recursive_mutex> hold(file_lock);
  Reader r(content, *this);
  try {
    r.lex.next();
    while (r.lex.token != t_eof) r.chapter();
  } catch (int code) {
    return code;
  }
  return 0;
}

std::string Config::text() const {
  std::ostringstream out;
  // The entry carries no value; its presence alone means 1, so it is left out when the mark is 0.
  if (ATAN2.value) out << "[ATAN2]\n";
  if (TRANSFERMESHTIME.value) out << "[TRANSFERMESHTIME]\n";
  out << "[CONSOLIDATE_OUTPUT] " << int(consolidate_output) << "\n";
  if (has_edit_font)
    out << "[EDITFONT] " << edit_font[0] << " " << edit_font[1] << " " << edit_font[2] << " \"" << edit_font_face
        << "\"\n";
  if (has_edit_colors) {
    out << "[EDITCOLORS]\n";
    for (int i = 0; i < 5; ++i)
      out << "  " << int(edit_colors[3 * i]) << " " << int(edit_colors[3 * i + 1]) << " " << int(edit_colors[3 * i + 2])
          << "\n";
  }
  out << "[THREADS] " << threads << "\n";
  out << "[DEFAULTORDER] " << default_order << "\n";
  out << "[REMEMBERWINDOW] " << int(remember_window) << "\n";
  out << "[WINDOW] " << std::max(window[0], 0) << " " << std::max(window[1], 0) << " " << std::max(window[2], 200)
      << " " << std::max(window[3], 200) << "\n";
  if (!dir.empty()) out << "[DIR] \"" << dir << "\"\n";
  out << "[AUTOLOADMESH] " << int(auto_load_mesh) << "\n";
  out << "[AUTOTRANSFER] " << int(autotransfer) << "\n";
  out << "[AUTOBACKUP] " << int(auto_backup) << "\n";
  out << "[RECENTFILES] " << recent_capacity << "\n";
  // Written oldest first, because the reader pushes each name to the front; forward order would
  // reverse the list on every round trip.
  for (auto it = recent_files.rbegin(); it != recent_files.rend(); ++it) out << "\"" << *it << "\"\n";
  if (flags > 0) out << "[FLAGS] " << flags << "\n";
  return out.str();
}

void Config::read_config() {
  std::lock_guard<std::recursive_mutex> hold(file_lock);
  // Set before anything can fail, so a read that finds no folder or file is not tried again.
  if (marks_read.value.exchange(1)) return;
  try {
    path = preferences_path();
  } catch (...) {
    return;
  }
  // The marks set before the file is read (a notice shown already) stay set.
  const uint8_t atan2 = ATAN2.value, transfer = TRANSFERMESHTIME.value;
  reset();
  ATAN2.value = atan2;
  TRANSFERMESHTIME.value = transfer;
  // Binary mode keeps the bytes as they are, so the backup written below matches the file.
  std::ifstream in(path, std::ios::binary);
  // Without a file the defaults from reset stay and read_ok remains 0.
  if (path.empty() || !in) {
    log_line(cant_open, path.c_str());
    return;
  }
  // Records that the file was opened; it stays 1 even if parse then fails.
  read_ok = 1;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const int code = parse(content);
  if (code == 0) return;
  // Room for the format with its terminator, the path, and 16 more for the code, which takes at
  // most 8 hexadecimal digits.
  std::vector<char> message(sizeof corrupt + path.size() + 16);
  snprintf(message.data(), message.size(), corrupt, path.c_str(), static_cast<unsigned>(code));
  // Passed as an argument, not as the format, so a percent sign in the path is not read as a
  // conversion.
  log_line("%s\n", message.data());
  Dialog::warning(nullptr, "Error", message.data());
  // The discarded file is kept beside the new one.
  std::ofstream((path + backup_suffix).c_str(), std::ios::binary | std::ios::trunc) << content;
  // Comes after the backup because it replaces the file. The new one holds the defaults plus the
  // entries read before the error.
  write_config();
}

bool Config::write_config() {
  std::lock_guard<std::recursive_mutex> hold(file_lock);
  std::string where;
  try {
    where = preferences_path();
  } catch (...) {
    return false;
  }
  // An empty result keeps the path of an earlier call, which is then used again.
  if (!where.empty()) path = where;
  OutputFile out;
  const std::string content = text();
  if (path.empty() || !out.open(path.c_str())) {
    // The path is cut to 120 characters for the dialog, and the buffer is sized for that cut.
    std::vector<char> message(sizeof create_failed + 121);
    snprintf(message.data(), message.size(), create_failed, path.substr(0, 120).c_str());
    Dialog::warning(nullptr, "Error", message.data());
    return false;
  }
  out.write_text(content.c_str());
  // The result is that of commit, so success is reported only once the file is in place.
  return out.commit();
}
