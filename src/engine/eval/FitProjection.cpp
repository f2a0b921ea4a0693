// The projection of an expression onto the mesh's basis functions: the fit matrix over the
// cells of a region (mass, and with a smoothing s the terms s^2 stiffness - s^2 boundary) and
// the solve for one expression's right side. The error measures and the initial values fit
// with it; the problem record keeps the system between the two steps.
#include <cmath>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "dense/DMatrix.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/FitSystem.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/Loading.h"
#include "sparse/SparseCG.h"
#include "vector/DVector.h"

void FitRelease::operator()(FitSystem* system) const { delete system; }

namespace {

constexpr double pi = 3.14159265358979323846;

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

// The coefficients that the value-condition table marks for variable v, by mesh coefficient.
template <class F>
void for_marked(const PDEData& p, int v, F&& each) {
  if (v == 0 || !p.bc_tables) return;
  const VariableSetList& marks = p.bc_tables->vbccofs;
  if (v > marks.nbits) return;
  for (int r = 1; r <= marks.count; ++r)
    if (marks.test(r, v)) each(marks.keys[r]);
}

// Whether variable v (0: none) is active in the region.
bool active_in(const PDEData& p, int v, int region) {
  if (v == 0) return true;
  const int state = p.activity(v, region);
  return state != 0 && state != 2;
}

void add_scaled(DMatrix& to, const DMatrix& from, double scale) {
  for (int i = 1; i <= to.I && i <= from.I; ++i)
    for (int j = 1; j <= to.J && j <= from.J; ++j) to(i, j) += scale * from(i, j);
}

}  // namespace

void Fit::assemble_fit_matrix(PDEData& p, int region, const Tree* smoothing, Evaluator& ev, int v, bool boundary) {
  TRACE_ROUTINE("Fit::assemble_fit_matrix");
  if (!p.mesh) Exec_Error("Fit::assemble_fit_matrix: no mesh");
  CompMesh& M = *p.mesh;
  build_forms(p, M.basis ? M.basis->id : 0);
  FitSystem& f = *p.fit_system;
  Loading::map_region_pattern(p, f.matrix, f.list, f.map, region);
  ev.set_mesh(M);
  f.smoothed = smoothing != nullptr;
  DMatrix jm, js;
  LVector rows;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!in_selection(M, c, region) || !active_in(p, v, M.cellreg[c])) continue;
    M.load_element(*ev.cell, c);
    ev.volume_weights();
    fit_rows(rows, f, *ev.cell);
    ev.vol_jacobian(jm, f.mass_form);
    if (smoothing) {
      ev.load_slices();
      double measure = 0;
      for (int q = 1; q <= ev.vq_count; ++q) measure += ev.quadloc[0][q].weight;
      const double s = measure > 0 ? ev.vol_integrate(smoothing, true) / measure / pi : 0;
      const double s2 = s * s;
      if (s2 != 0) {
        ev.vol_jacobian(js, f.smoothing_form);
        add_scaled(jm, js, s2);
        const int sides = ev.cell->ndim + 1;
        bool on_boundary = false;
        for (int k = 1; k <= sides && boundary; ++k) {
          const int side = ev.cell->esidix[k];
          if (side >= 1 && side <= M.sbdid.length && M.sbdid[side] > 0) on_boundary = true;
        }
        if (on_boundary) {
          ev.surface_weights();
          for (int k = 1; k <= sides; ++k) {
            const int side = ev.cell->esidix[k];
            if (side < 1 || side > M.sbdid.length || M.sbdid[side] <= 0) continue;
            ev.surf_jacobian(js, f.boundary_form, k);
            add_scaled(jm, js, -s2);
          }
        }
      }
    }
    f.matrix.Load_Mapped_Block(rows, jm);
  }
  // Held coefficients of v: unit rows.
  for_marked(p, v, [&](int coefficient) {
    const int r = coefficient >= 1 && coefficient <= f.map.length ? f.map[coefficient] : 0;
    if (r < 1) return;
    f.matrix.set_diagonal_row(r, 1.0);
  });
  for (int r = 1; r <= f.list.length; ++r)
    if (f.matrix.row(r).length == 0) f.matrix.set_element(r, r, 0, 1.0);
}

void Fit::fit(PDEData& p, DVector& out, int region, Evaluator& ev, const std::vector<const Tree*>& trees, int v,
              bool keep) {
  TRACE_ROUTINE("Fit::fit");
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
  // The held coefficients' rows are unit rows: with keep they keep v's current value, else 0.
  if (v > 0) {
    const DVector* current =
        keep && ev.solution && v <= ev.solution->nodal.length ? &ev.solution->nodal[v] : nullptr;
    for_marked(p, v, [&](int coefficient) {
      const int r = coefficient >= 1 && coefficient <= f.map.length ? f.map[coefficient] : 0;
      if (r >= 1) R[r] = current && coefficient <= current->length ? (*current)[coefficient] : 0;
    });
  }
  if (timing && debug) fprintf(debug, "Timing: Fit RHS ms=%d\n", static_cast<int>(GlobalData::clock_ms() - start));
  f.iteration_limit = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))) + 500;
  const double overshoot = p.settings.OVERSHOOT > 0 ? p.settings.OVERSHOOT : 1e-4;
  f.strategy.set_limits(f.iteration_limit, p.errlim * overshoot, 0);
  // A mass matrix is spectrally close to its diagonal: the diagonal preconditioner keeps the
  // iteration count independent of the mesh size at the cost of one division per row.
  f.strategy.Precon = krylov_codes::dinv;
  SparseCG solver;
  solver.set_strategy(f.strategy);
  solver.set_matrix(f.matrix, "fitmatrix");
  // The mass matrix alone is symmetric (conjugate gradients, "Orthomin"); the boundary term
  // of a smoothed fit is not, so that system is solved by BiCGStab.
  if (f.smoothed) {
    solver.set_symmetric(false);
    solver.set_method(krylov_codes::bicgstab);
  } else {
    solver.set_symmetric(true);
    solver.set_method(krylov_codes::orthomin);
  }
  X.fill(0.0);
  const int status = n > 0 ? solver.cg(X, R) : 0;
  f.iterations = solver.iterations();
  if (timing && debug)
    fprintf(debug, "Timing: Fit %d CG Iterations DOF=%d ms=%d\n", solver.iterations(), n,
            static_cast<int>(GlobalData::clock_ms() - start));
  if (status != cg_status::ok) note_unconverged(p, ev, status, solver.iterations(), solver.Rnorm());
  if (out.length != M.meshdof) {
    out.resize(M.meshdof, M.meshdof);
    out.fill(0.0);
  }
  for (int r = 1; r <= n; ++r) out[f.list[r]] = X[r];
}

void Fit::note_unconverged(PDEData& p, Evaluator& ev, int status, int iterations, double residual) {
  FitSystem& f = *p.fit_system;
  ++f.unconverged;
  const int item = f.current_item;
  ThreadRecord* record = find_thread_record(ev.thread);
  if (record && record->log_file)
    fprintf(record->log_file, unconverged_line, item, cg_status_name(status), iterations, residual);
  if (!f.unconverged_reported) {
    f.unconverged_reported = true;
    log_line(unconverged_line, item, cg_status_name(status), iterations, residual);
  }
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
