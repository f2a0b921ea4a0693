// Main-road semantic actions of the sections: TITLE, VARIABLES, DEFINITIONS, EQUATIONS with
// tags, the start of BOUNDARIES and the end of the script.
// Each routine reads the production's items from base on and leaves its result in item base.
#include "script/PDEMainActions.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"
#include "script/PDERepeatActions.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"
#include "text/symtab.h"

namespace {

using PDEParserActions::Routine;

constexpr const char second_equal_text[] = "Second Equal Sign\nDid you omit an equation tag?";
constexpr const char identify_variable_text[] =
    "Each equation must identify its primary variable\n with the prefix 'variable_name :'";
constexpr const char too_many_equations_text[] = "Too Many Equations";
constexpr const char not_allowed_here_text[] = "This construct is not allowed here";
constexpr const char variable_required_text[] = "The name of a VARIABLE is required";
constexpr const char no_equation_format[] = "Variable %s is not associated with any Equation.";
constexpr const char no_boundaries_text[] = "No BOUNDARIES Specified";
constexpr const char empty_list_text[] = "Empty Equation List";
constexpr const char then_eigenvalue_text[] = "'THEN' equations are illegal\nin eigenvalue problems";
constexpr const char array_required_text[] = "Variable Array name required";
constexpr const char integrals_only_text[] = "Only Integrals may be constrained";
// Constraint names: the prefix and the constraint counter, "%s%d".
constexpr const char constraint_prefix[] = "Cx";

// ---- TITLE.

void title(PDEParserData& d, int base, int) {
  if (d.problem) d.problem->title.assign(d.values[base + 1].text);
  // The region and compartment go back to 0 even when there is no problem record to receive the
  // title.
  d.region = 0;
  d.modifier->compartment = 0;
  d.section = PDEParserData::title_section;
}

// ---- EQUATIONS.

// A new equation group of a kind, made current; listed among the equation groups (or the
// initial-equation groups) and, inside an iteration block, among the iteration groups. A
// tenth group is refused at `where`, the statement that opens it.
void new_group(PDEParserData& d, int kind, const TextLoc& where) {
  PDEData& p = *d.problem;
  d.equation_group = p.groups.add(kind, &where);
  d.group_kind = kind;
  if (kind == 8) p.initial_groups.push_back(d.equation_group);
  else p.equation_groups.push_back(d.equation_group);
  // Only THEN (2) and FINALLY (4) groups join here; the group that was current when the block
  // opened is listed by start_iteration.
  if (d.iteration_block && (kind == 2 || kind == 4)) p.iteration_groups.push_back(d.equation_group);
  // One flag per variable, all cleared for the new group. The flags count from 0 while variables
  // count from 1, so variable 1 has flag 0.
  d.group_variables.assign(p.variables.count(), 0);
}

// Kind 8 opens an initial-equation group, and 1 an ordinary one. Lagrangian 0 or 1 is stored on
// the problem; -1 leaves the problem's setting as it was.
template <int Kind, int Lagrangian>
void equations_header(PDEParserData& d, int base, int) {
  d.build_coords();
  d.section = Kind == 8 ? PDEParserData::initial_equations_section
                        : PDEParserData::equations_section;
  new_group(d, Kind, d.values[base].location);  // the header's first word
  if (Kind != 8) d.special_call_seen = 0;
  if (Lagrangian >= 0) d.problem->lagrangian = Lagrangian;
}

// THEN (kind 2) and FINALLY (kind 4) start a group after a group with equations.
template <int Kind>
void next_group(PDEParserData& d, int base, int) {
  const ParseValue& word = d.values[base + 1];
  PDEData& p = *d.problem;
  // Group number 0 means that no group is open, and the test for it comes first so that groups[0]
  // is never read. Both refusals precede new_group, so a rejected THEN or FINALLY adds no group.
  if (d.equation_group == 0 || p.groups[d.equation_group].DoEqs.length == 0)
    Parse_Error(word.location, empty_list_text);
  if (Kind == 2 && p.eigenvalue_problem) Parse_Error(word.location, then_eigenvalue_text);
  new_group(d, Kind, word.location);
  d.section = Kind == 2 ? PDEParserData::then_section : PDEParserData::finally_section;
  d.special_call_seen = 0;
}

// The current group becomes the block's first member; THEN and FINALLY groups opened before
// end_iteration are added by new_group.
void start_iteration(PDEParserData& d, int, int) {
  d.iteration_block = 1;
  d.problem->iteration_groups.push_back(d.equation_group);
}

void end_iteration(PDEParserData& d, int, int) { d.iteration_block = 0; }

void second_equal(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base + 1].location, second_equal_text);
}

