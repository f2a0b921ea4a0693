// The range names of ARRAY and MATRIX formulas and of tabulations: each becomes argument n of
// the reserved tabulation function, so the formula's elements are its copies with the
// argument replaced; a tabulated table's axis depends on what the name stood for.
#include <cstdint>
#include <memory>

#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "text/SymTable.h"
#include "text/symtab.h"

namespace {
constexpr const char duplicate_text[] = "Duplicate Table Coordinate Name";
constexpr const char too_many_text[] = "At most three range coordinates may be given";
// The function number the range arguments belong to (argument n reads as 2047 * 16 + n).
constexpr int tabulation_function = 2047;
constexpr int max_ranges = 3;
constexpr const char surrogate_text[] =
    "Surrogate TABLE coordinates must be known names\n(In order that value may later be computed.)";
constexpr const char bad_dependency_text[] = "Bad dependency selector";

// The quantity a table axis looks up at run time, by the name's record: a coordinate's own
// code, a variable's number + 4, a definition's number + 100; 0 for any other kind.
int dependency_code(const IDRecord& r) {
  switch (r.kind) {
    case CoordinateId: return r.index;
    case VariableId: return r.index + 4;
    case ParameterId: return r.index + 100;
    default: return 0;
  }
}

// Enters the name's dependency into the first free axis of the tabulated table (a fourth
// axis stores nothing).
void tabulated_axis(Table& table, const IDRecord* outer, const TextLoc& where) {
  if (!outer || outer->kind == Nullid) Parse_Error(where, surrogate_text);
  const int code = dependency_code(*outer);
  if (code <= 0 || code > INT16_MAX) Parse_Error(where, bad_dependency_text);
  for (int16_t& axis : table.args)
    if (axis == 0) {
      axis = static_cast<int16_t>(code);
      return;
    }
}
}  // namespace

void PDEParserData::tabulation_arg(ParseValue& name) {
  SymTable* scope = scopes->scope(scopes->top());
  IDRecord* outer = name.record;
  const BString& text = outer ? outer->name : name.text;
  if (tabulating && tabulation) tabulated_axis(*tabulation, outer, name.location);
  if (scope->find(text, text.hash())) Parse_Error(name.location, duplicate_text);
  if (argument_count >= max_ranges) Parse_Error(name.location, too_many_text);
  IDRecord* r = outer;
  if (!r || r->kind != Nullid) {
    // A known name (a coordinate, a definition): the argument is a new record of that name.
    auto fresh = std::make_unique<IDRecord>(text, text.hash());
    r = fresh.release();
    scope->insert(r);
  } else {
    scope->insert(r);
    adopt(r);
    outer = nullptr;
  }
  const int n = ++argument_count;
  function_argument_values[n] = outer;
  function_arguments[n] = r;
  r->kind = FunctionArgumentId;
  r->index = static_cast<int32_t>(tabulation_function * 16 + n);
  name.record = r;
}

bool PDEParserData::is_range_argument(const IDRecord* record) const {
  for (int n = 1; n <= argument_count && n <= max_ranges; ++n)
    if (function_argument_values[n] == record) return true;
  return false;
}

void PDEParserData::close_scope() {
  const int held = parser ? parser->saved_lookahead() : 0;
  if (held > 0) {
    ParseValue& item = values[held];
    SymTable* scope = scopes->scope(scopes->top());
    if (IDRecord* r = item.record; r && scope->find(r->name, r->name.hash()) == r) {
      item.text.assign(r->name);
      item.record = nullptr;
    }
  }
  scopes->unnest();
}
