// Services the semantic actions share: declaring names and variables, entering equations,
// constant expressions, and releasing the trees of a parse step that failed.
#include "script/PDEParserData.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "domain/Domain.h"
#include "domain/Loop.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "text/symtab.h"

namespace {

constexpr const char duplicated_component_text[] = "Duplicated Domain component Name: ";
constexpr const char unique_names_text[] = "Component names must be unique.";
constexpr const char undefined_name_format[] = "Undefined Name: %s\n";
constexpr const char already_has_equation_text[] =
    "This Variable already has an associated Equation";
constexpr const char folder_unreadable_text[] = "The current folder cannot be read";
constexpr const char scalar_for_vector_text[] =
    "Using a scalar equation to define a vector variable";

}  // namespace

// Creates the formulas on first use. The problem gets a plain pointer while the parser data keeps
// ownership, so the problem must not free it; formulas the problem already has are used as they
// are and not taken over.
Formulas& PDEParserData::formulas() {
  if (!problem->formulas) {
    owned_formulas_ = std::make_unique<Formulas>(problem);
    problem->formulas = owned_formulas_.get();
  }
  return *problem->formulas;
}

// Follows the same ownership rule as formulas(): a list created here belongs to the parser data,
// and the problem only points to it.
FitList& PDEParserData::fit_list() {
  if (!problem->fits) {
    owned_fits_ = std::make_unique<FitList>();
    problem->fits = owned_fits_.get();
  }
  return *problem->fits;
}

int PDEParserData::declaring_scope() {
  // A name declared inside a REPEAT body goes to the scope around the loops: a loop's scope
  // closes with the loop, while the problem keeps referring to what the body declared.
  int target = scopes->top();
  const RepeatList& loops = formulas().repeats;
  // Walks outwards from the innermost loop while the loop's scope is the current target. With
  // loops in scopes 2 and 3 and 3 on top, the target goes 3, 2, 1. If the top scope is not a
  // loop's, the walk stops at once and that scope is used.
  for (int k = loops.count(); k >= 1 && loops[k].scope == target; --k) --target;
  return target;
}

void PDEParserData::declare(IDRecord* record) {
  scopes->scope(declaring_scope())->insert(record);
  adopt(record);
}

// Adds a variable and turns the record into its name. The current section decides between global
// and field variable, not the record, and the type stored here (2 or 1) later selects the kind of
// equation in nexteq. The record's old tree is replaced by a zero tree.
int PDEParserData::newvar(IDRecord* record) {
  PDEData& p = *problem;
  bool global = section == globals_section;
  int number = p.variables.add(record->name, global ? 2 : 1);
  Free_Tree(&record->tree);
  record->tree = Tree::make(static_cast<int>(treeop::realzero));
  record->kind = global ? GlobalId : VariableId;
  record->index = static_cast<int32_t>(number);
  if (global) {
    ++p.global_count;
    p.gvaractive.resize(p.global_count);
  } else {
    ++p.variable_count;
  }
  // Kept as the sum of both counters, so it has to be recomputed after either changes: 3 field
  // variables and 1 global give 4.
  p.var_global_count = p.variable_count + p.global_count;
  p.current_variable = number;
  return number;
}

// Loops, regions, layers and sheets share one set of names. A clash is reported through
// Parse_Error, so the only value returned is true; without a domain there is nothing to clash
// with.
bool PDEParserData::uniquename(const BString& name, const TextLoc& where) {
  const Domain* domain = problem->domain;
  if (!domain) return true;
  const bool taken = (domain->loops && domain->loops->find_loop_name(name) != 0) ||
                     domain->find_region_name(name) != 0 ||
                     domain->find_layer_name(name) != 0 || domain->find_sheet_name(name) != 0;
  if (taken) {
    const std::string line = std::string(name.c_str()) + "\n";
    Parse_Error(where, duplicated_component_text, line.c_str(), unique_names_text);
  }
  return true;
}

void PDEParserData::equalst(ParseValue& result, ParseValue& value) {
  // The start is taken over before the move, while result still holds its own location, so the
  // merged item spans both.
  value.location.set_start(result.location);
  result.move(value);
}

void PDEParserData::undefined_name(const ParseValue& item) {
  std::string message(item.text.c_str());
  std::string text = std::string("Undefined Name: ") + message + "\n";
  (void)undefined_name_format;
  Parse_Error(item.location, text.c_str());
}