// A tag is accepted only in the four equation sections; the same syntax met in another section is
// an error at the tag.
void equation_tag(PDEParserData& d, int base, int) {
  int s = d.section;
  if (s != PDEParserData::equations_section && s != PDEParserData::then_section &&
      s != PDEParserData::finally_section && s != PDEParserData::initial_equations_section)
    Parse_Error(d.values[base].location, not_allowed_here_text);
}

// Without a tag the equation can only belong to variable 1, so the script must have exactly one
// variable.
void untagged_equation(PDEParserData& d, int base, int) {
  ParseValue& left = d.values[base];
  if (d.problem->variables.count() != 1) Parse_Error(left.location, identify_variable_text);
  // A set flag means the group already has its equation for variable 1. Inside an iteration block
  // the test is skipped, so a further equation is accepted there.
  if (!d.group_variables.empty() && d.group_variables[0] && !d.iteration_block)
    Parse_Error(left.location, too_many_equations_text);
  d.nexteq(1, left, d.values[base + 1], left.location);
  d.special_call_seen = 0;
}

void tagged_equation(PDEParserData& d, int base, int) {
  ParseValue& tag = d.values[base];
  ParseValue& left = d.values[base + 1];
  ParseValue& right = d.values[base + 2];
  IDRecord* r = tag.record;
  int kind = r ? r->kind : Nullid;
  switch (kind) {
    case VariableId:
    case GlobalId: d.nexteq(r->index, left, right, tag.location); break;
    case ComplexVariableId: {
      int n = r->index;
      int m = d.problem->variables[n].imaginary_part;
      // Both calls read the same left and right items. The last argument is true while another
      // part still has to use them and false on the final call.
      d.nexteq(n, left, right, tag.location, treeop::realpart, true);
      d.nexteq(m, left, right, tag.location, treeop::imagpart, false);
      break;
    }
    case VectorVariableId: {
      const auto& components = d.vector_components(r);
      int last = 0;
      // Finds the last component present, since the final nexteq call must be the one that passes
      // false. With components {4, 0, 5}, last is 2: k = 0 passes true, k = 1 is skipped and k = 2
      // passes false.
      for (int k = 0; k < 3; ++k)
        if (components[k] > 0) last = k;
      for (int k = 0; k < 3; ++k)
        if (components[k] > 0)
          d.nexteq(components[k], left, right, tag.location,
                   static_cast<int>(d.component_ops[k + 1]), k != last);
      break;
    }
    default: Parse_Error(tag.location, variable_required_text);
  }
  d.special_call_seen = 0;
}

// name[i] : the element of a variable array.
void indexed_tag(PDEParserData& d, int base, int count) {
  // The name is resolved before the section is checked, so a name that is not a variable array is
  // reported first, wherever it stands.
  ParseValue& tag = d.values[base];
  if (!d.indexed_var(tag, d.values[base + 2]))
    Parse_Error(tag.location, array_required_text);
  equation_tag(d, base, count);
}

// ---- CONSTRAINTS.

void constraints(PDEParserData& d, int, int) { d.section = PDEParserData::constraints_section; }

