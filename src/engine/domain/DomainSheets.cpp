// The surface of a 2D domain that lies on a curved sheet: per region the surface function with
// the region's own parameter definitions, its gradient and the gradient's derivatives, which
// the boundary layout and the 2D front use to put nodes on the surface and to measure along it.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "numerics/DLinearTable.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "symbolic/Classifier.h"
#include "symbolic/Differentiator.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"
#include "symbolic/Simplifier.h"

namespace {

// Whether the tree is the literal real zero.
bool is_zero(const Tree* t) {
  return t && (t->op == treeop::realzero || (t->op == treeop::realval && t->val == 0));
}

}  // namespace

Domain::~Domain() { Free_Tree(&sheetfun); }

void Domain::TableRelease::operator()(DLinearTable* t) const { delete t; }

int Domain::sheet_region(Modifier& m, const Tree* surface, int r, bool reclassify) {
  // The region's own parameter definitions apply while the copy is expanded.
  const int compartment = m.compartment;
  const uint8_t functions = m.expand_functions, used = m.mark_used;
  m.compartment = r;
  m.expand_functions = m.mark_used = 1;
  Tree* f = m.copy_params(Tree::copy_tree(surface));
  m.compartment = compartment;
  m.expand_functions = functions;
  m.mark_used = used;
  f = Simplifier::simplify(m, f);
  Classifier::classify_rhs(m, f);
  int result = 0;
  if (tablesurface.length < r) {
    const int old = tablesurface.length;
    tablesurface.resize(r, -1);
    for (int k = old + 1; k <= r; ++k) tablesurface[k] = 0;
  }
  tablesurface[r] = 0;
  // A surface read from a table: its edges and mesh follow the table's grid.
  if (Table* table = m.find_table(f)) {
    tablesurface[r] = 1;
    if (table->linear) surface_table = table->linear.get();
    result |= 2;
  }
  Tree* g = Differentiator::gradient3(m, f);
  Classifier::classify_value(m, g, Tree::Vector);
  Tree* c = Differentiator::gradient3_vector(m, g);
  if (c && c->op == treeop::vector && (!is_zero(c->left) || !is_zero(c->right) || !is_zero(c->extra)))
    result |= 1;
  // Shared subexpressions of the three trees are evaluated once when SELECT CSE is on.
  if (problem && problem->settings.CSE) {
    for (Tree* t : {f, g, c}) {
      if (!t) continue;
      Tree::replace_common(t, t);
      Tree::link_common(t, problem->common_table);
    }
  }
  if (reclassify) {
    Classifier::classify_rhs(m, f);
    Classifier::classify_value(m, g, Tree::Vector);
    if (c) Classifier::classify_value(m, c, Tree::Vector);
  }
  sheetreg.set(r, f);
  gradsheet.set(r, g);
  curvsheet.set(r, c);
  return result;
}

void Domain::check_surface_parameters(const Tree* surface, const TextLoc& where) const {
  if (!surface || !problem || !problem->formulas) return;
  Parameter& params = problem->formulas->params;
  NVector set;
  params.mark_dependencies(surface, set);
  for (int k = 1; k <= set.length; ++k) {
    const int p = set[k];
    if (params.surface_params.find(p) == 0) params.surface_params.push(p);
    const ParamDef* entry = params.entry(p);
    if (entry && (entry->layered || entry->by_layer.length > 0 || entry->by_layer_region.length > 0))
      Parse_Error(where, layer_dependent_surface);
  }
}

bool Domain::reads_table() const {
  for (int r = 1; r <= tablesurface.length; ++r)
    if (tablesurface[r]) return true;
  return false;
}

void Domain::sheet_fun_2d(Modifier& m) {
  TRACE_ROUTINE("Domain::sheet_fun_2d");
  surfacedomain = 1;
  if (sheetnames.length() >= 1) sheetname = sheetnames[1];
  if (layernames.length() >= 1) layername = layernames[1];
  if (sheetlocs.length() >= 1) sheetloc = sheetlocs[1];
  const Tree* surface = sheetfuns.length >= 1 ? sheetfuns[1] : nullptr;
  Free_Tree(&sheetfun);
  sheetfun = Tree::copy_tree(surface);
  const int n = regions ? regions->count : 0;
  sheetreg.resize(n);
  gradsheet.resize(n);
  curvsheet.resize(n);
  tablesurface.resize(n, -1);
  tablesurface.name = "tablesurface";
  for (int r = 1; r <= n; ++r) tablesurface[r] = 0;
  if (!surface) return;
  check_surface_parameters(surface, sheetloc);
  int with_table = 0;
  for (int r = 1; r <= n; ++r) {
    const int found = sheet_region(m, surface, r, false);
    if (found & 1) curved = 1;
    if (found & 2) ++with_table;
  }
  if (n > 0 && with_table == n && problem) regular = problem->settings.REGULAR_MESH;
  // The heights the boundary layout and the slope factor read: minus the region's function
  // at (x, y, 0).
  sheet = [this](int region, double x, double y) {
    Evaluator* ev = problem ? problem->evaluator : nullptr;
    if (!ev || region < 1 || region > sheetreg.length || !sheetreg[region]) return 0.0;
    ev->place_point({x, y, 0});
    return ev->eval(sheetreg[region]);
  };
}