// Stores the equation left = right as the tree left - right. The order matters: the vector check
// sees the plain difference, then the wrapping operator and the time gradient are applied, and
// defeq hands over the finished tree.
void PDEParserData::nexteq(int variable, ParseValue& left, ParseValue& right,
                           const TextLoc& where, int wrap, bool copy, bool vector_check) {
  // Variables count from 1 and this table from 0: variable 5 needs size 5 and uses slot 4. A
  // second equation for a variable is accepted only inside an iteration block.
  if (group_variables.size() < static_cast<size_t>(variable))
    group_variables.resize(variable, 0);
  if (group_variables[variable - 1] && !iteration_block)
    Parse_Error(where, already_has_equation_text);
  Tree* node = Tree::make(static_cast<int>(treeop::subop), right.location);
  // With copy the items keep their trees. Without it the node takes them, and the items' pointers
  // are cleared so that releasing the items cannot free the same trees again.
  if (copy) {
    node->left = Tree::copy_tree(left.tree);
    node->right = Tree::copy_tree(right.tree);
  } else {
    node->left = left.tree;
    node->right = right.tree;
    left.tree = right.tree = nullptr;
  }
  if (vector_check && Classifier::classify_value(*modifier, node, 0) != Tree::Vector) {
    // No equation holds the node yet, so this guard frees it when Parse_Error leaves by exception,
    // after the node has served to locate the message.
    std::unique_ptr<Tree, void (*)(Tree*)> owned(node, [](Tree* t) { Free_Tree(&t); });
    Parse_Error(node, scalar_for_vector_text);
  }
  if (wrap) node = Tree::new_unop(node, wrap);
  PDEData& p = *problem;
  if (p.variables[variable].time_order > 0) time_gradient(node, variable);
  int equation =
      p.equations.add(p.variables[variable].type == 2 ? GlobalEquation : FieldEquation);
  defeq(node, variable, equation);
  // Group 0 means that no equation group is open.
  if (equation_group > 0) p.groups[equation_group].add(variable, equation, special_call_seen);
}

// Accepts one integral or a left-leaning chain of sums and differences: (a - b) + c passes when
// all three are integrals, a + (b + c) does not, as the right operand must be a single integral.
// The range tests need the integral operators to stay contiguous in treeop, from areaint to
// bdryint.
bool PDEParserData::is_integral_sum(const Tree* tree) {
  if (!tree) return false;
  if (tree->op >= treeop::areaint && tree->op <= treeop::bdryint) return true;
  return (tree->op == treeop::addop || tree->op == treeop::subop) && is_integral_sum(tree->left) &&
         tree->right && tree->right->op >= treeop::areaint &&
         tree->right->op <= treeop::bdryint;
}

// Attaches the tree to the equation and marks the variable as having one, which nexteq tests.
// group_variables must already reach the variable; nexteq sizes it before calling.
void PDEParserData::defeq(Tree* tree, int variable, int equation) {
  PDEData& p = *problem;
  p.equations.set_tree(equation, tree);
  Equation& e = *p.equations[equation];
  e.variable = variable;
  e.group = equation_group;
  e.time_dependent = special_call_seen;
  group_variables[variable - 1] = 1;
}

// The tree simplified (the result replaces it) and, when it is a constant scalar, its value
// in the current region.
bool PDEParserData::constant_value(Tree*& tree, double& value) {
  // Called for its side effect: the formulas must exist before the modifier evaluates anything.
  formulas();
  modifier->compartment = region;
  // A tree the passes refuse is freed here: the caller has taken it from its item.
  try {
    return modifier->constant_value(tree, value);
  } catch (...) {
    Free_Tree(&tree);
    throw;
  }
}

double PDEParserData::constize(Tree* tree, const TextLoc& where, bool keep) {
  double value;
  bool constant = constant_value(tree, value);
  // Without keep the tree is consumed on every path: freed here before the error for a
  // non-constant is raised, or by constant_value when it throws. The value is read only after the
  // constant test has passed.
  if (!keep) Free_Tree(&tree);
  if (!constant) Parse_Error(where, Modifier::constant_required_text);
  return value;
}

bool PDEParserData::if_constant(const Tree* tree, double& value) {
  // constant_value rewrites the tree it is given, so it works on a copy and the caller's tree
  // stays as it was. A tree that the passes refuse still throws; it does not come back as false.
  Tree* copy = Tree::copy_tree(tree);
  bool constant = constant_value(copy, value);
  Free_Tree(&copy);
  return constant;
}

void PDEParserData::drop_value_trees() { values.free_trees(); }

void PDEParserData::current_folder(BString& out, const TextLoc& where) {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  if (error) Parse_Error(where, folder_unreadable_text);
  // The result ends in exactly one added slash at most: /home/x becomes /home/x/, while the root
  // folder stays /.
  if (folder.empty() || folder.back() != '/') folder += '/';
  out.assign_text(folder.c_str());
}

// Returns a pointer to the element inside problem->texts, so it can be used for as long as the
// problem keeps that element.
const BString* PDEParserData::keep_text(const BString& text) {
  problem->texts.emplace_back(text);
  return &problem->texts.back();
}

