// The table-file reader's actions: axis headers and their coordinates, DATA blocks and their
// values, with every check on the file's shape made before anything is sized.
#include "script/TableParserData.h"

#include <cstdio>
#include <string>

#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"
#include "problem/TableList.h"
#include "script/PDEParserData.h"
#include "script/TableParser.h"

namespace {

// The most values the unread rest of a file can hold: every value but the last takes at
// least two bytes (a digit and a blank).
int64_t most_values(size_t remaining) { return static_cast<int64_t>(remaining / 2) + 1; }

}  // namespace

TableParserData::TableParserData(PDEData* owner, TableList& list) : problem(owner), tables(&list) {}

TableParserData::~TableParserData() = default;

// Reports at the position of the token last read. Callers count on control not coming back:
// current_table, for one, would go on to dereference a null entry.
void TableParserData::fail(const char* message) {
  const int line = token.line(), column = token.column();
  Parse_Error(TextLoc(token.file(), line, column, line, column), message);
}

void TableParserData::read() {
  TRACE_ROUTINE("TableParserData::read");
  TableParser p(*this);
  try {
    p.parse();
  } catch (...) {
    // The TableParser constructor pointed parser at the local p, so it is cleared on both ways
    // out, or it would outlive the object.
    parser = nullptr;
    throw;
  }
  parser = nullptr;
}

// Turns the name last read into an axis code: a coordinate gives its index, time 4, a variable its
// index plus 4, a parameter its index plus 100. So variable 2 gives 6 and parameter 2 gives 102. 0
// means the name was not found, which coord_header accepts only if the axis has a preset code.
int16_t TableParserData::dependency_code() {
  SymTable* outer = problem && problem->scopes.top() >= 1 ? problem->scopes.scope(1) : nullptr;
  if ((!outer || !outer->root()) && !script) fail(no_names);
  BString key(name.c_str());
  key.to_upper();
  SymNode* node = outer ? outer->find(key, key.hash()) : nullptr;
  // The coordinates are the script's built-in names.
  if (!node && script) node = script->builtins.find(key, key.hash());
  if (node) {
    const IDRecord* r = static_cast<const IDRecord*>(node);
    switch (r->kind) {
      case VariableId: return static_cast<int16_t>(r->index + 4);
      case ParameterId: return static_cast<int16_t>(r->index + 100);
      case CoordinateId: return static_cast<int16_t>(r->index);
      default: fail(unknown_dependency);
    }
  }
  BString time(problem->time_name);
  time.to_upper();
  // Reached only when no symbol matched. With a preset code the axis does not depend on the name,
  // so the problem is not made time-dependent.
  if (key.compare_text(time.c_str()) == 0 && overrides[axis - 1] == 0) {
    // An axis over time makes the problem time-dependent.
    if (script) {
      script->set_timedep(TextLoc(token.file(), token.line(), token.column(), token.line(), token.column()));
    } else {
      problem->time_dependent = 1;
    }
    return 4;
  }
  return 0;
}

void TableParserData::coord_header() {
  if (axis > 0 && points_read != points_expected) fail(wrong_coordinates);
  if (axis >= max_axes) fail(too_many_axes);
  // Must come before dependency_code, which reads overrides[axis - 1].
  ++axis;
  int16_t code = dependency_code();
  const int64_t n = token.int_value;
  points_read = 0;
  points_expected = n;
  if (n < 2) {
    char text[1200];
    std::snprintf(text, sizeof text, no_data, token.path().c_str());
    fail(text);
  }
  // A nonzero preset wins over the name in the file; a zero one takes the resolved code, which
  // data_header later copies into the table's args.
  int16_t& over = overrides[axis - 1];
  if (over == 0) over = code;
  else code = over;
  // With 10 bytes left most_values gives 6, so a header announcing 7 coordinates fails here,
  // before the resize.
  if (code == 0) fail(undefined_name);
  // Sized only once the rest of the file can hold the coordinates.
  if (n > most_values(token.remaining())) fail(wrong_coordinates);
  counts[axis - 1] = n;
  axis_values[static_cast<size_t>(axis - 1)].resize(static_cast<int>(n), static_cast<int>(n));
}

void TableParserData::coord_value() {
  if (++points_read > points_expected) fail(too_many_coordinates);
  DVector& v = axis_values[static_cast<size_t>(axis - 1)];
  const int at = static_cast<int>(points_read);
  // Positions count from 1. The negated comparison below also rejects a NaN.
  v[at] = number;
  // Equal coordinates would give cells of no width, which no lookup can divide by.
  if (at > 1 && !(v[at] > v[at - 1])) fail(not_monotonic);
}

