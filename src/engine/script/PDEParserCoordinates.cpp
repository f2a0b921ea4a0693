// Services of the coordinate system and the time range: building the metric (the default
// system when COORDINATES is absent), the COORDINATES statement's checks, time dependence,
// the time-range check at the end and the evaluation of geometry numbers.
#include "script/PDEParserData.h"

#include <algorithm>
#include <memory>
#include <string>

#include "domain/Domain.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Metric.h"
#include "symbolic/Modifier.h"
#include "text/symtab.h"

namespace {

constexpr const char out_of_order_text[] = "SECTION OUT OF ORDER";
constexpr const char bad_specifier_text[] = "BAD COORDINATE SPECIFIER";
constexpr const char duplicate_coordinate_text[] = "Duplicate coordinate name";
constexpr const char no_time_range_text[] = "No Time Range Has been Specified";
constexpr const char duplicate_time_use_text[] = "Duplicate use of time variable ";

}  // namespace

// Creates the metric on first use. One made here is owned by this record, and the problem only
// points to it; one the problem already has is used as it is.
Metric& PDEParserData::metric() {
  if (!problem->metric) {
    owned_metric_ = std::make_unique<Metric>();
    owned_metric_->problem = problem;
    problem->metric = owned_metric_.get();
  }
  return *problem->metric;
}

// Runs its steps once, since a built metric returns at once; any routine that needs the dimension
// can therefore call it first. With no names given, a null list is passed.
void PDEParserData::build_coords() {
  PDEData& p = *problem;
  Metric& m = metric();
  if (m.built) return;
  m.build(builtins, coordinate_count, coordinate_count ? &coordinate_texts : nullptr);
  p.dimension = m.dimension;
  p.cylinder_axis = rotation_axis;
  if (p.stage_count == 0 && p.staged_definitions > 0) p.stage_count = p.fewest_stage_values;
  // A time name given before the build is registered now (the build cleared the mark).
  if (p.time_dependent) m.define_time(builtins);
  // The mark is cleared before the call, so the waiting adjustment is made only once.
  if (mesh_commands_pending) {
    mesh_commands_pending = 0;
    default_adjustment();
  }
}

// Handles the COORDINATES statement: selects the system, checks the names and then builds the
// metric. It must come before anything else builds or selects a system, or the section is reported
// as out of order.
void PDEParserData::dometric(const ParseValue& system, std::vector<BString> names) {
  PDEData& p = *problem;
  Metric& m = metric();
  if (m.built || m.kind) Parse_Error(system.location, out_of_order_text);
  coordinate_count = static_cast<int>(names.size());
  coordinate_texts.release();
  for (BString& n : names) {
    // Names are stored in upper case, after any earlier list is released.
    n.to_upper();
    coordinate_texts.push(n);
  }
  const BStringVector* user = coordinate_count ? &coordinate_texts : nullptr;
  int dimension = m.select(system.text.c_str(), user);
  if (dimension == 0) {
    // The kind is reset because the test at the top reads it as a sign that a system was already
    // chosen.
    m.kind = 0;
    Parse_Error(system.location, bad_specifier_text);
  }
  rotation_axis = m.kind == 7 ? 'x' : m.kind == 8 ? 'y' : 0;
  p.cylinder_axis = rotation_axis;
  // The revolved systems take the user's names too (the selection keeps the defaults there).
  if (m.kind == 7 || m.kind == 8)
    for (int k = 1; k <= coordinate_count && k <= 5; ++k) p.coordinate_names[k] = coordinate_texts[k];
  const BStringVector& n = p.coordinate_names;
  int checked = dimension == 3 ? 3 : dimension == 2 ? 2 : 1;
  // Each name is compared with the ones before it: dimension 3 checks 2-1, 3-1 and 3-2, dimension
  // 2 only 2-1, and dimension 1 nothing.
  for (int a = 2; a <= checked; ++a)
    for (int b = 1; b < a; ++b)
      if (n[a].compare_text(n[b].c_str()) == 0) Parse_Error(system.location, duplicate_coordinate_text);
  // The revolved systems also use names 4 and 5, which must differ from the first three.
  if (m.kind == 7 || m.kind == 8)
    for (int a = 4; a <= 5; ++a)
      for (int b = 1; b <= 3; ++b)
        if (n[a].compare_text(n[b].c_str()) == 0)
          Parse_Error(system.location, duplicate_coordinate_text);
  p.coordinates_location = system.location;
  section = title_section;
  build_coords();
}

// Makes the problem time dependent; later calls return at once. The time name must not be in the
// scopes already.
void PDEParserData::set_timedep(const TextLoc& where) {
  PDEData& p = *problem;
  if (p.time_dependent) return;
  p.time_dependent = 1;
  if (p.stage_count > 0 || p.staged_definitions > 0) p.stage_time = 1;
  if (scopes->find(p.time_name, p.time_name.hash())) {
    std::string text = duplicate_time_use_text + std::string(p.time_name.c_str());
    Parse_Error(where, text.c_str());
  }
  build_coords();
  // When the coordinates were built earlier, build_coords returns without doing anything, and this
  // call is what registers the time name.
  metric().define_time(builtins);
}

void PDEParserData::tcheck(const TextLoc& where) {
  if (problem->time_dependent && !time_range_given) Parse_Error(where, no_time_range_text);
}

// Evaluates a geometry number and notes in STAGEGRID whether it depends on the stage or on an
// optimised parameter. The mark is only ever set here, so one such number is enough for the whole
// problem.
double PDEParserData::stageize(Tree* tree, const TextLoc& where) {
  PDEData& p = *problem;
  if (modifier->find_op(tree, treeop::stageval) || modifier->find_op(tree, treeop::stageparam))
    p.STAGEGRID = 1;
  if (p.optimise)
    for (int number : p.optimised_parameters)
      if (modifier->find_opix(tree, treeop::param, number)) p.STAGEGRID = 1;
  return constize(tree, where, false);
}

double PDEParserData::stageize(ParseValue& item) {
  Tree* tree = item.tree;
  // The item is emptied before the evaluation, so if that throws, the cleanup in reduce does not
  // reach this tree through the value stack.
  item.tree = nullptr;
  return stageize(tree, item.location);
}

namespace {

constexpr const char two_surfaces_text[] = "3D Requires at least two surfaces\nin the EXTRUSION section";

}  // namespace

// Opens the BOUNDARIES section. The coordinates are built first because the surface count depends
// on the dimension.
void PDEParserData::boundstart(const ParseValue& item) {
  build_coords();
  PDEData& p = *problem;
  // The extrusion surfaces are read by the EXTRUSION section; without one there is a single
  // surface (the plane of a 1D or 2D problem).
  const int surfaces = p.domain && p.dimension == 3 ? p.domain->sheetnames.length() : 0;
  surface_count = std::max(1, surfaces);
  if (p.dimension == 3 && surfaces < 2) Parse_Error(item.location, two_surfaces_text);
  const size_t columns = static_cast<size_t>(p.variables.count());
  // Each table gets a row per surface and a zeroed column per variable: three surfaces and two
  // variables give three rows of two. The row is the surface or layer number less one.
  for (auto* table : {&curbcid, &curpvalid, &curdurfbcid, &gsurfbcid, &cursheetbcid})
    table->assign(surface_count, std::vector<int32_t>(columns, 0));
  mergbcid.assign(surface_count, 0);
  region = 0;
  modifier->compartment = 0;
  start_boundary_state();
  path_spacing = 0;
  section = boundaries_section;
  // If the section is opened again, the place of the first one is kept.
  if (!has_boundaries) boundaries_where = item.location;
  has_boundaries = 1;
}
