// The sheet tables of a regular-mesh layered domain: every surface's height tabulated on one
// grid shared by all surfaces, so that their breaks line up, and the region functions
// rewritten to read the tabulation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/DomainRecords.h"
#include "domain/DomainSpec.h"
#include "domain/SheetGridLines.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "numerics/DLinearTable.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableList.h"
#include "symbolic/Formulas.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "symbolic/Simplifier.h"

namespace {

void to_axis(DVector& axis, const std::vector<double>& lines) {
  axis.resize(static_cast<int>(lines.size()), -1);
  for (size_t i = 0; i < lines.size(); ++i) axis[static_cast<int>(i) + 1] = lines[i];
}

// The gap beside line i (1-based) of n lines: to the next one, at the last to the previous.
double gap(const DVector& axis, int i) {
  if (axis.length < 2) return 0;
  return i < axis.length ? axis[i + 1] - axis[i] : axis[i] - axis[i - 1];
}

}  // namespace

void DomainSpec::table_sheets(Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::table_sheets");
  const int S = sheetdomains.count;
  if (S < 1 || !problem || !problem->formulas) return;
  const Bounds& b = tolerances.bounds;
  const double xmin = b.xmin, xmax = b.xmax, ymin = b.ymin, ymax = b.ymax;
  const int ngrid = problem->settings.NGRID;
  const double dx = (xmax - xmin) / std::max(1, std::max(ngrid, problem->settings.NGRIDX));
  const double dy = (ymax - ymin) / std::max(1, std::max(ngrid, problem->settings.NGRIDY));

  // The grid lines: the bounds, then the lines of every surface's own linear table.
  std::vector<double> xc{xmin, xmax}, yc{ymin, ymax};
  Modifier m(problem);
  for (int s = 1; s <= S; ++s) {
    Domain& D = sheetdomains[s];
    const Table* t = nullptr;
    for (int r = 1; r <= D.sheetreg.length && !t; ++r)
      if (D.sheetreg[r]) t = m.find_table(D.sheetreg[r]);
    if (!t && D.sheetfun) t = m.find_table(D.sheetfun);
    if (!t) continue;
    if (t->spline != 0 || !t->linear) {
      Dialog::askok(nullptr, problem->problem_name, not_linear_table);
      continue;
    }
    const DLinearTable& L = *t->linear;
    for (int i = 1; i <= L.X.length; ++i) add_grid_line(xc, L.X[i], xmin, xmax);
    if (L.dimension >= 2)
      for (int i = 1; i <= L.Y.length; ++i) add_grid_line(yc, L.Y[i], ymin, ymax);
  }
  refine_grid_lines(xc, dx);
  refine_grid_lines(yc, dy);
  thin_grid_lines(xc, dx);
  thin_grid_lines(yc, dy);

  TableList& tables = problem->formulas->params.tables;
  // The new tabulations are made beside the old ones: a second build's region functions
  // read the old tables until they are rewritten.
  std::vector<std::unique_ptr<DLinearTable, Domain::TableRelease>> fresh(static_cast<size_t>(S) + 1);
  for (int s = 1; s <= S; ++s) {
    Domain& D = sheetdomains[s];
    D.regular = 1;
    fresh[static_cast<size_t>(s)].reset(new DLinearTable);
    DLinearTable& T = *fresh[static_cast<size_t>(s)];
    T.dimension = 2;
    to_axis(T.X, xc);
    to_axis(T.Y, yc);
    T.resize_data(T.X.length, T.Y.length, 0);
    // Outside every region the surface's own function holds, with the global definitions.
    Tree* own = nullptr;
    if (D.sheetfun) {
      m.compartment = 0;
      m.expand_functions = m.mark_used = 1;
      own = Simplifier::simplify(m, m.copy_params(Tree::copy_tree(D.sheetfun)));
      m.expand_functions = m.mark_used = 0;
      Classifier::classify_rhs(m, own);
    }
    for (int k = 1; k <= T.Y.length; ++k) {
      for (int l = 1; l <= T.X.length; ++l) {
        const double x = T.X[l], y = T.Y[k];
        const int r = D.find_region(DPoint3{x, y, 0}, 0.01 * gap(T.X, l), 0.01 * gap(T.Y, k));
        const Tree* f = r >= 1 && r <= D.sheetreg.length && D.sheetreg[r] ? D.sheetreg[r] : own;
        double z = 0;
        if (f) {
          evaluator.place_point({x, y, 0});
          z = -evaluator.eval(f);
        }
        T.F2[k][l] = z;
      }
    }
    Free_Tree(&own);
  }
  // No crossing on the grid: an upper height less than gridlock above the lower one (or
  // below it) takes the lower one.
  for (int s = 1; s < S; ++s) {
    const DLinearTable& lower = *fresh[static_cast<size_t>(s)];
    DLinearTable& upper = *fresh[static_cast<size_t>(s + 1)];
    for (int k = 1; k <= upper.Y.length; ++k)
      for (int l = 1; l <= upper.X.length; ++l)
        if (upper.F2[k][l] - lower.F2[k][l] < tolerances.gridlock) upper.F2[k][l] = lower.F2[k][l];
  }
  // The table entries and the rewritten region functions.
  char name[400];
  for (int s = 1; s <= S; ++s) {
    Domain& D = sheetdomains[s];
    snprintf(name, sizeof name, sheet_table_name, problem->problem_name ? problem->problem_name : "", s);
    // A later mesh build takes the same entry again, pointed at the new tabulation, so no
    // entry is left borrowing a table that is gone.
    Table* found = nullptr;
    for (int t = 1; t <= tables.count() && !found; ++t)
      if (strcmp(tables.entry(t)->file_name.c_str(), name) == 0) found = tables.entry(t);
    Table& entry = found ? *found : tables.add(name);
    entry.spline = 0;
    entry.dimensions = 2;
    entry.args[0] = 1;
    entry.args[1] = 2;
    entry.use_linear(fresh[static_cast<size_t>(s)].get());
    D.table = std::move(fresh[static_cast<size_t>(s)]);
    D.surface_table = D.table.get();
    if (D.tablesurface.length < D.sheetreg.length) D.tablesurface.resize(D.sheetreg.length, -1);
    for (int r = 1; r <= D.sheetreg.length; ++r) {
      Tree* lookup = Tree::make(static_cast<int>(treeop::tableval));
      lookup->index = entry.number;
      Tree* f = Tree::make(static_cast<int>(treeop::subop));
      f->left = Tree::CoordTag(3);
      f->right = lookup;
      Free_Tree(&D.sheetreg[r]);
      D.sheetreg[r] = f;
      D.tablesurface[r] = 1;
    }
  }
}
