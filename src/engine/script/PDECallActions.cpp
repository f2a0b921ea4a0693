// Call actions: every form checks the built-in's allowed argument counts first, then builds
// the call node (operator and index word the name's operator code, the name as reference,
// the arguments as children) or the special tree its operator needs. The result is left in
// the item of the function name.
#include "script/PDECallActions.h"

#include <cstdio>
#include <string>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "job/Config.h"
#include "problem/FrontEnd.h"
#include "problem/FitList.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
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
constexpr const char variable_name_text[] = "Variable Name required";
constexpr const char two_d_only_text[] = "Allowed in 2D Only";
constexpr const char three_d_only_text[] = "Allowed in 3D Only";
constexpr const char three_d_text[] = "Allowed in 3D only";
constexpr const char atan2_title[] = "Warning";
constexpr const char atan2_text[] =
    "In Version 7, the result range for the \"ATAN2\" function \nwas changed to (-pi,pi) "
    "instead of (0,2*pi) as in version 6\nto conform to customary usage.\nUse ATAN2PI() to "
    "recover old usage.\n(this warning will not be repeated)";
constexpr const char surface_required_text[] = "A Surface Specification is Required";
constexpr const char string_illegal_text[] = "String Parameter is Illegal";
constexpr const char fcall2s_text[] = "ILLEGAL FUNCTION IN FCALL2s !";
constexpr const char fcall3s_text[] = "ILLEGAL FUNCTION IN FCALL3s !";
constexpr const char fcall3si_text[] = "ILLEGAL FUNCTION IN FCALL3si !";
constexpr const char fcall3is_text[] = "ILLEGAL FUNCTION IN FCALL3is !";
constexpr const char illegal_call_text[] = "Illegal Function Call";
constexpr const char integral_form_text[] = "Illegal Integral form";
constexpr const char region_name_text[] =
    "Illegal Integral form:\n Region or Surface Name Required.";
constexpr const char complex_required_text[] = "Complex argument required";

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

// The FIT-list operators, whose forms without a rule below (XBOUNDARY(e), EDGE_DISTANCE(e),
// TIMEMIN(e, e), ...) are refused rather than built as plain nodes that would evaluate wrongly.
bool needs_fit_list(int op) {
  return (op >= treeop::fitfun && op <= treeop::timeint) || op == treeop::jelem ||
         op == treeop::Edgedistop || op == treeop::errorval || op == treeop::timerror ||
         (op >= treeop::bxposop && op <= treeop::bzposop);
}

// A FIT-list operator (or a no-argument call) in a form that has no meaning: built as an
// ordinary node it would evaluate as something the script did not say, so it is refused as an
// illegal call at the function's name.
[[noreturn]] void unbuilt(const IDRecord&, const ParseValue& name) {
  Parse_Error(name.location, illegal_call_text);
}

void leave(ParseValue& name, Tree* tree) {
  name.tree = tree;
  name.real = 0;
}

// ---- Calls whose operand becomes a FIT item.

bool is_integral(int op) { return op >= treeop::areaint && op <= treeop::bdryint; }

// A number argument (a region, a surface, an order): its constant value.
int number_of(PDEParserData& d, ParseValue& item) {
  return static_cast<int>(d.constize(take(item), item.location, false));
}

void add_once(std::vector<int>& list, int item) {
  for (int k : list)
    if (k == item) return;
  list.push_back(item);
}

// A node of op naming FIT item `item`, at the name.
Tree* item_node(int op, const IDRecord& r, const ParseValue& name, int item) {
  Tree* node = call_node(op, r, name, 0);
  node->index = item;
  return node;
}

// The integrand of INTEGRAL and SINTEGRAL is multiplied by the integration weight;
// SINTEGRAL outside 3D is a boundary integral. Returns the operator the item gets.
int weighted(PDEParserData& d, ParseValue& integrand, int op) {
  if (op == treeop::volint || op == treeop::surfint) {
    Tree* product = Tree::make(static_cast<int>(treeop::mulop), integrand.location);
    product->left = take(integrand);
    product->right = d.integration_weight();
    integrand.tree = product;
  }
  if (op == treeop::surfint && d.problem->dimension != 3) return treeop::bdryint;
  if (op == treeop::areaint) return treeop::volint;
  return op;
}

