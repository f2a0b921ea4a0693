// The two per-cell error estimators of the spatial measure: the linear method (jumps of the
// gradient or of the pure second derivatives between a cell and its face neighbours) and the
// curvature method (the size of the highest-order coefficients of the cell).
#include <cmath>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "solve/Measure.h"
#include "solve/MeasureSupport.h"

namespace {
// Octal derivative codes of the pure second derivatives.
constexpr int d2x = 011, d2y = 022, d2z = 033;

// The sampled derivative vector of variable v at the element's point: the gradient for a
// linear variable, else the pure second derivatives (with the z curvature in 3D, so that a
// solution curved only along z is not taken as resolved).
DPoint3 sample(BasisPoint& at, const DVector& slice, int order, int dimension) {
  if (order == 1) return at.gradient(slice);
  DPoint3 q;
  q.x = at.second_value(slice, d2x);
  if (dimension >= 2) q.y = at.second_value(slice, d2y);
  if (dimension >= 3) q.z = at.second_value(slice, d2z);
  return q;
}

double sum_of_squares(const DVector& slice, int count) {
  double s = 0;
  for (int i = 1; i <= count && i <= slice.length; ++i) s += slice[i] * slice[i];
  return s;
}

// Places the element's point at the loaded cell's centroid with the set's slices gathered.
void at_cell_centroid(Evaluator& E, SolutionSet& set, const PDEData& p) {
  E.point = &E.cell->point;
  E.cell->gather_set(set.nodal, p.vcofnum);
  E.point->at_centroid();
}
}  // namespace

void measure::linerr(int c, DVector& A, DVector& B, SolutionSet& set, Evaluator& E) {
  TRACE_ROUTINE("measure::linerr");
  PDEData& p = *E.pde();
  CompMesh& mesh = measure_support::mesh_of(p);
  const int nf = p.variable_count, d = p.dimension;
  A.resize(nf, 0);
  B.resize(nf, 0);
  A.fill(0.0);
  B.fill(0.0);
  std::vector<DPoint3> Q(nf + 1);
  std::vector<int> order(nf + 1);
  for (int v = 1; v <= nf; ++v) order[v] = measure_support::variable_order(p, v);

  mesh.load_element(*E.cell, c);
  at_cell_centroid(E, set, p);
  const DPoint3 P = E.point->point;
  const int ndof = E.cell->ncof;
  for (int v = 1; v <= nf; ++v) {
    Q[v] = sample(*E.point, E.cell->cslices[v], order[v], d);
    A[v] += sum_of_squares(E.cell->cslices[v], ndof);
  }
  int n = 0;
  for (int k = 1; k <= d + 1; ++k) {
    const int g = mesh.nabor(c, k);
    if (g <= 0 || !mesh.cell_live(g) || mesh.cellmat[g] != mesh.cellmat[c]) continue;
    ++n;
    mesh.load_element(*E.cell, g);
    at_cell_centroid(E, set, p);
    const DPoint3 delta = E.point->point - P;
    const double r = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    const DPoint3 u = r != 0 ? DPoint3{delta.x / r, delta.y / r, delta.z / r} : delta;
    for (int v = 1; v <= nf; ++v) {
      const DPoint3 q = sample(*E.point, E.cell->cslices[v], order[v], d);
      const double f = order[v] == 1 ? r : r * r;
      const double jump = ((q.x - Q[v].x) * u.x + (q.y - Q[v].y) * u.y + (q.z - Q[v].z) * u.z) * f;
      B[v] += jump * jump;
      A[v] += sum_of_squares(E.cell->cslices[v], E.cell->ncof);
    }
  }
  for (int v = 1; v <= nf; ++v) {
    A[v] = ndof > 0 ? std::sqrt(A[v] / ((n + 1) * ndof)) : 0;
    if (n > 0) B[v] = d * 0.025 * std::sqrt(B[v] / n);
  }
}

void measure::curverr(int, DVector& A, DVector& B, SolutionSet&, Evaluator& E, const BVector& vmethod) {
  TRACE_ROUTINE("measure::curverr");
  const PDEData& p = *E.pde();
  const CellElement& cell = *E.cell;
  const int nf = p.variable_count;
  const int nn = cell.sbasis ? cell.sbasis->Ndof : cell.ncof;
  for (int v = 1; v <= nf && v <= vmethod.length; ++v) {
    if (vmethod[v] != 2 || v > cell.cslices.length) continue;
    const DVector& slice = cell.cslices[v];
    const int order = measure_support::variable_order(p, v);
    double all = 0, top = 0;
    int m = 0;
    for (int j = 1; j <= nn && j <= slice.length; ++j) {
      const double x2 = slice[j] * slice[j];
      all += x2;
      const int level = cell.sbasis && cell.sbasis->entries ? (cell.sbasis->entries[j - 1] >> 8) & 3 : 1;
      if (level == order) {
        top += x2;
        ++m;
      }
    }
    // A variable above every order of the cell's basis has no highest-order functions: its
    // estimate is 0 and its magnitude is taken over all functions.
    B[v] = nn > 0 ? 0.125 * std::sqrt(top / nn) : 0;
    A[v] = m > 0 ? std::sqrt(all / m) : (nn > 0 ? std::sqrt(all / nn) : 0);
  }
}
