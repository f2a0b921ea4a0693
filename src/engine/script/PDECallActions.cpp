// Call actions: every form checks the built-in's allowed argument counts first, then builds
// the call node (operator and index word the name's operator code, the name as reference,
// the arguments as children) or the special tree its operator needs. The result is left in
// the item of the function name.
#include "script/PDECallActions.h"

#include <cstdio>
#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "script/PDEParserData.h"
#include "symbolic/Classifier.h"

namespace {

using PDEParserActions::Routine;

constexpr const char arity_text[] = "Wrong Number of Arguments";
constexpr const char user_arity_text[] = "Wrong number of arguments";
constexpr const char fcall3_text[] = "ILLEGAL FUNCTION IN FCALL3 !";
constexpr const char undecipherable_text[] = "Undecipherable Input";
constexpr const char minmax_form_text[] = "Illegal min/max form";
constexpr const char integral_name_text[] = "Illegal Integral form: Name Required";
constexpr const char variable_required_text[] = "The name of a VARIABLE is required";
constexpr const char argument_type_text[] = "Illegal argument type";
constexpr const char complex_required_text[] = "Complex argument required";
constexpr const char unbuilt_format[] = "The function %s cannot be evaluated by this version yet";

// Arity bits of the built-in's arg_mask.
enum : int { one_arg = 1, two_args = 2, three_args = 4, four_args = 8, no_args = 16 };

Tree* take(ParseValue& item) {
  Tree* tree = item.tree;
  item.tree = nullptr;
  return tree;
}

// The built-in record of the call's name item; raises the arity error at `where` when the
// form's bit is clear.
const IDRecord& builtin(PDEParserData& d, int base, int bit, const ParseValue& where) {
  const IDRecord* r = d.values[base].record;
  if (!r || !(r->arg_mask & bit)) Parse_Error(where.location, arity_text);
  return *r;
}

// A call node of operator op for the record, with the name's location.
Tree* call_node(int op, const IDRecord& r, const ParseValue& name, int nleaf) {
  Tree* node = Tree::make(op, name.location);
  node->index = r.index;
  node->refname = &r.name;
  node->nleaf = static_cast<uint8_t>(nleaf);
  return node;
}

// The operators whose calls enter the FIT list, the integral registry or the boundary
// position tables; those lists do not exist yet, so such a call is refused with a clear
// error rather than built as a plain node that would evaluate wrongly.
bool needs_fit_list(int op) {
  return (op >= treeop::fitfun && op <= treeop::timeint) || op == treeop::jelem ||
         op == treeop::Edgedistop || op == treeop::errorval || op == treeop::timerror ||
         (op >= treeop::bxposop && op <= treeop::bzposop);
}

[[noreturn]] void unbuilt(const IDRecord& r, const ParseValue& name) {
  std::string text(sizeof unbuilt_format + r.name.length(), '\0');
  snprintf(text.data(), text.size(), unbuilt_format, r.name.c_str());
  Parse_Error(name.location, text.c_str());
}

void leave(ParseValue& name, Tree* tree) {
  name.tree = tree;
  name.real = 0;
}

// A derivative name: the argument's derivative along the name's coordinates. A time
// derivative makes the problem time-dependent and marks the equation being read.
Tree* derivative(PDEParserData& d, const IDRecord& r, const ParseValue& name, Tree* argument) {
  Tree* node = call_node(treeop::deriv, r, name, 1);
  node->index = treeop::deriv;
  node->dc1 = r.coord1;
  node->dc2 = r.coord2;
  node->left = argument;
  if (r.coord1 == TimeCoord) {
    d.set_timedep(name.location);
    d.special_call_seen = 1;
  }
  return node;
}

// f ( e ).
void call1(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, one_arg, name);
  ParseValue& argument = d.values[base + 2];
  int op = r.index;
  switch (op) {
    case treeop::deriv: return leave(name, derivative(d, r, name, take(argument)));
    case treeop::vecleng: {
      // By the argument's value class: a scalar is its own magnitude.
      int value_class = Classifier::classify_value(*d.modifier, argument.tree, 0);
      if (value_class == Tree::Scalar) return leave(name, take(argument));
      if (value_class == Tree::Complex) op = treeop::cabsop;
      else if (value_class != Tree::Vector) Parse_Error(name.location, argument_type_text);
      Tree* node = call_node(op, r, name, 1);
      node->left = take(argument);
      return leave(name, node);
    }
    case treeop::cexpop:
    case treeop::cargop:
    case treeop::conjg:
    case treeop::clogop:
      if (Classifier::classify_value(*d.modifier, argument.tree, 0) != Tree::Complex)
        Parse_Error(name.location, complex_required_text);
      break;
    case treeop::asinop:
    case treeop::acosop:
    case treeop::atanop:
    case treeop::sinop:
    case treeop::cosop:
    case treeop::tanop: d.set_angle_units(argument, RADIANS, RADIANS); break;
    default: break;
  }
  if (needs_fit_list(op)) unbuilt(r, name);
  if (op == treeop::expint) op = treeop::eifun;
  Tree* node = call_node(op, r, name, 1);
  node->left = take(argument);
  leave(name, node);
}

