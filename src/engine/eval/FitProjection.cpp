// The projection of an expression onto the mesh's basis functions: the fit (mass) matrix over
// the cells of a region and the solve for one expression's right side. The error measure of
// RESOLVE items fits with it; the problem record keeps the system between the two steps.
#include <cmath>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/FitSystem.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"
#include "solve/Loading.h"
#include "sparse/SparseCG.h"
#include "vector/DVector.h"
#include "dense/DMatrix.h"

void FitRelease::operator()(FitSystem* system) const { delete system; }

namespace {

constexpr const char* smoothing_text = "The smoothed FIT";
constexpr const char* held_text = "The FIT with held value coefficients";

FitSystem& fit_system(PDEData& p) {
  if (!p.fit_system) p.fit_system.reset(new FitSystem());
  return *p.fit_system;
}

// The live cells of the region selector (0 all, r > 0 region r, r < 0 material -r).
bool in_selection(const CompMesh& M, int cell, int region) {
  if (!M.cell_live(cell)) return false;
  if (region == 0) return true;
  return region > 0 ? M.cellreg[cell] == region : cell <= M.cellmat.length && M.cellmat[cell] == -region;
}

// The fit rows of the loaded cell's coefficients.
void fit_rows(LVector& rows, const FitSystem& f, const CellElement& e) {
  rows.resize(e.ncof, 0);
  for (int i = 1; i <= e.ncof; ++i) {
    const int c = e.ecofix[i];
    rows[i] = c >= 1 && c <= f.map.length ? f.map[c] : 0;
  }
}

}  // namespace

void Fit::assemble_fit_matrix(PDEData& p, int region, const Tree* smoothing, Evaluator& ev, int v, bool boundary) {
  TRACE_ROUTINE("Fit::assemble_fit_matrix");
  if (smoothing || boundary) NotBuilt::stop(smoothing_text);
  if (v != 0) NotBuilt::stop(held_text);
  if (!p.mesh) Exec_Error("Fit::assemble_fit_matrix: no mesh");
  CompMesh& M = *p.mesh;
  FitSystem& f = fit_system(p);
  Loading::map_region_pattern(p, f.matrix, f.list, f.map, region);
  ev.set_mesh(M);
  DMatrix jm;
  LVector rows;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!in_selection(M, c, region)) continue;
    M.load_element(*ev.cell, c);
    ev.volume_weights();
    const int n = ev.cell->ncof;
    // The mass form: the integral of basis function i times basis function j.
    if (jm.I != n || jm.J != n) jm.Resize(n, n, 0);
    jm.Fill(0.0);
    for (int q = 1; q <= ev.vq_count; ++q) {
      BasisPoint& b = ev.quadloc[0][q];
      if (!b.values_valid) b.compute_values();
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) jm(i, j) += b.weight * b.b[i] * b.b[j];
    }
    fit_rows(rows, f, *ev.cell);
    f.matrix.Load_Mapped_Block(rows, jm);
  }
  for (int r = 1; r <= f.list.length; ++r)
    if (f.matrix.row(r).length == 0 || f.matrix.get_element(r, r) == 0) f.matrix.set_element(r, r, 0, 1.0);
}

void Fit::fit(PDEData& p, DVector& out, int region, Evaluator& ev, const std::vector<const Tree*>& trees, int v,
              bool keep) {
  TRACE_ROUTINE("Fit::fit");
  if (v != 0 || keep) NotBuilt::stop(held_text);
  if (!p.mesh || !p.fit_system) Exec_Error("Fit::fit: the fit matrix is not assembled");
  CompMesh& M = *p.mesh;
  FitSystem& f = *p.fit_system;
  const uint32_t start = GlobalData::clock_ms();
  const bool timing = p.timing || global_data().timing;
  ThreadRecord* record = find_thread_record(ev.thread);
  FILE* debug = record ? record->debug_file : nullptr;
  const int regions = p.region_count;
  if (trees.empty() || (trees.size() != 1 && static_cast<int>(trees.size()) != regions))
    Parse_Error(trees.empty() ? nullptr : trees.front(), incomplete_list_text);
  const int n = f.list.length;
  DVector R(n), X(n);
  R.fill(0.0);
  ev.set_mesh(M);
  DVector cell_rhs;
  LVector rows;
  for (int c = 1, visited = 0; c <= M.ncells; ++c) {
    if (!in_selection(M, c, region)) continue;
    M.load_element(*ev.cell, c);
    ev.volume_weights();
    ev.load_slices();
    const int reg = ev.cell->region;
    const Tree* t = trees.size() == 1 ? trees.front() : trees[static_cast<size_t>(reg >= 1 ? reg - 1 : 0)];
    const int k = ev.cell->ncof;
    cell_rhs.resize(k, 0);
    cell_rhs.fill(0.0);
    for (int q = 1; q <= ev.vq_count; ++q) {
      ev.quad_index = q;
      ev.point = &ev.quadloc[0][q];
      const double value = ev.eval(t) * ev.point->weight;
      if (!ev.point->values_valid) ev.point->compute_values();
      for (int i = 1; i <= k; ++i) cell_rhs[i] += value * ev.point->b[i];
    }
    fit_rows(rows, f, *ev.cell);
    for (int i = 1; i <= k; ++i)
      if (rows[i] > 0) R[rows[i]] += cell_rhs[i];
    if (++visited % 65536 == 0) p.tick();
  }
  if (timing && debug) fprintf(debug, "Timing: Fit RHS ms=%d\n", static_cast<int>(GlobalData::clock_ms() - start));
  f.iteration_limit = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))) + 500;
  const double overshoot = p.settings.OVERSHOOT > 0 ? p.settings.OVERSHOOT : 1e-4;
  f.strategy.set_limits(f.iteration_limit, p.errlim * overshoot, 0);
  SparseCG solver;
  solver.set_strategy(f.strategy);
  solver.set_matrix(f.matrix, "fitmatrix");
  solver.set_symmetric(true);
  X.fill(0.0);
  if (n > 0) solver.cg(X, R);
  if (timing && debug)
    fprintf(debug, "Timing: Fit %d CG Iterations DOF=%d ms=%d\n", solver.iterations(), n,
            static_cast<int>(GlobalData::clock_ms() - start));
  if (out.length != M.meshdof) {
    out.resize(M.meshdof, M.meshdof);
    out.fill(0.0);
  }
  for (int r = 1; r <= n; ++r) out[f.list[r]] = X[r];
}

void Fit::fit_matrix(PDEData& p, int region, const Tree* smoothing, int v, bool boundary) {
  if (!p.mesh) Exec_Error("Fit::fit_matrix: no mesh");
  BorrowedEvaluator E(-1, *p.mesh, p.current_solution, 0);
  assemble_fit_matrix(p, region, smoothing, *E, v, boundary);
}

void Fit::fit_field(PDEData& p, DVector& out, int region, const std::vector<const Tree*>& trees, int v, bool keep) {
  if (!p.mesh) Exec_Error("Fit::fit_field: no mesh");
  BorrowedEvaluator E(-1, *p.mesh, p.current_solution, 0);
  fit(p, out, region, *E, trees, v, keep);
}