// The three variable numbers that vectorvar stored under the vector's own number; 0 marks a
// component that was not declared.
const int (&PDEParserData::vector_components(const IDRecord* record) const)[3] {
  return problem->variables[record->index].vector_components;
}

// Gives a meaning to a reserved name used without a declaration. On success item.tree is a leaf: a
// coordinate for time, otherwise a reference to a new global definition. For an unknown name
// item.tree is freed, the record is left undeclared and false is returned.
bool PDEParserData::default_names(ParseValue& item, IDRecord* record) {
  const BString& name = record->name;
  Tree* tree = nullptr;
  auto coordinate = [&](int k) {
    Tree* leaf = Tree::make(static_cast<int>(treeop::coordop), item.location);
    leaf->index = k;
    return leaf;
  };
  PDEData& p = *problem;
  // The time coordinate: declared on its first use, the problem becomes time-dependent.
  if (name.compare_text(p.time_name.c_str()) == 0) {
    set_timedep(item.location);
    auto* time = static_cast<IDRecord*>(builtins.find(name, name.hash()));
    Tree* leaf = Tree::make(static_cast<int>(treeop::coordop), item.location);
    leaf->index = TimeCoord;
    if (time) leaf->refname = &time->name;
    Free_Tree(&item.tree);
    item.tree = leaf;
    item.real = 0;
    return true;
  }
  double value = 0;
  bool constant = false;
  if (name.compare_text("STARTTIME") == 0 || name.compare_text("ENDTIME") == 0) {
    tcheck(item.location);
    // The value is copied into the tree now, so a later change of the setting does not reach a
    // definition already made.
    value = name.compare_text("ENDTIME") == 0 ? p.end_time : p.start_time;
    constant = true;
  } else if (name.compare_text("ERRLIM") == 0) {
    value = p.ERRLIM;
    constant = true;
  } else if (name.compare_text("XERRLIM") == 0 || name.compare_text("TERRLIM") == 0) {
    // The stage-dependent limits: unset ones take ERRLIM.
    double given = name.compare_text("XERRLIM") == 0 ? p.XERRLIM : p.TERRLIM;
    // A negative limit counts as unset and zero as given: -1 with an ERRLIM of 0.002 yields 0.002.
    value = given >= 0 ? given : p.ERRLIM;
    constant = true;
  } else if (name.compare_text("VERSION") == 0) {
    value = p.version;
  }
  if (constant || name.compare_text("VERSION") == 0) {
    tree = Tree::make(item.location, value);
  } else if (name.compare_text("R") == 0) {
    int n = problem->dimension;
    // R is the length of the vector of the problem's coordinates, with zeros for missing
    // dimensions: in two dimensions the point (3, 4) gives 5.
    Tree* v = Tree::make(coordinate(1), n > 1 ? coordinate(2) : Tree::make(0.0),
                         n > 2 ? coordinate(3) : Tree::make(0.0));
    v->where.set(item.location);
    tree = Tree::new_unop(v, treeop::vecleng);
  } else if (name.compare_text("THETA") == 0) {
    // The second coordinate is the first argument of the arctangent, so the point (1, 1) gives 45
    // degrees, in radians.
    tree = Tree::make(static_cast<int>(treeop::atan2piop), item.location);
    tree->left = coordinate(2);
    tree->right = coordinate(1);
  } else {
    Free_Tree(&item.tree);
    return false;
  }
  tree->where.set(item.location);
  // The name becomes a global definition of the built tree.
  Formulas& f = formulas();
  // Scope 1 is used whatever scope is open, so the definition does not vanish when an inner scope
  // closes.
  scopes->scope(1)->insert(record);
  adopt(record);
  int number = f.params.add(record);
  record->kind = ParameterId;
  record->index = static_cast<int32_t>(number);
  Classifier::classify_rhs(*modifier, tree);
  f.params.entry(number)->valclass = Classifier::classify_value(*modifier, tree, 0);
  f.params.define(number, 0, 0, tree);
  Free_Tree(&record->tree);
  // The definition holds the built tree and the record gets its own copy, so either can be
  // replaced without touching the other.
  record->tree = Tree::copy_tree(tree);
  Tree* leaf = Tree::make(static_cast<int>(treeop::param), item.location);
  leaf->index = number;
  leaf->refname = &record->name;
  item.tree = leaf;
  if (constant) item.real = value;
  return true;
}

namespace {

constexpr const char already_defined_text[] = "Name has already been defined";

// "%s_%s" or "%s_%d" of a name: sized to the name.
BString suffixed(const BString& name, const std::string& suffix) {
  BString out;
  out.assign_text((std::string(name.c_str()) + "_" + suffix).c_str());
  return out;
}

}  // namespace

// The new record has no role yet; complexvars gives it one through take_variable or newvar.
IDRecord* PDEParserData::new_record(const BString& name) {
  auto* record = new IDRecord(name, name.hash());
  scopes->scope(declaring_scope())->insert(record);
  return record;
}