// The vector-argument names: two or three arguments become one Vector node.
Tree* gathered(const IDRecord& r, const ParseValue& name, Tree* a, Tree* b, Tree* c) {
  Tree* vec = Tree::make(a, b, c ? c : Tree::make(name.location, 0.0));
  vec->where.set(name.location);
  Tree* node = call_node(r.index, r, name, 1);
  node->left = vec;
  return node;
}

// f ( e , e ).
void call2(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, two_args, name);
  ParseValue& a = d.values[base + 2];
  ParseValue& b = d.values[base + 4];
  if (r.vector_argument) return leave(name, gathered(r, name, take(a), take(b), nullptr));
  int op = r.index;
  if (needs_fit_list(op)) unbuilt(r, name);
  Tree* node;
  switch (op) {
    case treeop::besjop:
    case treeop::besyop:
    case treeop::besiop:
    case treeop::beskop:
    case treeop::expint: {
      // The order is a constant: it becomes the index, the second argument the only child.
      double order = d.constize(take(a), a.location, false);
      node = call_node(op, r, name, 1);
      node->index = static_cast<int32_t>(order);
      node->left = take(b);
      return leave(name, node);
    }
    case treeop::deriv:
      if (!b.tree || b.tree->op != treeop::varble) Parse_Error(a.location, variable_required_text);
      node = call_node(op, r, name, 1);
      node->du1 = static_cast<uint8_t>(b.tree->index);
      node->left = take(a);
      Free_Tree(&b.tree);
      return leave(name, node);
    case treeop::gamma: op = treeop::gammai; break;
    case treeop::cexpop: op = treeop::cexpop2; break;
    case treeop::cargop: op = treeop::cargop2; break;
    case treeop::clogop: op = treeop::clog2; break;
    case treeop::cabsop: op = treeop::cabs2; break;
    case treeop::csqrtop: op = treeop::csqrtop2; break;
    default: break;
  }
  node = call_node(op, r, name, 2);
  node->left = take(a);
  node->right = take(b);
  leave(name, node);
}

// MIN and MAX of several arguments are nested pairs of the same operator.
Tree* pair_node(const IDRecord& r, const ParseValue& name, Tree* a, Tree* b) {
  Tree* node = call_node(r.index, r, name, 2);
  node->left = a;
  node->right = b;
  return node;
}

// f ( e , e , e ).
void call3(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const ParseValue& close = d.values[base + 7];
  const IDRecord& r = builtin(d, base, three_args, close);
  ParseValue& a = d.values[base + 2];
  ParseValue& b = d.values[base + 4];
  ParseValue& c = d.values[base + 6];
  if (r.vector_argument) return leave(name, gathered(r, name, take(a), take(b), take(c)));
  int op = r.index;
  if (op >= treeop::globalmin && op <= treeop::gmaxspot) Parse_Error(close.location, minmax_form_text);
  if (op >= treeop::areaint && op <= treeop::bdryint) Parse_Error(close.location, integral_name_text);
  Tree* node;
  switch (op) {
    case treeop::minop:
    case treeop::maxop: {
      Tree* inner = pair_node(r, name, take(b), take(c));
      return leave(name, pair_node(r, name, take(a), inner));
    }
    case treeop::floorop:
    case treeop::ceilop:
      node = call_node(op, r, name, 3);
      node->index = 0;
      node->left = take(a);
      node->right = take(b);
      node->extra = take(c);
      return leave(name, node);
    default: Parse_Error(close.location, fcall3_text);
  }
}

