// Boundary conditions: the BC kinds with their variable, NOBC, FREEZE, USE BC, BC groups of
// the BOUNDARY CONDITIONS section, point BCs, MESH_SPACING and MESH_DENSITY, and MERGE
// inside a path.
#include "script/PDEBCActions.h"

#include "domain/BCTable.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEParserData.h"

namespace {

using PDEParserActions::Routine;

// Turns the parser's boundary condition reductions into calls on the parse data. Each routine is
// reached by its action code and finds its operands in d.values at fixed offsets from base. A kind
// action leaves kind and variable record in the head item, and bc_value later joins them with the
// expression. From there bc_statement either stores the statement in the open group or applies it,
// and USE BC replays a stored group through the same function. Point conditions and mesh spacing
// bypass the groups.
constexpr const char only_point_text[] =
    "1D scripts support only POINT boundary conditions.\nDid you omit the POINT qualifier?";
constexpr const char illegal_symbol_text[] = "Illegal Symbol";
constexpr const char not_mover_text[] = "Variable is not a Mesh Mover";
constexpr const char not_supported_text[] = "This function is not currently supported.";
constexpr const char undefined_group_text[] = "Undefined BC Group Name";
constexpr const char array_name_text[] = "Variable Array name required";

// A null record or an index outside 1..count gives false, so a caller that has passed this test
// may index p.variables with the record.
bool moves_mesh(const PDEData& p, const IDRecord* r) {
  return r && r->index >= 1 && r->index <= p.variables.count() &&
         p.variables[r->index].moved_coordinate != 0;
}

// Either records the statement in the open BC group or applies it.
void bc_statement(PDEParserData& d, int kind, const IDRecord* v, Tree* tree, const TextLoc& where) {
  if (d.in_bc_group) {
    // bc_group counts from 1, the lists from 0. The three lists grow in step: entry i of each
    // belongs to the same statement. The location is not stored, so a replay reports the place of
    // its USE BC.
    const size_t g = static_cast<size_t>(d.bc_group) - 1;
    d.bc_group_kinds[g].push_back(kind);
    d.bc_group_vars[g].push_back(v);
    d.bc_group_trees[g].push_back(tree);
    return;
  }
  d.applybc(kind, v, tree, where);
}

// <bc.kind> = e.
void bc_value(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  bc_statement(d, head.integer, head.record, d.values[base + 2].take_tree(), head.location);
}

// KIND ( v ): the kind in integer and the variable's record kept.
template <int Kind>
void bc_kind(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  const ParseValue& name = d.values[base + 2];
  PDEData& p = *d.problem;
  if (p.dimension == 1) Parse_Error(head.location, only_point_text);
  d.forcevar(name);
  // This must precede the next statement, which indexes p.variables by the record.
  if (Kind == bc_velocity && !moves_mesh(p, name.record))
    Parse_Error(name.location, not_mover_text);
  if (Kind == bc_velocity) p.variables[name.record->index].mover_referenced = 1;
  // These problem-wide flags are set as soon as the kind is read, even when the statement only
  // goes into a group.
  if (Kind == 3) p.has_contact = 1;
  if (Kind == 5) p.has_explicit_bcs = 1;
  head.integer = Kind;
  head.record = name.record;
}

// DT ( v ) as a BC kind: the velocity of a variable that moves the mesh.
void bc_derivative(PDEParserData& d, int base, int) {
  ParseValue& head = d.values[base];
  const ParseValue& name = d.values[base + 2];
  PDEData& p = *d.problem;
  if (p.dimension == 1) Parse_Error(head.location, only_point_text);
  // With a time name of "T" this builds "DT"; the literal DT is accepted as well, whatever the
  // time variable is called.
  BString wanted("D");
  wanted.append(p.time_name);
  const bool is_dt = head.record && (head.record->name.compare_nocase(wanted) == 0 ||
                                     head.record->name.compare_nocase_text("DT") == 0);
  d.forcevar(name);
  if (!is_dt || !moves_mesh(p, name.record)) Parse_Error(head.location, illegal_symbol_text);
  p.variables[name.record->index].mover_referenced = 1;
  head.integer = bc_velocity;
  head.record = name.record;
}

void nobc(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 2];
  if (d.problem->dimension == 1) Parse_Error(d.values[base].location, only_point_text);
  const int v = d.forcevar(name);
  if (d.in_bc_group) {
    // In a group, kind 0 with a null tree stands for NOBC.
    bc_statement(d, 0, name.record, nullptr, name.location);
    return;
  }
  d.setbc(v, 0, d.values[base].location);
}