void set_kind(PDEParserData& d, int item, char kind) { d.fit_list().item(item)->kind = kind; }

// f(e) for the operators that need the FIT list; false for any other operator.
bool fit_call1(PDEParserData& d, const IDRecord& r, ParseValue& name, ParseValue& a) {
  PDEData& p = *d.problem;
  FitList& fits = d.fit_list();
  int op = r.index;
  switch (op) {
    case treeop::fitfun:
      return leave(name, item_node(op, r, name, fits.enter_pair(take(a), nullptr, op))), true;
    case treeop::SAVE:
    case treeop::LUMP:
    case treeop::globalmin:
    case treeop::globalmax:
      return leave(name, item_node(op, r, name, fits.enter_value(take(a), p.settings.ORDER, op, 0))),
             true;
    case treeop::gminspot:
    case treeop::gmaxspot: {
      int base_op = op == treeop::gminspot ? treeop::globalmin : treeop::globalmax;
      Tree* node = item_node(op, r, name, fits.enter_value(take(a), 0, base_op, 0));
      node->dc1 = r.coord1;
      return leave(name, node), true;
    }
    case treeop::timemin:
    case treeop::timemax: {
      int item = fits.enter_pair(take(a), nullptr, op);
      add_once(p.time_items, item);
      return leave(name, item_node(op, r, name, item)), true;
    }
    case treeop::tminspot:
    case treeop::tmaxspot: {
      int item = fits.enter_value(take(a), 0, op == treeop::tminspot ? treeop::timemin : treeop::timemax, 0);
      add_once(p.time_items, item);
      Tree* node = item_node(op, r, name, item);
      node->dc1 = r.coord1;
      return leave(name, node), true;
    }
    case treeop::areaint:
    case treeop::volint:
    case treeop::surfint:
    case treeop::bdryint: {
      int target = weighted(d, a, op);
      d.make_integral_is(name, a, 0, nullptr, target);
      return true;
    }
    case treeop::timeint:
      add_once(p.time_items, d.make_integral_is(name, a, 0, nullptr, op));
      return true;
    case treeop::errorval:
    case treeop::timerror: {
      if (!a.tree || a.tree->op != treeop::varble) Parse_Error(a.location, variable_name_text);
      Tree* leaf = take(a);
      if (op == treeop::errorval) {
        p.variables[leaf->index].error_requested = 1;
        p.space_error_requested = 1;
      }
      Tree::set_op(leaf, op, leaf->index);
      return leave(name, leaf), true;
    }
    case treeop::bzposop: {
      if (p.dimension != 3) Parse_Error(name.location, three_d_text);
      int surface = number_of(d, a);
      Tree* zero = Tree::make(static_cast<int>(treeop::realzero), a.location);
      int item = fits.enter_selector(Tree::copy_tree(zero), surface, nullptr, op);
      fits.item(item)->location = a.location;
      set_kind(d, item, 'S');
      Tree* node = item_node(op, r, name, item);
      node->left = zero;
      node->nleaf = 1;
      return leave(name, node), true;
    }
    default: return false;
  }
}

