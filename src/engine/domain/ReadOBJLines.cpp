// Line reading, tokens and face runs of the OBJ reader (see ReadOBJLines.h).
#include "domain/ReadOBJLines.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "domain/ReadOBJ.h"

namespace ReadOBJ {

namespace {

// Takes OBJ text apart record by record: LineReader hands out one line at a time, is_comment picks
// the lines to skip, tokens splits the others into fields, and RunNames holds the names until a
// run of faces is closed. next returns true even for a line that is cut short or holds a NUL byte,
// so its caller must look at too_long and has_nul before relying on the fields.
constexpr const char separators[] = " \t\f\v\r";
constexpr const char unnamed_group_prefix[] = "Unnamed_Group_";
constexpr const char no_name_text[] = "OBJ name record without a name";
constexpr const char long_name_text[] = "OBJ name longer than 127 characters";
constexpr const char bad_name_text[] = "OBJ name holds a quote or a control character";
constexpr size_t shown_record = 60;

// keep in step with separators above
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r'; }

// A name written into a script between quotes must not hold a quote, nor a byte that
// would end or garble the line.
const char* check_name(const std::string& name) {
  if (name.empty()) return no_name_text;
  if (name.size() > static_cast<size_t>(max_name)) return long_name_text;
  // The unsigned type lets bytes from 0x80 up, as in UTF-8 names, pass; as signed values they
  // would be below 0x20.
  for (unsigned char c : name)
    if (c == '\'' || c == '"' || c < 0x20 || c == 0x7f) return bad_name_text;
  return nullptr;
}

}  // namespace

LineReader::~LineReader() {
  if (file_) std::fclose(file_);
}

bool LineReader::open(const char* path) {
  struct stat info;
  // The file type is tested before fopen because opening a pipe for reading can block.
  if (!path || !*path || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  file_ = std::fopen(path, "rb");
  return file_ != nullptr;
}

bool LineReader::next() {
  text.clear();
  too_long = false;
  has_nul = false;
  int c = getc_unlocked(file_);
  if (c == EOF) return false;
  ++line;
  for (; c != EOF && c != '\n'; c = getc_unlocked(file_)) {
    if (c == 0) has_nul = true;
    // One character beyond max_line is kept so that 1023 characters plus a closing "\r" still fit.
    if (text.size() <= static_cast<size_t>(max_line))
      text.push_back(static_cast<char>(c));
    else
      too_long = true;
  }
  // In a line already cut, the last kept character is not the line's end, so a "\r" there stays.
  if (!text.empty() && text.back() == '\r' && !too_long) text.pop_back();
  // 1024 kept characters are too many unless the last was the "\r" just removed.
  if (text.size() > static_cast<size_t>(max_line)) too_long = true;
  return true;
}

void LineReader::rewind() {
  std::rewind(file_);
  line = 0;
}

std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> fields;
  const size_t n = text.size();
  size_t i = 0;
  while (true) {
    while (i < n && is_separator(text[i])) ++i;
    // "#" counts only at the start of a field: "a#b" stays one token, while "a #b" gives just "a".
    if (i == n || text[i] == '#') break;
    size_t end = i;
    while (end < n && !is_separator(text[end])) ++end;
    fields.emplace_back(text, i, end - i);
    i = end;
  }
  return fields;
}

bool is_comment(const LineReader& in) {
  const size_t i = in.text.find_first_not_of(separators);
  return i == std::string::npos ? !in.too_long : in.text[i] == '#';
}

BString located(long line, const char* reason, const std::string& record) {
  std::string shown = record.substr(0, shown_record);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (record.size() > shown_record) shown += "...";
  char head[64];
  std::snprintf(head, sizeof head, "line %ld: ", line);
  return BString((std::string(head) + reason + ": " + shown).c_str());
}

const char* RunNames::set_object(const std::vector<std::string>& fields) {
  std::string name;
  // Fields are joined without a space, so "o left wing" names the object "leftwing"; joining stops
  // once the name is too long to be accepted.
  for (size_t i = 1; i < fields.size() && name.size() <= static_cast<size_t>(max_name); ++i)
    name += fields[i];
  if (const char* reason = check_name(name)) return reason;
  object_.assign_text(name.c_str());
  return nullptr;
}

const char* RunNames::set_group(const std::vector<std::string>& fields) {
  const std::string name = fields.size() > 1 ? fields[1] : std::string();
  if (const char* reason = check_name(name)) return reason;
  group_.assign_text(name.c_str());
  return nullptr;
}

void RunNames::close(BString& object, BString& group) {
  object.assign(object_);
  if (group_.empty()) {
    char text[48];
    // The counter moves only for unnamed runs: unnamed, "wall", unnamed gives Unnamed_Group_1,
    // wall, Unnamed_Group_2.
    std::snprintf(text, sizeof text, "%s%d", unnamed_group_prefix, unnamed_++);
    group.assign_text(text);
  } else {
    group.assign(group_);
  }
  // A name serves one run only: after "g a", faces, "o b", faces, the second run has object b but
  // an unnamed group.
  object_.assign_text("");
  group_.assign_text("");
}

}  // namespace ReadOBJ
