// VARIABLES actions: each name becomes a variable record of the problem and a Variable (or
// Global) name; the forms after = turn the name into an array, complex or vector variable.
#include "script/PDEVariableActions.h"

#include <cmath>
#include <string>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "text/symtab.h"

namespace {

using PDEParserActions::Routine;

constexpr const char section_duplicated_text[] = "This SECTION may not be duplicated";
constexpr const char must_follow_variables_text[] = "Section Must follow VARIABLES";
constexpr const char already_defined_text[] = "Name has already been defined";
constexpr const char coordinate_required_text[] = "Coordinate Name Required";
constexpr const char illegal_qualifier_text[] = "Illegal Qualifier";
// A variable array is refused beyond this many elements.
constexpr int max_array_size = 100000;
constexpr const char array_size_format[] = "A variable ARRAY may hold 1 to %d elements";

// The test is for variable records, not for an earlier heading: once one variable has been
// declared, another VARIABLES heading is refused at its own location.
void variables(PDEParserData& d, int base, int) {
  if (d.problem->variables.count() > 0)
    Parse_Error(d.values[base].location, section_duplicated_text);
  d.section = PDEParserData::variables_section;
}

// The section must still be VARIABLES, so any section read in between makes the heading illegal,
// and so does a second GLOBAL VARIABLES, because the first one has already changed the section.
void global_variables(PDEParserData& d, int base, int) {
  if (d.section != PDEParserData::variables_section)
    Parse_Error(d.values[base].location, must_follow_variables_text);
  d.section = PDEParserData::globals_section;
}

// A fresh name has kind Nullid. Parse_Error does not return, so a name that already has a meaning
// is refused before declare and newvar run and no variable is added for it.
void declare_variable(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  if (a.record->kind != Nullid) Parse_Error(a.location, already_defined_text);
  d.declare(a.record);
  d.newvar(a.record);
}

// name = ARRAY[n]: elements NAME_1 .. NAME_n, element 1 taking the declared variable.
void variable_array(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  IDRecord* r = name.record;
  if (r->kind != VariableId && r->kind != GlobalId) Parse_Error(name.location, already_defined_text);
  ParseValue& size = d.values[base + 4];
  Tree* tree = size.tree;
  // The value stack frees the trees its items still hold, so the item lets go of this one before
  // constize receives it.
  size.tree = nullptr;
  // The cast drops the fraction: 3.7 gives 3 elements, and 0.5 gives 0, which is refused below.
  int n = static_cast<int>(d.constize(tree, size.location, false));
  if (n < 1 || n > max_array_size) {
    char text[80];
    snprintf(text, sizeof text, array_size_format, max_array_size);
    Parse_Error(size.location, text);
  }
  PDEData& p = *d.problem;
  int first = r->index;
  bool global = r->kind == GlobalId;
  int previous = first;
  // For U with index 4 and n = 3, U_1 takes over variable 4, U_2 and U_3 get new variables from
  // newvar, and U itself ends as an array record with index 4 and size 3.
  for (int k = 1; k <= n; ++k) {
    BString element;
    element.assign_text((std::string(r->name.c_str()) + "_" + std::to_string(k)).c_str());
    // An element name that is already in scope, such as a U_2 declared earlier, stops the parse
    // instead of being taken over.
    if (d.scopes->find(element, element.hash())) Parse_Error(name.location, already_defined_text);
    IDRecord* e = d.new_record(element);
    if (k == 1) {
      // Element 1 does not pass through newvar, so its tree, kind and index are filled in here.
      // The existing variable is renamed to the element, which leaves no variable under the bare
      // array name.
      e->tree = Tree::make(static_cast<int>(treeop::realzero));
      e->kind = global ? GlobalId : VariableId;
      e->index = static_cast<int32_t>(first);
      p.variables[first].name = element;
    } else {
      int v = d.newvar(e);
      // Each new element copies the threshold of the one before it, starting from the declared
      // variable, so a threshold given to the name reaches all n elements.
      p.variables[v].threshold_flag = p.variables[previous].threshold_flag;
      p.variables[v].threshold = p.variables[previous].threshold;
      previous = v;
    }
  }
  // From here the name is neither VariableId nor GlobalId, so a second ARRAY form on it fails the
  // kind test at the top.
  r->kind = global ? GlobalArrayId : VariableArrayId;
  r->index = static_cast<int32_t>(first);
  r->size = static_cast<int32_t>(n);
}

void complex_variable(PDEParserData& d, int base, int) {
  // The components stand two items apart because a separator lies between them on the value stack.
  d.complexvars(d.values[base], &d.values[base + 4], &d.values[base + 6]);
}

// N is the number of components, 1 to 3, found at base + 4, + 6 and + 8. Those not given stay
// null, which is how vectorvar can tell the forms apart.
template <int N>
void vector_variable(PDEParserData& d, int base, int) {
  ParseValue* c[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < N; ++k) c[k] = &d.values[base + 4 + 2 * k];
  d.vectorvar(d.values[base], c[0], c[1], c[2]);
}

// MOVE completes the coordinate set-up before its coordinate name is read.
void move_keyword(PDEParserData& d, int, int) { d.build_coords(); }

// name = MOVE(coordinate): the variable moves that coordinate.
void move_variable(PDEParserData& d, int base, int) {
  ParseValue& c = d.values[base + 4];
  // An item without a record is not a name, so the null test has to come before the kind is read.
  if (!c.record || c.record->kind != CoordinateId) Parse_Error(c.location, coordinate_required_text);
  PDEData& p = *d.problem;
  int coordinate = c.record->index;
  p.variables[p.current_variable].moved_coordinate = coordinate;
  // Coordinates 1 to 3 also get the reverse link, from the coordinate to the variable that moves
  // it.
  if (coordinate >= 1 && coordinate <= 3) p.coordinate_mover[coordinate] = p.current_variable;
  p.MOVING = 1;
}

// The qualifiers carry no variable name of their own, so current_variable must still be the
// variable they follow when their actions run.
VariableRecord& current(PDEParserData& d) {
  return d.problem->variables[d.problem->current_variable];
}

// ( number: the threshold.
void threshold_qualifier(PDEParserData& d, int base, int) {
  VariableRecord& v = current(d);
  v.threshold_flag = 1;
  v.threshold = d.values[base + 1].real;
}

// A bare word: the basis.
void word_qualifier(PDEParserData& d, int base, int) {
  const ParseValue& word = d.values[base + 1];
  const BString& w = word.text;
  // SIMPLEX and LINEAR both mean order 1; 0 marks a word that is none of the four.
  int basis = w.compare_text("SIMPLEX") == 0 || w.compare_text("LINEAR") == 0 ? 1
              : w.compare_text("QUADRATIC") == 0                             ? 2
              : w.compare_text("CUBIC") == 0                                 ? 3
                                                                             : 0;
  if (basis == 0) Parse_Error(word.location, illegal_qualifier_text);
  // The keyword is the requested order, which the run's order selection honours.
  VariableRecord& v = current(d);
  v.order_qualifier = basis;
  v.basis_order = basis;
}

// word = value: THRESHOLD, ERRWEIGHT or ORDER.
void value_qualifier(PDEParserData& d, int base, int) {
  const ParseValue& word = d.values[base + 1];
  ParseValue& value = d.values[base + 2];
  const BString& w = word.text;
  bool threshold = w.compare_text("THRESHOLD") == 0;
  bool weight = w.compare_text("ERRWEIGHT") == 0;
  bool order = w.compare_text("ORDER") == 0;
  // The word is checked before the tree is taken, so after a refusal the tree is still on the item
  // and the stack frees it.
  if (!threshold && !weight && !order) Parse_Error(word.location, illegal_qualifier_text);
  Tree* tree = value.tree;
  value.tree = nullptr;
  double x = d.constize(tree, value.location, false);
  VariableRecord& v = current(d);
  if (threshold) {
    v.threshold_flag = 1;
    v.threshold = x;
  } else if (weight) {
    v.error_weight = x;
  } else {
    // A fraction is dropped, so ORDER = 2.9 is kept as 2.
    v.order_qualifier = static_cast<int>(x);
  }
}

// The vector form needs a code for each component count, 57 to 59 for one to three. MOVE has two
// codes because its keyword must act before the coordinate name is read.
constexpr std::pair<int, Routine> table[] = {
    {53, &variables},
    {54, &global_variables},
    {55, &variable_array},
    {56, &complex_variable},
    {57, &vector_variable<1>},
    {58, &vector_variable<2>},
    {59, &vector_variable<3>},
    {60, &move_variable},
    {65, &move_keyword},
    {61, &declare_variable},
    {62, &threshold_qualifier},
    {63, &word_qualifier},
    {64, &value_qualifier},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEVariableActions::routines() { return table; }