// f(e, e) for the FIT operators; false for any other operator.
bool fit_call2(PDEParserData& d, const IDRecord& r, ParseValue& name, ParseValue& a, ParseValue& b) {
  PDEData& p = *d.problem;
  FitList& fits = d.fit_list();
  int op = r.index;
  switch (op) {
    case treeop::fitfun:
      return leave(name, item_node(op, r, name, fits.enter_pair(take(a), take(b), op))), true;
    case treeop::SAVE: {
      int n = number_of(d, b);
      return leave(name, item_node(op, r, name, fits.enter_value(take(a), n, op, 0))), true;
    }
    case treeop::globalmin:
    case treeop::globalmax:
    case treeop::gminspot:
    case treeop::gmaxspot: {
      bool spot = op == treeop::gminspot || op == treeop::gmaxspot;
      int base_op = op == treeop::gminspot ? treeop::globalmin : op == treeop::gmaxspot ? treeop::globalmax : op;
      int item = d.make_integral_is(name, a, number_of(d, b), nullptr, base_op);
      set_kind(d, item, 'R');
      if (spot) {
        Tree::set_op(name.tree, op, item);
        name.tree->dc1 = r.coord1;
      }
      return true;
    }
    case treeop::bdryint:
      if (p.dimension != 2) Parse_Error(a.location, two_d_only_text);
      [[fallthrough]];
    case treeop::areaint:
    case treeop::volint:
    case treeop::surfint: {
      int region = number_of(d, b);
      int target = weighted(d, a, op);
      int item = d.make_integral_is(name, a, region, nullptr, target);
      set_kind(d, item, op == treeop::surfint && p.dimension == 3 ? 'S' : 'R');
      return true;
    }
    case treeop::jelem: {
      for (ParseValue* v : {&a, &b})
        if (!v->tree || v->tree->op != treeop::varble) Parse_Error(v->location, variable_required_text);
      int variable = b.tree->index;
      Free_Tree(&b.tree);
      int item = fits.enter_value(take(a), variable, op, 0);
      fits.item(item)->second_variable = variable;
      add_once(p.jacobian_items, item);
      return leave(name, item_node(op, r, name, item)), true;
    }
    default: return false;
  }
}

// A derivative name: the argument's derivative along the name's coordinates. A time
// derivative makes the problem time-dependent and marks the equation being read.
Tree* derivative(PDEParserData& d, const IDRecord& r, const ParseValue& name, ParseValue& argument) {
  // Checked before the node takes the argument: a refusal leaves the tree with its item.
  if (r.coord1 == TimeCoord) {
    d.set_timedep(name.location);
    d.special_call_seen = 1;
  }
  Tree* node = call_node(treeop::deriv, r, name, 1);
  node->index = treeop::deriv;
  node->dc1 = r.coord1;
  node->dc2 = r.coord2;
  node->left = take(argument);
  return node;
}

// f ( e ).
void call1(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, one_arg, name);
  ParseValue& argument = d.values[base + 2];
  int op = r.index;
  switch (op) {
    case treeop::deriv: return leave(name, derivative(d, r, name, argument));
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
  if (fit_call1(d, r, name, argument)) return;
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

// The first ATAN2 a user's programs parse shows the change of its range once (the mark is
// kept in the preferences); the parse goes on.
void atan2_notice(PDEParserData& d) {
  if (d.problem->quiet) return;
  Config& c = config();
  c.read_config();
  if (c.ATAN2.value.exchange(1)) return;
  c.write_config();
  Dialog::warning(nullptr, atan2_title, atan2_text);
}

// f ( e , e ).
void call2(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, two_args, name);
  ParseValue& a = d.values[base + 2];
  ParseValue& b = d.values[base + 4];
  if (r.vector_argument) return leave(name, gathered(r, name, take(a), take(b), nullptr));
  int op = r.index;
  if (fit_call2(d, r, name, a, b)) return;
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
  if (op == treeop::atan2op) atan2_notice(d);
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

// The base operator of an extremum's spot form.
int extremum_base(int op) {
  return op == treeop::gminspot ? treeop::globalmin : op == treeop::gmaxspot ? treeop::globalmax : op;
}

// The extremum spot forms name their item by a node of their own operator.
void spot_node(ParseValue& name, const IDRecord& r, int op, int item) {
  if (op == treeop::gminspot || op == treeop::gmaxspot) {
    Tree::set_op(name.tree, op, item);
    name.tree->dc1 = r.coord1;
  }
}

// f ( s ): EDGE_DISTANCE with a name, and the boundary positions.
void call_s(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, one_arg, name);
  ParseValue& text = d.values[base + 2];
  int op = r.index;
  if (op == treeop::Edgedistop) {
    Tree* one = Tree::make(text.location, 1.0);
    int item = d.fit_list().enter_selector(Tree::copy_tree(one), 0, &text.text, op);
    d.fit_list().item(item)->location = text.location;
    Tree* node = item_node(op, r, name, item);
    node->left = one;
    node->nleaf = 1;
    text.text.release();
    return leave(name, node);
  }
  if (op >= treeop::bxposop && op <= treeop::bzposop)
    return d.make_posop(name, text, Tree::make(static_cast<int>(treeop::realzero), text.location), op);
  Parse_Error(text.location, illegal_call_text);
}

