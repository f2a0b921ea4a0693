// The place a parse error points at, and the terminal line that names it.
#include "job/ParsePosition.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "text/TextFile.h"
#include "text/TextLoc.h"

namespace {

// Gives a parse error a place in the script and turns it into terminal text. The caller first gets
// a positioned copy from positioned_parse_error, then hands it to parse_error_line together with
// the error as raised. Both the real position and the 0, 0 placeholder are printed through this
// one format, which is what lets the placeholder be recognised and cut.
std::string position_text(int line, int column) {
  char text[64];
  snprintf(text, sizeof text, ParseError::position_format, line, column);
  return text;
}

ParseError at(const ParseError& error, const TextLoc& where) {
  return ParseError(error, where.file->name().c_str(), where.start_line, where.start_column, where.end_line,
                    where.end_column);
}

// The file test also guards at(), which dereferences where.file.
bool in_file(const TextLoc& where) { return where.file && where.start_line >= 1; }

}  // namespace

ParseError positioned_parse_error(const ParseError& error, const PDEData* problem) {
  // An error that names its source (info) without a span is meant to stand unplaced.
  if (!error.file().empty() || error.info() || !problem || !problem->reading_script) return error;
  if (in_file(problem->current_location)) return at(error, problem->current_location);
  if (problem->parser_data && in_file(problem->parser_data->token.location))
    return at(error, problem->parser_data->token.location);
  return error;
}

std::string parse_error_line(const RTException& raised, const ParseError& positioned) {
  const char* message = raised.message() ? raised.message() : "";
  if (raised.info()) return std::string(raised.info()) + ": " + message;
  if (positioned.file().empty()) return message;
  const std::string unplaced = position_text(0, 0);
  if (std::strncmp(message, unplaced.c_str(), unplaced.size()) == 0) message += unplaced.size();
  return positioned.file() + ": " + position_text(positioned.start_line(), positioned.start_column()) + message;
}