// Maps the current DATA block, counted from 1, to its table through fill, and keeps it in filling_
// so that data_value needs no lookup for each value.
Table& TableParserData::current_table() {
  Table* t = tables->entry(fill[static_cast<size_t>(data_count - 1)]);
  if (!t) fail(too_many_blocks);
  filling_ = t;
  return *t;
}

// Positions come with the fastest-varying axis first and are printed in reverse, matching the
// data3[c][b][a] indexing.
void TableParserData::data_points_error(const char* what, const int64_t at[3]) {
  char text[400];
  const long long n1 = counts[0], n2 = counts[1], n3 = counts[2];
  const long long a = at[0], b = at[1], c = at[2];
  int used;
  if (axis == 1) used = std::snprintf(text, sizeof text, "%s [%lld] of [%lld]", what, a, n1);
  else if (axis == 2) used = std::snprintf(text, sizeof text, "%s [%lld][%lld] of [%lld][%lld]", what, b, a, n2, n1);
  else used = std::snprintf(text, sizeof text, "%s [%lld][%lld][%lld] of [%lld][%lld][%lld]", what, c, b, a, n3, n2, n1);
  if (used > 0 && static_cast<size_t>(used) < sizeof text) std::snprintf(text + used, sizeof text - static_cast<size_t>(used), "%s", repair);
  fail(text);
}

void TableParserData::check_block_complete() {
  if (data_count == 0) return;
  const int64_t total = counts[0] * (axis >= 2 ? counts[1] : 1) * (axis >= 3 ? counts[2] : 1);
  if (values_read >= total) return;
  // The position of the last value read (all 0 when none was).
  int64_t at[3] = {0, 0, 0};
  // Turns the running count back into a position. With counts 3 and 2 and 4 values read, last is
  // 3, giving at[0] = 1 and at[1] = 2, printed as [2][1] of [2][3].
  if (values_read > 0) {
    const int64_t last = values_read - 1;
    at[0] = last % counts[0] + 1;
    at[1] = axis >= 2 ? (last / counts[0]) % counts[1] + 1 : 0;
    at[2] = axis >= 3 ? last / (counts[0] * counts[1]) + 1 : 0;
  }
  if (axis == 1) at[0] = values_read;
  data_points_error("Too few data points", at);
}

void TableParserData::data_header() {
  if (points_read != points_expected) fail(wrong_coordinates);
  // Checks the previous block, so it must run before data_count moves on and values_read is reset.
  check_block_complete();
  if (static_cast<size_t>(data_count) >= fill.size()) fail(too_many_blocks);
  ++data_count;
  Table& t = current_table();
  const int64_t total = counts[0] * (axis >= 2 ? counts[1] : 1) * (axis >= 3 ? counts[2] : 1);
  if (total > most_values(token.remaining())) {
    const int64_t none[3] = {0, 0, 0};
    data_points_error("Too few data points", none);
  }
  for (int a = 0; a < max_axes; ++a) t.args[a] = overrides[a];
  t.dimensions = static_cast<int16_t>(axis);
  for (int a = 0; a < max_axes; ++a) {
    if (a < axis) t.grid->axes[static_cast<size_t>(a)].copy(axis_values[static_cast<size_t>(a)]);
    else t.grid->axes[static_cast<size_t>(a)].release();
  }
  t.size_data();
  i = j = k = 1;
  values_read = 0;
}

// Stores number at the current position and steps on, first axis fastest. With counts 3 and 2 the
// fourth value goes to data2[2][1]; after the sixth, j is 3, so a seventh fails. TableParser::lex
// also calls this directly, without a reduction.
void TableParserData::data_value() {
  const bool beyond = axis == 1 ? i > counts[0] : axis == 2 ? j > counts[1] : k > counts[2];
  if (beyond) {
    const int64_t at[3] = {i, j, k};
    data_points_error("Too many data points", at);
  }
  Table& t = *filling_;
  const int a = static_cast<int>(i), b = static_cast<int>(j), c = static_cast<int>(k);
  if (axis == 1) t.grid->data1[a] = number;
  else if (axis == 2) t.grid->data2[b][a] = number;
  else t.grid->data3[c][b][a] = number;
  ++values_read;
  if (++i > counts[0] && axis >= 2) {
    i = 1;
    if (++j > counts[1] && axis == 3) {
      j = 1;
      ++k;
    }
  }
}

// No DATA header follows the last block, so its length is checked here.
void TableParserData::finish() { check_block_complete(); }