// f ( e , s ): the string names a region, surface or layer.
void call_es(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const ParseValue& close = d.values[base + 5];
  const IDRecord& r = builtin(d, base, two_args, close);
  ParseValue& a = d.values[base + 2];
  ParseValue& text = d.values[base + 4];
  int op = r.index;
  if (op >= treeop::globalmin && op <= treeop::gmaxspot) {
    int item = d.make_integral_is(name, a, 0, &text.text, extremum_base(op));
    return spot_node(name, r, op, item);
  }
  if (op == treeop::bdryint && d.problem->dimension == 3) Parse_Error(a.location, surface_required_text);
  if (is_integral(op)) {
    d.make_integral_is(name, a, 0, &text.text, weighted(d, a, op));
    return text.text.release();
  }
  if (op == treeop::vncomp || op == treeop::vtcomp) Parse_Error(text.location, string_illegal_text);
  Parse_Error(close.location, fcall2s_text);
}

// f ( s , e ): XBOUNDARY and YBOUNDARY at a position along the other axis.
void call_se(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, two_args, d.values[base + 5]);
  ParseValue& text = d.values[base + 2];
  ParseValue& e = d.values[base + 4];
  int op = r.index;
  if (op != treeop::bxposop && op != treeop::byposop) Parse_Error(e.location, illegal_call_text);
  auto zero = [&] { return Tree::make(static_cast<int>(treeop::realzero), e.location); };
  Tree* c[3] = {zero(), zero(), zero()};
  Free_Tree(&c[op == treeop::bxposop ? 1 : 0]);
  c[op == treeop::bxposop ? 1 : 0] = take(e);
  d.make_posop(name, text, PDEParserData::point_coord(c[0], c[1], c[2], e.location), op);
}

// f ( s , e , e ): the boundary positions with the two other coordinates.
void call_see(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, three_args, d.values[base + 7]);
  ParseValue& text = d.values[base + 2];
  ParseValue& e1 = d.values[base + 4];
  ParseValue& e2 = d.values[base + 6];
  int op = r.index;
  if (op < treeop::bxposop || op > treeop::bzposop) Parse_Error(e1.location, illegal_call_text);
  int axis = op - treeop::bxposop;
  Tree* c[3];
  ParseValue* given[2] = {&e1, &e2};
  for (int k = 0, g = 0; k < 3; ++k)
    c[k] = k == axis ? Tree::make(static_cast<int>(treeop::realzero), e1.location) : take(*given[g++]);
  d.make_posop(name, text, PDEParserData::point_coord(c[0], c[1], c[2], e1.location), op);
}

// f ( e , s , s ).
void call_ess(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const ParseValue& close = d.values[base + 7];
  const IDRecord& r = builtin(d, base, three_args, close);
  ParseValue& a = d.values[base + 2];
  const BString& t1 = d.values[base + 4].text;
  const BString& t2 = d.values[base + 6].text;
  int op = r.index;
  if (op >= treeop::globalmin && op <= treeop::gmaxspot) {
    int item = d.make_integral_ss(name, a, t1, t2, extremum_base(op));
    return spot_node(name, r, op, item);
  }
  if (op == treeop::areaint || op == treeop::vncomp) Parse_Error(close.location, arity_text);
  if (op == treeop::volint || op == treeop::surfint || op == treeop::bdryint) {
    d.make_integral_ss(name, a, t1, t2, weighted(d, a, op));
    return;
  }
  Parse_Error(close.location, fcall3s_text);
}

