// The OBJ reader's shared pieces: a bounded line reader over the file, the record's tokens,
// and the runs of faces between name records, which read_obj and scan_groups both follow.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/BString.h"
#include "text/BStringVector.h"

namespace ReadOBJ {

// Lines of an OBJ file read from its start, each cut at "\n" with a trailing "\r" removed.
// A line never holds more than max_line + 1 characters in memory: a longer one is marked and
// its rest skipped. Only regular files are opened, so a device or a pipe cannot feed the
// reader without end.
class LineReader {
public:
  ~LineReader();
  // False when path is not a regular file or cannot be opened.
  bool open(const char* path);
  // The next line into text; false at the end of the file.
  bool next();
  // Back to the first line (the line count restarts).
  void rewind();

  std::string text;      // the line (at most max_line + 1 characters kept)
  long line = 0;         // its 1-based number
  bool too_long = false; // the line ran past max_line characters
  bool has_nul = false;  // the line holds a NUL byte

private:
  FILE* file_ = nullptr;
};

// The tokens of a record line: fields separated by runs of spaces, tabs, form feeds and
// vertical tabs; a field starting with "#" begins a comment that ends the record.
std::vector<std::string> tokens(const std::string& text);
// True for a line the record readers skip: one whose first field is a comment, or a blank
// line that was not cut short (a long line whose kept start is blank is still a record).
bool is_comment(const LineReader& in);

// "line <n>: <reason>: <record>" with the record cut to 60 characters and its unprintable
// bytes shown as "?".
BString located(long line, const char* reason, const std::string& record);

// The object and group names in force while faces are read, and the closing of a run.
class RunNames {
public:
  // The reason a name record's fields are refused, or nullptr when they give a name (the
  // object name joins every field, the group name is the first).
  const char* set_object(const std::vector<std::string>& fields);
  const char* set_group(const std::vector<std::string>& fields);
  // Closes the run of faces read since the last close: its object and group names (an empty
  // group takes "Unnamed_Group_<counter>"); both names are then emptied.
  void close(BString& object, BString& group);

private:
  BString object_, group_;
  int unnamed_ = 1;
};

}  // namespace ReadOBJ
