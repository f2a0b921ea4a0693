// The RESOLVE measure: each RESOLVE expression is fitted onto the mesh's basis region by
// region, and a cell whose fit departs from the expression (against the spread of the
// expression's cell means) gets a raised cell error, so that refinement follows the features
// of the expression as well as those of the solution.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"
#include "solve/Measure.h"
#include "solve/MeasureSupport.h"
#include "symbolic/Formulas.h"

namespace {

enum ResolveType : int { mean_difference = 0, mean_absolute = 1, root_mean_square = 2 };

// The cell integral of the departure of the fit from f, by the RESOLVETYPE: (fit - f), |fit -
// f| or (fit - f)^2, times the weight u (u^2 for the squares) when the item has one.
double departure(Evaluator& E, const DVector& fitted, const Tree* f, const Tree* u, int type) {
  double s = 0;
  for (int q = 1; q <= E.vq_count; ++q) {
    E.quad_index = q;
    E.point = &E.quadloc[0][q];
    const double d = E.point->value_global(fitted) - E.eval(f);
    double x = type == mean_absolute ? std::fabs(d) : type == root_mean_square ? d * d : d;
    if (u) {
      const double w = E.eval(u);
      x *= type == root_mean_square ? w * w : w;
    }
    s += E.point->weight * x;
  }
  return s;
}

// The item fits region k: it lists no regions, or lists k.
bool fits_region(const FitItem& F, int k) {
  bool listed = false;
  for (int i = 1; i <= F.region_set.length && !listed; ++i) listed = F.region_set.test(i);
  return !listed || F.region_set.test(k);
}

double cell_volume(const Evaluator& E) {
  double v = 0;
  for (int q = 1; q <= E.vq_count; ++q) v += E.quadloc[0][q].weight;
  return std::fabs(v);
}

}  // namespace

double Measure::resolve(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("Measure::resolve");
  const int items = static_cast<int>(p.resolve_items.size());
  p.resolve_maxima.assign(static_cast<size_t>(items), 0.0);
  if (items == 0 || !p.fits) return 0;
  CompMesh& mesh = measure_support::mesh_of(p);
  const int cells = mesh.ncells;
  p.progress.start("Test Resolve", cells * items);
  Fit::validate_fits(p, p.resolve_items, E, false);
  mesh.measure.resize(cells, 0);
  const int type = p.settings.RESOLVETYPE;
  DVector R(cells);
  double largest = 0;
  for (int i = 0; i < items; ++i) {
    FitItem* F = p.fits->item(p.resolve_items[static_cast<size_t>(i)]);
    if (!F) continue;
    DVector& fitted = F->values->field_result;
    fitted.resize(mesh.meshdof, mesh.meshdof);
    fitted.fill(0.0);
    F->basis_mark = mesh.basis ? mesh.basis->id : 0;
    // Cells outside the item's regions carry no error of this item.
    R.fill(0.0);
    double lo = 1e37, hi = -1e37;
    int reported = 0;
    for (int k = 1; k <= p.region_count; ++k) {
      if (!fits_region(*F, k) || (p.formulas && p.formulas->skip_region(k))) continue;
      const Tree* f = FitList::item_tree(p.fits, F->item_number, k, 0);
      if (!f) continue;
      Fit::fit_matrix(p, k, nullptr, 0, false);
      Fit::fit_field(p, fitted, k, {f}, 0, false);
      F->valid = 1;
      E.set_mesh(mesh);
      for (int l = 1; l <= cells; ++l) {
        if (l % 4096 == 0) p.tick();
        if (!mesh.cell_live(l) || mesh.cellreg[l] != k) continue;
        mesh.load_element(*E.cell, l);
        E.volume_weights();
        E.load_slices();
        const double V = cell_volume(E);
        if (V == 0) continue;
        const double m = E.vol_integrate(f, true) / V;
        lo = std::min(lo, m);
        hi = std::max(hi, m);
        R[l] = std::fabs(departure(E, fitted, f, F->second, type)) / V;
        if (type == root_mean_square) R[l] = std::sqrt(R[l]);
        if (++reported > 100) {
          p.progress.steps += reported;
          reported = 0;
        }
      }
    }
    p.progress.steps += reported;
    const double spread = hi > lo ? hi - lo : 1.0;
    double top = 0;
    for (int l = 1; l <= cells; ++l) {
      if (!mesh.cell_live(l)) continue;
      R[l] /= spread;
      mesh.measure[l] = std::max(mesh.measure[l], R[l]);
      top = std::max(top, R[l]);
    }
    p.resolve_maxima[static_cast<size_t>(i)] = top;
    largest = std::max(largest, top);
  }
  return largest;
}