// The variable record takes over number n: a plain Variable with a zero tree and its name as
// the variable's name.
static void take_variable(PDEData& p, IDRecord* record, int n) {
  Free_Tree(&record->tree);
  record->tree = Tree::make(static_cast<int>(treeop::realzero));
  // The kind follows the type of the existing variable, not the current section as in newvar. The
  // number stays n, so whatever refers to the variable by number still holds; only its name
  // changes.
  record->kind = p.variables[n].type == 2 ? GlobalId : VariableId;
  record->index = static_cast<int32_t>(n);
  p.variables[n].name = record->name;
}

// Splits a variable into real and imaginary parts. If U is variable 3 of 5 and no names are given,
// U_R takes over number 3, U_I becomes variable 6, and U itself turns into a complex name that
// still has index 3.
void PDEParserData::complexvars(ParseValue& name, ParseValue* real, ParseValue* imaginary) {
  IDRecord* r = name.record;
  if (!r || r->kind != VariableId) Parse_Error(name.location, already_defined_text);
  PDEData& p = *problem;
  int n = r->index;
  auto part = [&](ParseValue* given, const char* suffix) -> IDRecord* {
    if (given) {
      if (given->record->kind != Nullid) Parse_Error(given->location, already_defined_text);
      declare(given->record);
      return given->record;
    }
    BString generated = suffixed(r->name, suffix);
    if (scopes->find(generated, generated.hash())) Parse_Error(name.location, already_defined_text);
    return new_record(generated);
  };
  IDRecord* re = part(real, "R");
  IDRecord* im = part(imaginary, "I");
  // Changed only after both part names have been accepted, so a clash leaves the name an ordinary
  // variable.
  r->kind = ComplexVariableId;
  take_variable(p, re, n);
  int m = newvar(im);
  // These references are taken after newvar, because adding a variable may move the stored
  // records.
  VariableRecord& a = p.variables[n];
  VariableRecord& b = p.variables[m];
  b.threshold_flag = a.threshold_flag;
  b.threshold = a.threshold;
  a.complex = b.complex = 1;
  // Only the real part stores the number of its partner; both parts point back to n as their base.
  a.imaginary_part = m;
  a.complex_base = b.complex_base = n;
}

// Splits a variable into up to three components. The first one given takes over number n and the
// others become new variables: for variable 2 of 4 with the first and third components given, the
// numbers are 2, 0 and 5.
void PDEParserData::vectorvar(ParseValue& name, ParseValue* c1, ParseValue* c2, ParseValue* c3) {
  IDRecord* r = name.record;
  if (!r || r->kind != VariableId) Parse_Error(name.location, already_defined_text);
  build_coords();
  PDEData& p = *problem;
  int n = r->index;
  r->kind = VectorVariableId;
  ParseValue* given[3] = {c1, c2, c3};
  int numbers[3] = {0, 0, 0};
  int previous = 0;
  for (int k = 0; k < 3; ++k) {
    ParseValue* c = given[k];
    if (!c || !c->record) continue;
    if (c->record->kind != Nullid) Parse_Error(c->location, already_defined_text);
    declare(c->record);
    int v;
    if (previous == 0) {
      v = n;
      take_variable(p, c->record, n);
    } else {
      v = newvar(c->record);
      // Copied along the chain from the component before, so all of them end up with the threshold
      // of variable n.
      p.variables[v].threshold_flag = p.variables[previous].threshold_flag;
      p.variables[v].threshold = p.variables[previous].threshold;
    }
    // The component is the position in the list, not the count so far: with the second omitted,
    // the third is still 3.
    p.variables[v].component = k + 1;
    numbers[k] = v;
    previous = v;
  }
  for (int k = 0; k < 3; ++k) p.variables[n].vector_components[k] = numbers[k];
}

// Finds the element of a variable array by its generated name, so U with index 2 looks up U_2. A
// name that is not an array gives null and leaves the index tree alone.
IDRecord* PDEParserData::indexed_var(ParseValue& name, ParseValue& index) {
  IDRecord* r = name.record;
  if (!r || (r->kind != VariableArrayId && r->kind != GlobalArrayId)) return nullptr;
  Tree* tree = index.tree;
  // The item lets go of the tree first because constize frees it even when it fails.
  index.tree = nullptr;
  // The cast drops the fraction, so an index of 2.9 selects element 2.
  int k = static_cast<int>(constize(tree, index.location, false));
  BString element = suffixed(r->name, std::to_string(k));
  auto* found = static_cast<IDRecord*>(scopes->find(element, element.hash()));
  if (!found) {
    // The message should show the element that was looked up, such as U_7, and not the array's
    // name.
    name.text = element;
    undefined_name(name);
  }
  name.record = found;
  return found;
}