// integral = value: Subtract(integral, value) as an equation of kind 3, named Cx1, Cx2, ...
void constraint(PDEParserData& d, ParseValue& left, ParseValue& value) {
  // The test comes before any node is built, so a refused constraint leaves both trees with their
  // items.
  if (!PDEParserData::is_integral_sum(left.tree))
    Parse_Error(left.location, integrals_only_text);
  Tree* node = Tree::make(static_cast<int>(treeop::subop), value.location);
  node->left = left.tree;
  node->right = value.tree;
  // The new node now owns both trees; the items let go of them so that each tree has one owner.
  left.tree = value.tree = nullptr;
  PDEData& p = *d.problem;
  int equation = p.equations.add(ConstraintEquation);
  p.equations.set_tree(equation, node);
  p.constraints.push_back(equation);
  // The counter goes up before the name is made, so the first constraint is Cx1.
  ++p.constraint_count;
  // The prefix, the longest int (11 characters) and the terminator need 14 bytes, so the name
  // cannot be cut short.
  char name[32];
  snprintf(name, sizeof name, "%s%d", constraint_prefix, p.constraint_count);
  BString text;
  text.assign_text(name);
  p.unknown_names.push_back(text);
}

void first_constraint(PDEParserData& d, int base, int) {
  constraint(d, d.values[base + 1], d.values[base + 2]);
}

// This production has one more item in front than first_constraint's, so the integral and its
// value sit one place later.
void next_constraint(PDEParserData& d, int base, int) {
  constraint(d, d.values[base + 2], d.values[base + 3]);
}

// The end of an equations section: every variable has an equation.
void equations_end(PDEParserData& d, int base, int) {
  // Initial equations may leave variables out, so the check does not apply to them.
  if (d.section == PDEParserData::initial_equations_section) return;
  const PDEData& p = *d.problem;
  // Variables count from 1 and entry 0 stays unused. With three variables and equations for 1 and
  // 3, has is {0, 1, 0, 1} and the error names variable 2. Constraints do not count as a
  // variable's equation.
  std::vector<uint8_t> has(p.variables.count() + 1, 0);
  for (int e = 1; e <= p.equations.count; ++e)
    if (p.equations[e]->kind != ConstraintEquation) has[p.equations[e]->variable] = 1;
  for (int v = 1; v <= p.variables.count(); ++v)
    if (!has[v]) {
      const char* name = p.variables[v].name.c_str();
      // The format's size includes its terminator and the two characters of %s, so a name of any
      // length fits.
      std::vector<char> text(sizeof no_equation_format + strlen(name));
      snprintf(text.data(), text.size(), no_equation_format, name);
      Parse_Error(d.values[base].location, text.data());
    }
}

// ---- BOUNDARIES and END.

void boundaries_start(PDEParserData& d, int base, int) { d.boundstart(d.values[base]); }

void end_key(PDEParserData& d, int base, int count) {
  ParseValue& a = d.values[base];
  // An empty production has no item at base + 1, so count is tested before that item is read, and
  // the result is then 0.
  a.integer = count > 0 ? d.values[base + 1].integer : 0;
}

// The end of the script: the script must have said where its domain is, and closed its
// loops.
void endup(PDEParserData& d, int base, int) {
  d.tcheck(d.values[base + 1].location);
  // has_boundaries is also 0 after an OBJ import that failed with a warning, so such a script
  // stops here.
  if (!d.has_boundaries) Parse_Error(d.values[base + 1].location, no_boundaries_text);
  PDERepeatActions::check_closed(d);
}

// Each pair ties a grammar action code to its routine, so the codes must agree with the generated
// grammar tables. Codes that differ only in a constant share one template.
constexpr std::pair<int, Routine> table[] = {
    {1, &endup},
    {2, &endup},
    {5, &end_key},
    {6, &end_key},
    {16, &equations_end},
    {19, &title},
    {150, &next_group<2>},
    {151, &next_group<4>},
    {152, &second_equal},
    {153, &start_iteration},
    {154, &end_iteration},
    {155, &untagged_equation},
    {156, &tagged_equation},
    {157, &equation_tag},
    {158, &indexed_tag},
    {159, &equations_header<1, -1>},
    {160, &equations_header<1, 1>},
    {161, &equations_header<1, 0>},
    {162, &equations_header<8, -1>},
    {163, &constraints},
    {164, &first_constraint},
    {165, &next_constraint},
    {192, &boundaries_start},
};

}  // namespace

// The span refers to the static table, so it stays valid for the whole run.
std::span<const std::pair<int, Routine>> PDEMainActions::routines() { return table; }
