// The built-in name registry and the table's entry rules (duplicates are internal errors, a
// coordinate may take over a name not yet declared).
#include "script/PDESymTable.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "text/symtab.h"

namespace {

// Fills a symbol table with built-in names from a constant list and applies the rules for entering
// a name. The list is walked row by row, and each row becomes one record through the same steps:
// build a key, look it up by its hash, then insert a new record and set its fields. Named
// constants and coordinates take a similar path, but a constant carries a value tree and a
// coordinate may reuse a record already present. Order matters between them: a coordinate whose
// name is already a built-in ends in a parse error, while a built-in entered after a coordinate of
// that name ends in an internal error.
struct BuiltinRow {
  const char* name;
  // Rows are initialised by position, so reordering these fields would silently shift the meaning
  // of the whole list. In the TIMEMIN_T row, 41 lands in op, 6 in coord1 and 11 in kind.
  int op, coord1, coord2, arg_mask, vector_argument, elementary, kind;
};

// The built-in functions, operators and integrals in entry order: operator code, coordinate
// codes, allowed argument counts, vector-argument and elementary flags, kind.
constexpr BuiltinRow builtin_rows[] = {
    {"DEL2", 144, 1, 1, 1, 0, 0, 12},
    {"DIV", 141, 1, 0, 7, 1, 0, 12},
    {"GRAD", 142, 1, 0, 1, 0, 0, 12},
    {"CURL", 143, 1, 0, 7, 1, 0, 12},
    {"ABS", 75, 0, 0, 1, 0, 1, 10},
    {"ARCCOS", 77, 0, 0, 1, 0, 1, 10},
    {"ARCSIN", 76, 0, 0, 1, 0, 1, 10},
    {"ARCTAN", 78, 0, 0, 1, 0, 1, 10},
    {"ATAN2", 122, 0, 0, 2, 0, 1, 10},
    {"ATAN2V6", 123, 0, 0, 2, 0, 1, 10},
    {"ATAN2PI", 123, 0, 0, 2, 0, 1, 10},
    {"COS", 80, 0, 0, 1, 0, 1, 10},
    {"EXP", 95, 0, 0, 1, 0, 1, 10},
    {"LN", 97, 0, 0, 1, 0, 1, 10},
    {"SIN", 79, 0, 0, 1, 0, 1, 10},
    {"SQRT", 73, 0, 0, 1, 0, 1, 10},
    {"ROUND", 74, 0, 0, 1, 0, 1, 10},
    {"TAN", 81, 0, 0, 1, 0, 1, 10},
    {"COSH", 84, 0, 0, 1, 0, 1, 10},
    {"COTH", 87, 0, 0, 1, 0, 1, 10},
    {"CSCH", 88, 0, 0, 1, 0, 1, 10},
    {"SECH", 86, 0, 0, 1, 0, 1, 10},
    {"SINH", 83, 0, 0, 1, 0, 1, 10},
    {"TANH", 85, 0, 0, 1, 0, 1, 10},
    {"NORMAL", 170, 0, 0, 7, 1, 0, 10},
    {"TANGENTIAL", 171, 0, 0, 7, 1, 0, 10},
    {"MAGNITUDE", 165, 0, 0, 7, 1, 0, 10},
    {"BESSJ", 89, 0, 0, 2, 0, 1, 10},
    {"BESSY", 90, 0, 0, 2, 0, 1, 10},
    {"BESSI", 91, 0, 0, 2, 0, 1, 10},
    {"BESSK", 92, 0, 0, 2, 0, 1, 10},
    {"ERF", 94, 0, 0, 1, 0, 1, 10},
    {"ERFC", 93, 0, 0, 1, 0, 1, 10},
    {"LOG10", 96, 0, 0, 1, 0, 1, 10},
    {"MAX", 125, 0, 0, 14, 0, 1, 10},
    {"MIN", 124, 0, 0, 14, 0, 1, 10},
    {"FLOOR", 188, 0, 0, 4, 0, 0, 10},
    {"CEILING", 189, 0, 0, 4, 0, 0, 10},
    {"CEIL", 189, 0, 0, 4, 0, 0, 10},
    {"MOD", 117, 0, 0, 2, 0, 1, 10},
    {"SIGN", 99, 0, 0, 1, 0, 1, 10},
    {"UPULSE", 127, 0, 0, 2, 0, 1, 10},
    {"URAMP", 126, 0, 0, 2, 0, 1, 10},
    {"USTEP", 100, 0, 0, 1, 0, 1, 10},
    {"DOT", 162, 0, 0, 2, 0, 1, 10},
    {"CROSS", 163, 0, 0, 2, 0, 1, 10},
    {"DIFF", 140, 0, 0, 2, 0, 0, 10},
    {"PARTS", 34, 0, 0, 1, 0, 0, 10},
    {"GAMMAF", 104, 0, 0, 3, 0, 1, 10},
    {"EXPINT", 106, 0, 0, 3, 0, 1, 10},
    {"PASSIVE", 103, 0, 0, 1, 0, 0, 10},
    {"RANDOM", 107, 0, 0, 1, 0, 0, 10},
    {"SWAGE", 184, 0, 0, 8, 0, 0, 10},
    {"RAMP", 185, 0, 0, 8, 0, 0, 10},
    {"REAL", 147, 0, 0, 1, 0, 0, 10},
    {"IMAG", 148, 0, 0, 1, 0, 0, 10},
    {"CARG", 151, 0, 0, 3, 0, 0, 10},
    {"CONJ", 153, 0, 0, 1, 0, 0, 10},
    {"CEXP", 149, 0, 0, 3, 0, 0, 10},
    {"CLOG", 154, 0, 0, 3, 0, 0, 10},
    {"CABS", 156, 0, 0, 3, 0, 0, 10},
    {"CSQRT", 158, 0, 0, 3, 0, 0, 10},
    {"TRANSPOSE", 111, 0, 0, 1, 0, 0, 10},
    {"INVERSE", 112, 0, 0, 1, 0, 0, 10},
    {"TIME_ERROR", 65, 0, 0, 17, 0, 0, 10},
    {"SPACE_ERROR", 58, 0, 0, 17, 0, 0, 10},
    {"FIT", 30, 0, 0, 3, 0, 0, 11},
    {"GLOBALMIN", 35, 0, 0, 7, 0, 0, 11},
    {"GLOBALMAX", 36, 0, 0, 7, 0, 0, 11},
    {"TIMEMIN", 39, 0, 0, 1, 0, 0, 11},
    {"TIMEMIN_T", 41, 6, 0, 1, 0, 0, 11},
    {"TIMEMAX", 40, 0, 0, 1, 0, 0, 11},
    {"TIMEMAX_T", 42, 6, 0, 1, 0, 0, 11},
    {"GLOBALMIN_X", 37, 1, 0, 7, 0, 0, 11},
    {"GLOBALMAX_X", 38, 1, 0, 7, 0, 0, 11},
    {"GLOBALMIN_Y", 37, 2, 0, 7, 0, 0, 11},
    {"GLOBALMAX_Y", 38, 2, 0, 7, 0, 0, 11},
    {"GLOBALMIN_Z", 37, 3, 0, 7, 0, 0, 11},
    {"GLOBALMAX_Z", 38, 3, 0, 7, 0, 0, 11},
    {"INTEGRAL", 44, 0, 0, 7, 0, 0, 11},
    {"VINTEGRAL", 44, 0, 0, 7, 0, 0, 11},
    {"VOL_INTEGRAL", 44, 0, 0, 7, 0, 0, 11},
    {"SINTEGRAL", 45, 0, 0, 15, 0, 0, 11},
    {"SURF_INTEGRAL", 45, 0, 0, 15, 0, 0, 11},
    {"BINTEGRAL", 46, 0, 0, 15, 0, 0, 11},
    {"LINE_INTEGRAL", 46, 0, 0, 15, 0, 0, 11},
    {"AINTEGRAL", 43, 0, 0, 7, 0, 0, 11},
    {"AREA_INTEGRAL", 43, 0, 0, 7, 0, 0, 11},
    {"TINTEGRAL", 47, 0, 0, 1, 0, 0, 11},
    {"TIME_INTEGRAL", 47, 0, 0, 1, 0, 0, 11},
    {"JACOBIAN", 48, 0, 0, 2, 0, 0, 11},
    {"SAVE", 32, 0, 0, 3, 0, 0, 11},
    {"LUMP", 33, 0, 0, 1, 0, 0, 11},
    {"XBOUNDARY", 208, 0, 0, 7, 0, 0, 11},
    {"YBOUNDARY", 209, 0, 0, 7, 0, 0, 11},
    {"ZBOUNDARY", 210, 0, 0, 5, 0, 0, 11},
    {"EDGE_DISTANCE", 69, 0, 0, 17, 0, 0, 11},
};

constexpr const char duplicate_operator_format[] = "DUPLICATE OPERATOR NAME %s\n";
constexpr const char duplicate_builtin_text[] = "DUPLICATE BUILTIN NAME";
// The first string is the name, the second its present kind; the call must pass them in that
// order.
constexpr const char coordinate_conflict_format[] =
    "Coordinate name '%s' Conflicts with use of the name as a %s";

// A message sized to its texts: names may be of any length.
std::string formatted(const char* format, const char* a, const char* b = "") {
  // The sum counts the %s markers as well as the texts replacing them, so the result fits as long
  // as the format uses each argument at most once. For the duplicate operator format (27
  // characters) and SIN, 31 bytes are reserved and 28 characters written.
  std::string text(strlen(format) + strlen(a) + strlen(b) + 1, '\0');
  // A format with a single %s simply ignores b, which is why b can default to an empty string.
  int n = snprintf(text.data(), text.size(), format, a, b);
  // Cuts the terminator and unused padding, 31 down to 28 in the example above; a negative count,
  // meaning snprintf failed, gives an empty string.
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

}  // namespace

IDRecord* PDESymTable::add_operator(const char* name, int op, int coord1, int coord2,
                                    int arg_mask, int vector_argument, int elementary,
                                    int kind) {
  BString key(name);
  // The lookup comes before the allocation, so no record has been made when a duplicate is
  // reported.
  if (find(key, key.hash())) Exec_Error(formatted(duplicate_operator_format, name).c_str());
  auto* record = new IDRecord(key, key.hash());
  insert(record);
  // The operator code is stored in one byte.
  record->set(kind, op & 0xFF, coord1, coord2, nullptr);
  // The casts keep only the low eight bits. The largest mask in the rows, 17, fits, but 256 would
  // become 0.
  record->arg_mask = static_cast<uint8_t>(arg_mask);
  record->vector_argument = static_cast<uint8_t>(vector_argument);
  record->elementary = static_cast<uint8_t>(elementary);
  return record;
}

// The number is not stored as a plain field: it is wrapped in a tree node that the record holds,
// with the operator and coordinate codes left at 0.
IDRecord* PDESymTable::builtin(const char* name, double value) {
  BString key(name);
  if (find(key, key.hash())) Exec_Error(duplicate_builtin_text);
  auto* record = new IDRecord(key, key.hash());
  insert(record);
  record->set(LiteralId, 0, 0, 0, Tree::make(value));
  return record;
}

// Run this once per table: a second pass would find DEL2, the first row, already entered and raise
// the duplicate error. Aliases such as CEIL and CEILING share code 189 but get separate records.
void PDESymTable::add_builtins() {
  for (const BuiltinRow& r : builtin_rows)
    add_operator(r.name, r.op, r.coord1, r.coord2, r.arg_mask, r.vector_argument, r.elementary,
                 r.kind);
}

// Declaring the same coordinate twice is also a conflict, since the first call changes the kind
// from Nullid to CoordinateId.
IDRecord* PDESymTable::add_coordinate(const char* name, int code) {
  BString key(name);
  // The downcast relies on the table holding only IDRecord entries, which is what the methods here
  // insert.
  auto* record = static_cast<IDRecord*>(find(key, key.hash()));
  if (!record) {
    record = new IDRecord(key, key.hash());
    insert(record);
  } else if (record->kind != Nullid) {
    std::string text =
        formatted(coordinate_conflict_format, name, IDRecord::kind_name(record->kind));
    Parse_Error(text.c_str());
  }
  // New and reused records both pass here. The old tree is freed before set supplies a null one,
  // while the record still points to it.
  Free_Tree(&record->tree);
  record->set(CoordinateId, code & 0xFF, 0, 0, nullptr);
  return record;
}

// Needs no table instance; the work is left to the scope stack's own release.
void PDESymTable::release(symtab& scopes) { scopes.release(true); }
