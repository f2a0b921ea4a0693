// Name lookups of the tree printers.
#include "expr/TreeNames.h"

#include "base/BString.h"
#include "expr/ThreadWorkspace.h"
#include "expr/Tree.h"
#include "expr/TreeSwitches.h"
#include "text/BStringVector.h"
#include "text/BStringVector2.h"

namespace {
// Indexed directly by coordinate code, 0 to 6, after coordinate() has checked the range. Code 0
// gives "?", code 5 gives "PHI".
constexpr const char* default_coordinates[] = {"?", "X", "Y", "Z", "R", "PHI", "T"};
// Indexed by basis index, 0 to 10. basis() carries that upper bound as a literal, so a name added
// here stays unreachable until the bound there grows too.
constexpr const char* basis_names[] = {"no_basis", "line2", "line3", "line4", "tri3", "tri6",
                                       "tri9",     "tri10", "tet4",  "tet10", "tet20"};

// Lists count from 1, so k = 0 and k = length + 1 are both out of range. A null list or a bad
// index yields an empty string, which lets callers pass workspace pointers unchecked. The result
// is a copy, independent of the list.
std::string entry(const BStringVector* list, int k) {
  if (!list || k < 1 || k > list->length()) return std::string();
  return std::string((*list)[k].view());
}
}  // namespace

namespace TreeNames {

// Appends in order without separators. The pieces are views, so a later one must not look into out
// itself: an earlier append may move its buffer.
void add(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) out.append(part);
}

// Temporaries such as std::to_string(number) in the argument list live until the call is finished,
// so viewing them here is valid.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  add(out, parts);
  return out;
}

// A workspace list replaces the defaults completely. With a list, code 0 or a code past its end
// gives an empty string; without one, code 0 gives "?" and code 7 gives an empty string.
std::string coordinate(int code) {
  ThreadWorkspace* ws = ThreadWorkspace::current();
  if (ws && ws->coord_names) return entry(ws->coord_names, code);
  return code >= 0 && code <= 6 ? default_coordinates[code] : "";
}

// The "Var" form is used when there is no list at all: number 7 then gives "Var7". If a list
// exists but is too short, the result is empty, not "Var7".
std::string variable(int number) {
  ThreadWorkspace* ws = ThreadWorkspace::current();
  if (ws && ws->var_names) return entry(ws->var_names, number);
  return cat({"Var", std::to_string(number)});
}

std::string ref(const Tree* node) {
  return node && node->refname ? std::string(node->refname->view()) : std::string();
}

// The result points at a static literal, so callers never free it. Index 4 gives "tri3"; -1 and 11
// both give "no_basis".
const char* basis(int index) {
  return index >= 0 && index <= 10 ? basis_names[index] : basis_names[0];
}

// With prefix "U", codes 1, 0, 2 and no name lists, the result is "UXY", or "UX_1Y_2" when the
// suffix switch is on. A zero code is skipped without ending the loop, and a nonzero du1 adds its
// variable name last. A null prefix counts as empty.
std::string tags(const char* prefix, int dc1, int dc2, int dc3, int du1) {
  std::string out = prefix ? prefix : "";
  // Read once so that all three codes of a label are spelled the same way even if another thread
  // flips the switch meanwhile. Relaxed order is enough because no other data is read on the
  // strength of this flag.
  const bool suffix = TreeSwitches::coord_suffix.load(std::memory_order_relaxed);
  for (int code : {dc1, dc2, dc3}) {
    if (!code) continue;
    std::string name = coordinate(code);
    out += name;
    // A code without a name would vanish from the label, so its number is written even with the
    // switch off: code 9 without a list becomes "_9".
    if (suffix || name.empty()) add(out, {"_", std::to_string(code)});
  }
  if (du1) out += variable(du1);
  return out;
}

// Unlike ref(), this needs a non-null node.
bool tagged(const Tree* node) { return node->tags() != 0; }

std::string summation(int k) {
  ThreadWorkspace* ws = ThreadWorkspace::current();
  return ws ? entry(ws->sum_names, k) : std::string();
}

// The function number is first turned into a list position, where 0 means unknown and gives an
// empty result. Once the position is known the colon is always written, so a missing argument name
// leaves "f:" for a function named f.
std::string function_argument(int function, int argument) {
  ThreadWorkspace* ws = ThreadWorkspace::current();
  int p = ThreadWorkspace::function_position(function);
  if (!ws || p == 0) return std::string();
  std::string name = entry(ws->function_names, p);
  std::string arg;
  // entry() checks the inner index (the argument) but not the outer one, so p has to be checked
  // against the list of lists here. p is already nonzero at this point.
  if (ws->function_args && p <= ws->function_args->length())
    arg = entry(&(*ws->function_args)[p], argument);
  return cat({name, ":", arg});
}

// The number is not itself an index into function_names; function_position() translates it, and 0
// means there is no such function.
std::string function(int number) {
  ThreadWorkspace* ws = ThreadWorkspace::current();
  int p = ThreadWorkspace::function_position(number);
  return ws && p ? entry(ws->function_names, p) : std::string();
}

}  // namespace TreeNames