// f ( e , s , e ): a boundary integral on a named surface or boundary in a region.
void call_ese(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const ParseValue& close = d.values[base + 7];
  const IDRecord& r = builtin(d, base, three_args, close);
  ParseValue& a = d.values[base + 2];
  ParseValue& text = d.values[base + 4];
  int op = r.index;
  if (op == treeop::bdryint) {
    int region = number_of(d, d.values[base + 6]);
    int item = d.make_integral_is(name, a, region, &text.text, op);
    set_kind(d, item, d.problem->dimension == 3 ? 'S' : 'R');
    return;
  }
  if (is_integral(op)) Parse_Error(close.location, integral_name_text);
  Parse_Error(close.location, fcall3si_text);
}

// f ( e , e , s ): never a valid form.
void call_ees(PDEParserData& d, int base, int) {
  const ParseValue& close = d.values[base + 7];
  const IDRecord& r = builtin(d, base, three_args, close);
  Parse_Error(close.location, is_integral(r.index) ? region_name_text : fcall3is_text);
}

// f ( e , s , s , s ): a surface or boundary integral in 3D named by three selectors.
void call_esss(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, four_args, d.values[base + 9]);
  ParseValue& a = d.values[base + 2];
  int op = r.index;
  if (op != treeop::surfint && op != treeop::bdryint)
    Parse_Error(d.values[base + 4].location, illegal_call_text);
  if (d.problem->dimension != 3) Parse_Error(a.location, three_d_only_text);
  if (op == treeop::surfint) weighted(d, a, op);
  d.make_integral_sss(name, a, d.values[base + 4].text, d.values[base + 6].text,
                      d.values[base + 8].text, op);
}

// f ( e , e , s , s ): never a valid form.
void call_eess(PDEParserData& d, int base, int) {
  const ParseValue& close = d.values[base + 9];
  const IDRecord& r = builtin(d, base, four_args, close);
  if (r.index == treeop::surfint) Parse_Error(close.location, integral_form_text);
  Parse_Error(d.values[base + 6].location, illegal_call_text);
}

// f ( ): the error leaves and the edge distance of the enclosing integral.
void call0(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  const IDRecord& r = builtin(d, base, no_args, name);
  int op = r.index;
  if (op == treeop::errorval || op == treeop::timerror) {
    if (op == treeop::errorval) d.problem->space_error_requested = 1;
    return leave(name, call_node(op, r, name, 0));
  }
  if (op == treeop::Edgedistop) {
    Tree* one = Tree::make(name.location, 1.0);
    int item = d.fit_list().enter_value(Tree::copy_tree(one), 0, op, 0);
    Tree* node = item_node(op, r, name, item);
    node->left = one;
    node->nleaf = 1;
    return leave(name, node);
  }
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

// RADIANS ( e ): e marked as an angle in radians, as e RADIANS marks it.
void radians_of(PDEParserData& d, int base, int) {
  ParseValue& argument = d.values[base + 2];
  d.values[base].tree = take(argument);
  d.values[base].real = 0;
  if (Tree* tree = d.values[base].tree)
    tree->bitflags = static_cast<uint8_t>((tree->bitflags & ~DEGREES) | RADIANS);
}

constexpr std::pair<int, Routine> table[] = {
    {400, &angle_mark<DEGREES>},
    {401, &angle_mark<RADIANS>},
    {458, &convert_angle<RADIANS, DEGREES>},
    {459, &convert_angle<DEGREES, RADIANS>},
    {486, &radians_of},
    {435, &call0},
    {436, &call1},
    {437, &call_s},
    {439, &call2},
    {440, &call_es},
    {441, &call3},
    {442, &call_ess},
    {443, &call_ees},
    {444, &call_ese},
    {445, &call_se},
    {446, &call_see},
    {447, &call_esss},
    {448, &call_eess},
    {449, &call4},
    {451, &user_call_end},
    {460, &user_call_start},
    {461, &user_call_next},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDECallActions::routines() { return table; }
