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
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"
#include "text/symtab.h"

namespace {

using PDEParserActions::Routine;

constexpr const char section_duplicated_text[] = "This SECTION may not be duplicated";
constexpr const char must_follow_variables_text[] = "Section Must follow VARIABLES";
constexpr const char already_defined_text[] = "Name has already been defined";
constexpr const char second_equal_text[] = "Second Equal Sign\nDid you omit an equation tag?";
constexpr const char identify_variable_text[] =
    "Each equation must identify its primary variable\n with the prefix 'variable_name :'";
constexpr const char too_many_equations_text[] = "Too Many Equations";
constexpr const char not_allowed_here_text[] = "This construct is not allowed here";
constexpr const char variable_required_text[] = "The name of a VARIABLE is required";
constexpr const char no_equation_format[] = "Variable %s is not associated with any Equation.";
constexpr const char no_boundaries_text[] = "No BOUNDARIES Specified";

// ---- TITLE, VARIABLES.

void title(PDEParserData& d, int base, int) {
  if (d.problem) d.problem->title.assign(d.values[base + 1].text);
  d.region = 0;
  d.modifier->compartment = 0;
  d.section = PDEParserData::title_section;
}

void variables(PDEParserData& d, int base, int) {
  if (d.problem->variables.count() > 0) Parse_Error(d.values[base].location, section_duplicated_text);
  d.section = PDEParserData::variables_section;
}

void global_variables(PDEParserData& d, int base, int) {
  if (d.section != PDEParserData::variables_section)
    Parse_Error(d.values[base].location, must_follow_variables_text);
  d.section = PDEParserData::globals_section;
}

void declare_variable(PDEParserData& d, int base, int) {
  ParseValue& a = d.values[base];
  if (a.record->kind != Nullid) Parse_Error(a.location, already_defined_text);
  d.declare(a.record);
  d.newvar(a.record);
}

// ---- EQUATIONS.

void equations_header(PDEParserData& d, int, int) {
  PDEData& p = *d.problem;
  d.section = PDEParserData::equations_section;
  p.groups.push_back(PDEData::EquationGroup{1, {}});
  d.equation_group = static_cast<int>(p.groups.size());
  d.group_kind = 1;
  p.equation_groups.push_back(d.equation_group);
  d.special_call_seen = 0;
  d.group_variables.assign(p.variables.count(), 0);
}

void second_equal(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base + 1].location, second_equal_text);
}

void equation_tag(PDEParserData& d, int base, int) {
  int s = d.section;
  if (s != PDEParserData::equations_section && s != PDEParserData::then_section &&
      s != PDEParserData::finally_section && s != PDEParserData::initial_equations_section)
    Parse_Error(d.values[base].location, not_allowed_here_text);
}

void untagged_equation(PDEParserData& d, int base, int) {
  ParseValue& left = d.values[base];
  if (d.problem->variables.count() != 1) Parse_Error(left.location, identify_variable_text);
  if (!d.group_variables.empty() && d.group_variables[0] && !d.iteration_block)
    Parse_Error(left.location, too_many_equations_text);
  d.nexteq(1, left, d.values[base + 1], left.location);
  d.special_call_seen = 0;
}

void tagged_equation(PDEParserData& d, int base, int) {
  ParseValue& tag = d.values[base];
  IDRecord* r = tag.record;
  if (!r || (r->kind != VariableId && r->kind != GlobalId))
    Parse_Error(tag.location, variable_required_text);
  d.nexteq(r->index, d.values[base + 1], d.values[base + 2], tag.location);
  d.special_call_seen = 0;
}

// The end of an equations section: every variable has an equation.
void equations_end(PDEParserData& d, int base, int) {
  if (d.section == PDEParserData::initial_equations_section) return;
  const PDEData& p = *d.problem;
  std::vector<uint8_t> has(p.variables.count() + 1, 0);
  for (int e = 1; e <= p.equations.count(); ++e)
    if (p.equations[e].kind == 1) has[p.equations[e].variable] = 1;
  for (int v = 1; v <= p.variables.count(); ++v)
    if (!has[v]) {
      const char* name = p.variables[v].name.c_str();
      std::vector<char> text(sizeof no_equation_format + strlen(name));
      snprintf(text.data(), text.size(), no_equation_format, name);
      Parse_Error(d.values[base].location, text.data());
    }
}

// ---- BOUNDARIES and END.

void boundaries_start(PDEParserData& d, int, int) {
  d.region = 0;
  d.modifier->compartment = 0;
  d.section = PDEParserData::boundaries_section;
  d.has_boundaries = 1;
}

void end_key(PDEParserData& d, int base, int count) {
  ParseValue& a = d.values[base];
  a.integer = count > 0 ? d.values[base + 1].integer : 0;
}

// The end of the script: the script must have said where its domain is.
void endup(PDEParserData& d, int base, int) {
  if (!d.has_boundaries) Parse_Error(d.values[base + 1].location, no_boundaries_text);
}

constexpr std::pair<int, Routine> table[] = {
    {1, &endup},
    {2, &endup},
    {5, &end_key},
    {6, &end_key},
    {16, &equations_end},
    {19, &title},
    {53, &variables},
    {54, &global_variables},
    {61, &declare_variable},
    {152, &second_equal},
    {155, &untagged_equation},
    {156, &tagged_equation},
    {157, &equation_tag},
    {159, &equations_header},
    {192, &boundaries_start},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEMainActions::routines() { return table; }