// f ( e , e , e , e ).
void call4(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, four_args, d.values[base + 9]);
  ParseValue& a = d.values[base + 2];
  ParseValue& b = d.values[base + 4];
  ParseValue& c = d.values[base + 6];
  ParseValue& w = d.values[base + 8];
  switch (r.index) {
    case treeop::minop:
    case treeop::maxop: {
      Tree* left = pair_node(r, name, take(a), take(b));
      Tree* right = pair_node(r, name, take(c), take(w));
      return leave(name, pair_node(r, name, left, right));
    }
    case treeop::swageif:
    case treeop::rampif: {
      // SWAGE(x, lo, hi, width) is Swage(lo, hi, Fuzz(x / width)); the Fuzz index picks
      // the smooth step (1) or the ramp (0).
      Tree* ratio = Tree::make(treeop::divop, name.location);
      ratio->left = take(a);
      ratio->right = take(w);
      Tree* fuzz = Tree::make(treeop::fuzzop, name.location);
      fuzz->index = r.index == treeop::swageif ? 1 : 0;
      fuzz->left = ratio;
      Tree* node = call_node(r.index, r, name, 3);
      node->left = take(b);
      node->right = take(c);
      node->extra = fuzz;
      return leave(name, node);
    }
    default: Parse_Error(name.location, undecipherable_text);
  }
}

// f ( s ... ) and the string forms: their operators all need the FIT list or the boundary
// tables; only the argument counts are checked here.
template <int Bit, int ArityItem>
void string_call(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, Bit, d.values[base + ArityItem]);
  unbuilt(r, name);
}

// f ( ): only the error, time-error and edge-distance names take no argument.
void call0(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, no_args, name);
  unbuilt(r, name);
}

// ---- User-defined functions.

// ufunc ( e : a Function Call node whose child is the first link of the argument chain.
void user_call_start(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord* r = name.record;
  Tree* node = Tree::make(treeop::function, name.location);
  node->index = r ? r->index : 0;
  node->refname = r ? &r->name : nullptr;
  Tree* link = Tree::make(treeop::argchain, d.values[base + 2].location);
  link->left = take(d.values[base + 2]);
  node->left = link;
  name.tree = node;
  name.integer = 1;
  name.real = 0;
}

// ucall , e : a further link at the end of the chain.
void user_call_next(PDEParserData& d, int base, int) {
  ParseValue& call = d.values[base];
  Tree* last = call.tree->left;
  while (last->right) last = last->right;
  Tree* link = Tree::make(treeop::argchain, d.values[base + 2].location);
  link->left = take(d.values[base + 2]);
  last->right = link;
  ++call.integer;
}

// ucall ) : the count must be the function's declared one.
void user_call_end(PDEParserData& d, int base, int) {
  const ParseValue& call = d.values[base];
  const IDRecord* r = call.record;
  if (!r || call.integer != r->size) Parse_Error(d.values[base + 1].location, user_arity_text);
}

// e DEGREES, e RADIANS: the unit mark of the expression.
template <int Mark>
void angle_mark(PDEParserData& d, int base, int) {
  if (Tree* tree = d.values[base].tree) tree->bitflags |= static_cast<uint8_t>(Mark);
}

// TORADIANS ( e ) and TODEGREES ( e ): an unmarked argument is in the other unit.
template <int Target, int Assumed>
void convert_angle(PDEParserData& d, int base, int) {
  ParseValue& argument = d.values[base + 2];
  d.set_angle_units(argument, Target, Assumed);
  d.values[base].tree = take(argument);
  d.values[base].real = 0;
}

constexpr std::pair<int, Routine> table[] = {
    {400, &angle_mark<DEGREES>},
    {401, &angle_mark<RADIANS>},
    {458, &convert_angle<RADIANS, DEGREES>},
    {459, &convert_angle<DEGREES, RADIANS>},
    {435, &call0},
    {436, &call1},
    {437, &string_call<one_arg, 0>},
    {439, &call2},
    {440, &string_call<two_args, 0>},
    {441, &call3},
    {442, &string_call<three_args, 7>},
    {443, &string_call<three_args, 7>},
    {444, &string_call<three_args, 7>},
    {445, &string_call<two_args, 5>},
    {446, &string_call<three_args, 7>},
    {447, &string_call<four_args, 9>},
    {448, &string_call<four_args, 9>},
    {449, &call4},
    {451, &user_call_end},
    {460, &user_call_start},
    {461, &user_call_next},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDECallActions::routines() { return table; }
