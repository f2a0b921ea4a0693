// Action registry, the actions written so far, and the syntax-error report.
#include "script/PDEParserActions.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "base/ThreadTable.h"
#include "problem/FrontEnd.h"
#include "script/PDEGrammarTables.h"
#include "script/PDEArrayActions.h"
#include "script/PDEArrayIndexActions.h"
#include "script/PDEBCActions.h"
#include "script/PDECallActions.h"
#include "script/PDECoordinateActions.h"
#include "script/PDEImportActions.h"
#include "script/PDEInitialActions.h"
#include "script/PDEListActions.h"
#include "script/PDEPlotActions.h"
#include "script/PDEPlotQualifiers.h"
#include "script/PDEPointActions.h"
#include "script/PDERangeActions.h"
#include "script/PDERegionActions.h"
#include "script/PDERepeatActions.h"
#include "script/PDEAskActions.h"
#include "script/PDEBatchActions.h"
#include "script/PDEDelayActions.h"
#include "script/PDEExtrusionActions.h"
#include "script/PDESelectActions.h"
#include "script/PDETransferActions.h"
#include "script/PDESumActions.h"
#include "script/PDETableActions.h"
#include "script/PDEDefinitionActions.h"
#include "script/PDEExpressionActions.h"
#include "script/PDEMainActions.h"
#include "script/PDEOptimizeActions.h"
#include "script/PDEPathActions.h"
#include "script/PDEVariableActions.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

constexpr const char unexpected_eof_text[] = "Unexpected End of File";
constexpr const char error_log_format[] = "ERROR in state %d: GOT: %d(%s) WANTED: %d(%s)\n";
constexpr const char builtin_here_format[] = "The built-in function %s cannot be used here.";
constexpr const char userfunc_here_format[] = "The user-defined function %s cannot be used here.";
constexpr const char bracket_format[] =
    "Illegal symbol encountered in input:  %s\n"
    "Version 6 and later do not allow brackets in place of parens.";
constexpr const char not_allowed_format[] = "Varnoke grammar does not allow '%s' in this location.\n";
constexpr const char allowable_text[] = "Allowable symbols are:\n";
constexpr const char some_allowable_format[] = "Some of the %d allowable symbols are:\n";
constexpr int listed_symbols = 5;
// Every formatted line of the report is cut at this many bytes (names may be longer).
constexpr int line_bytes = 255;

// Stands for the routine of an action code whose action group is not written yet: the
// value of the first right-hand-side item stays as the result.
void stub_action(PDEParserData&, int, int) {}

// <paragraphs> <eof>: a script that ends without END. With require_end set that is an
// error at the end of the file; otherwise the script ends here (the end-of-script
// processing is still a stub).
void end_without_end(PDEParserData& data, int base, int) {
  if (data.require_end) Parse_Error(data.values[base + 1].location, unexpected_eof_text);
}

// The routines written so far, by action code. Every other code a production names runs
// stub_action until its action group replaces it here.
constexpr std::pair<int, Routine> written_actions[] = {
    {3, &end_without_end},
};

// Slots 0..486: one per action code of the grammar (the tables' action count).
using RoutineTable = std::array<Routine, 487>;

RoutineTable build_routines() {
  RoutineTable table{};
  const GrammarCounts& c = PDEGrammarTables_counts;
  if (c.actions >= static_cast<int>(table.size())) Exec_Error("Script action table too small for the grammar");
  for (int rule = 1; rule <= c.rules; ++rule) {
    int code = PDEGrammarTables_rules[3 * (rule - 1)];
    if (code > 0 && code < static_cast<int>(table.size())) table[code] = &stub_action;
  }
  for (const auto& [code, routine] : written_actions) table[code] = routine;
  for (const auto& [code, routine] : PDEExpressionActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEMainActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEOptimizeActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEDefinitionActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEVariableActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDECallActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDECoordinateActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEInitialActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEPointActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDESelectActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEPathActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDERegionActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEBCActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEListActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEPlotActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEPlotQualifiers::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDERepeatActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEArrayActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDETransferActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEDelayActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEAskActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEBatchActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDESumActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEImportActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEArrayIndexActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDERangeActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDETableActions::routines()) table[code] = routine;
  for (const auto& [code, routine] : PDEExtrusionActions::routines()) table[code] = routine;
  return table;
}

// One formatted line, cut safely at line_bytes.
template <typename... Args>
void append_line(std::string& out, const char* format, Args... args) {
  char line[line_bytes + 1];
  snprintf(line, sizeof line, format, args...);
  out += line;
}

}  // namespace

PDEParserActions::Routine PDEParserActions::routine(int code) {
  static const RoutineTable table = build_routines();
  return code > 0 && code < static_cast<int>(table.size()) ? table[code] : nullptr;
}

void PDEParserActions::rpterror(PDEParserData& data, int state, int token,
                                const uint16_t* entries, int count, int last_terminal) {
  const PDEParser& parser = *data.parser;
  // The offending token is the lookahead the driver set aside above the stack top.
  int position = parser.saved_lookahead();
  const ParseValue& item = data.values[position];
  const char* token_name = token <= last_terminal ? parser.symbol_name(token) : "";
  int wanted = count > 0 ? entries[0] : 0;
  // The parse runs on its job's thread: that thread's log is the job's log.
  if (FILE* log = find_thread_record(-1)->log_file) {
    char line[line_bytes + 1];
    snprintf(line, sizeof line, error_log_format, state, token, token_name, wanted,
             parser.symbol_name(wanted));
    fputs(line, log);
  }
  ++data.error_count;

  std::string message;
  if (token == PDEParser::func_ident_symbol) {
    append_line(message, builtin_here_format, item.text.c_str());
  } else if (token == PDEParser::ufunc_ident_symbol) {
    append_line(message, userfunc_here_format, item.text.c_str());
  } else if (token == PDEParser::open_bracket_symbol ||
             token == PDEParser::close_bracket_symbol) {
    append_line(message, bracket_format, token_name);
  } else {
    append_line(message, not_allowed_format, token_name);
    if (count <= listed_symbols)
      message += allowable_text;
    else
      append_line(message, some_allowable_format, count);
    for (int k = 0; k < count && k < listed_symbols; ++k)
      if (entries[k] <= last_terminal) append_line(message, "%s\n", parser.symbol_name(entries[k]));
  }
  Parse_Error(item.location, message.c_str());
}
