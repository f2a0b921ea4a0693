// Where a parse error points: its own position, or, for an error raised without one, the
// place the script was being read when it was raised.
#pragma once

#include <string>

#include "base/ParseError.h"

class PDEData;

// The error itself when it names a file. Otherwise a copy with the statement the parser last
// reduced (the problem record's current position), or else the parser's last token; the
// error unchanged when neither names a file (no record, or nothing read yet). The file's name
// is copied, so the result outlives the problem record.
ParseError positioned_parse_error(const ParseError& error, const PDEData* problem);

// The line the terminal shows for a parse error: "<file>: <message>". An error that took its
// position from the reading place has that position in front of its message instead of the
// raiser's "Line 0 Col 0: ".
std::string parse_error_line(const RTException& raised, const ParseError& positioned);
