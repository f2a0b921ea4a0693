// The FRONT measure: cells crossed by a front expression (its value changes sign inside the
// cell) whose value jump is large against the wanted resolution get a raised cell error.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/Measure.h"
#include "solve/MeasureSupport.h"

namespace {
constexpr const char* bad_resolution_text = "FRONT resolution must be positive (%g in cell %d)";

}  // namespace

double Measure::map_fronts(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("Measure::map_fronts");
  if (p.front_items.empty()) return 0;
  CompMesh& mesh = measure_support::mesh_of(p);
  mesh.measure.resize(mesh.ncells, 0);
  double sum = 0;
  int count = 0;
  for (int item : p.front_items) {
    const FitItem* front = p.fits ? p.fits->item(item) : nullptr;
    if (!front) continue;
    for (int k = 1; k <= mesh.ncells; ++k) {
      if (!mesh.cell_live(k)) continue;
      mesh.load_element(*E.cell, k);
      E.load_slices();
      E.point = &E.cell->point;
      E.point->at_centroid();
      const double a = E.eval(front->second);
      // The resolution divides the jump: a zero or negative one has no meaning.
      if (!(a > 0)) {
        char text[160];
        snprintf(text, sizeof text, bad_resolution_text, a, k);
        Exec_Error(text);
      }
      const Tree* f = FitList::item_tree(p.fits, item, E.cell->region, 0);
      const BasisDescriptor* basis = E.cell->sbasis;
      double hi = -1e300, lo = 1e300;
      for (int i = 1; basis && basis->points && i <= basis->Ndof; ++i) {
        const double* c = basis->points + 5 * i;
        const DPoint3 at = E.cell->map_point(c);
        E.point->set_reference_at(c, at);
        const double x = E.eval(f);
        hi = std::max(hi, x);
        lo = std::min(lo, x);
      }
      if (hi > 0 && lo < 0) {
        const double x = (hi - lo) * p.xerrlim / a;
        const double e = mesh.measure[k];
        mesh.measure[k] = std::sqrt(e * e + x * x);
        sum += x * x;
        ++count;
      }
    }
  }
  return count > 0 ? std::sqrt(sum / count) : 0;
}