void freeze(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 2];
  PDEData& p = *d.problem;
  if (p.dimension == 1) Parse_Error(d.values[base].location, only_point_text);
  d.forcevar(name);
  if (!moves_mesh(p, name.record)) Parse_Error(name.location, not_mover_text);
  // The statement has no expression of its own, so a constant zero is supplied as its value.
  bc_statement(d, bc_freeze, name.record, Tree::make(0.0), d.values[base].location);
}

void use_bc(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 2];
  // Zero means not found; a match at k = 2 gives g = 3, which is turned back into list index 2
  // below.
  int g = 0;
  for (size_t k = 0; k < d.bc_group_names.size() && g == 0; ++k)
    if (d.bc_group_names[k].compare_nocase(name.text) == 0) g = static_cast<int>(k) + 1;
  if (g == 0) Parse_Error(name.location, undefined_group_text);
  const size_t k = static_cast<size_t>(g) - 1;
  // Each statement gets a copy of its tree, so the group keeps its own and can be used again.
  for (size_t i = 0; i < d.bc_group_kinds[k].size(); ++i)
    bc_statement(d, d.bc_group_kinds[k][i], d.bc_group_vars[k][i],
                 Tree::copy_tree(d.bc_group_trees[k][i]), name.location);
}

void bc_form(PDEParserData& d, int base, int) {
  Parse_Error(d.values[base].location, not_supported_text);
}

// BOUNDARY CONDITIONS 'name' : opens a group, or the known group of that name again.
void group_header(PDEParserData& d, int base, int) {
  const BString& name = d.values[base].text;
  // Reopening a known group adds to its statements rather than replacing them.
  d.in_bc_group = 1;
  for (size_t k = 0; k < d.bc_group_names.size(); ++k)
    if (d.bc_group_names[k].compare(name) == 0) {
      d.bc_group = static_cast<int>(k) + 1;
      return;
    }
  d.bc_group_names.push_back(name);
  // Every name needs its entry in all three lists, since bc_statement indexes them by the same
  // group number.
  d.bc_group_kinds.emplace_back();
  d.bc_group_vars.emplace_back();
  d.bc_group_trees.emplace_back();
  d.bc_group = static_cast<int>(d.bc_group_names.size());
}

// POINT KIND ( v ) = e.
template <int Kind>
void point_bc(PDEParserData& d, int base, int) {
  // The leading POINT shifts the operands by one: name at 3, expression at 6. There is no 1D
  // refusal here, as points are the form 1D scripts may use.
  const ParseValue& name = d.values[base + 3];
  d.forcevar(name);
  if (Kind == 3) d.problem->has_contact = 1;
  d.pointbc(Kind, name.record, d.values[base + 6].take_tree(), d.values[base].location);
}

// NAME [ i ] of a variable array.
void indexed_name(PDEParserData& d, int base, int) {
  ParseValue& name = d.values[base];
  if (!d.indexed_var(name, d.values[base + 2])) Parse_Error(name.location, array_name_text);
}

template <bool Density>
void mesher(PDEParserData& d, int base, int) {
  Tree* tree = d.values[base + 2].take_tree();
  // A density is passed on as a spacing: a density of 4 becomes a spacing of 1/4.
  if (Density) tree = Tree::new_unop(tree, treeop::recipop);
  d.mesh_spacing(tree, d.values[base].location);
}

void path_merge(PDEParserData& d, int, int) { d.merge_layers.push_back(d.layer); }

// The template argument is the kind handed on. Codes do not run parallel to kinds: 229 is kind 4,
// but 230 is the derivative form and 231 is kind 5.
constexpr std::pair<int, Routine> table[] = {
    {142, &group_header},     {221, &bc_value},           {222, &nobc},
    {223, &freeze},           {224, &use_bc},             {225, &bc_form},
    {226, &bc_kind<1>},       {227, &bc_kind<2>},         {228, &bc_kind<3>},
    {229, &bc_kind<4>},       {230, &bc_derivative},      {231, &bc_kind<5>},
    {232, &point_bc<6>},      {233, &point_bc<7>},        {234, &point_bc<8>},
    {235, &point_bc<3>},      {237, &indexed_name},       {238, &mesher<false>},
    {239, &mesher<true>},     {240, &path_merge},
};

}  // namespace

std::span<const std::pair<int, Routine>> PDEBCActions::routines() { return table; }
