// The right side's matrix of a linear eigenvalue problem, found by probing: the columns are
// coloured so that no two columns of one colour share a row of the matrix's pattern, and the
// unreduced right side assembled from the indicator vector of each colour gives every column of that
// colour at once. The projections of every pass then cost products instead of assemblies.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "eval/VariableSetList.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/EigenSubspace.h"
#include "solve/IterationSupport.h"
#include "solve/MasterMatrix.h"
#include "solve/StageTiming.h"

namespace {

constexpr const char* probe_text = "Eigenvalue right-side matrix: %d colours for %d rows\n";

// The pattern the unreduced right side can couple (1-based CSR): the rows of every mapped
// unknown of a cell's coefficients couple with each other (the matrix's own pattern may lack
// couplings whose stiffness vanishes), and the matrix's rows beyond the mesh keep its pattern.
bool coupling_pattern(PDEData& p, const MasterMatrix& m, std::vector<long>& ptr, std::vector<int>& cols) {
  const int n = m.Tmx.nrows();
  std::vector<std::vector<int>> rows(static_cast<size_t>(n) + 1);
  CompMesh& mesh = *p.mesh;
  CellElement e;
  std::vector<int> cell_rows;
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!(mesh.cellflags[c] & CellFlag::LIVE)) continue;
    mesh.load_element(e, c);
    cell_rows.clear();
    for (int v = 1; v <= m.VCRowmap.length; ++v) {
      const LVector& map = m.VCRowmap[v];
      for (int i = 1; i <= e.ecofix.length; ++i) {
        const int k = e.ecofix[i];
        const int r = k >= 1 && k <= map.length ? map[k] : 0;
        if (r >= 1 && r <= n) cell_rows.push_back(r);
      }
    }
    for (int r : cell_rows)
      for (int s : cell_rows) rows[static_cast<size_t>(r)].push_back(s);
  }
  for (int r = m.nM + 1; r <= n; ++r) {
    const LDVector& row = m.Tmx.row(r);
    for (int k = 1; k <= row.length; ++k) {
      rows[static_cast<size_t>(r)].push_back(row.keys[k]);
      if (row.keys[k] >= 1 && row.keys[k] <= n) rows[static_cast<size_t>(row.keys[k])].push_back(r);
    }
  }
  ptr.assign(static_cast<size_t>(n) + 1, 0);
  cols.clear();
  for (int r = 1; r <= n; ++r) {
    std::vector<int>& list = rows[static_cast<size_t>(r)];
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    cols.insert(cols.end(), list.begin(), list.end());
    ptr[static_cast<size_t>(r)] = static_cast<long>(cols.size());
    std::vector<int>().swap(list);
  }
  return true;
}

// A greedy colouring of the columns 1..n of a symmetric pattern: colour[c] (0-based) such that
// no two columns of one row share a colour; returns the number of colours.
int colour_columns(const std::vector<long>& ptr, const std::vector<int>& cols, std::vector<int>& colour) {
  const int n = static_cast<int>(ptr.size()) - 1;
  colour.assign(static_cast<size_t>(n) + 1, -1);
  std::vector<int> seen;
  int colours = 0;
  for (int c = 1; c <= n; ++c) {
    // The rows holding column c are the columns of row c.
    for (long e = ptr[static_cast<size_t>(c) - 1]; e < ptr[static_cast<size_t>(c)]; ++e) {
      const int r = cols[static_cast<size_t>(e)];
      for (long f = ptr[static_cast<size_t>(r) - 1]; f < ptr[static_cast<size_t>(r)]; ++f) {
        const int k = colour[static_cast<size_t>(cols[static_cast<size_t>(f)])];
        if (k < 0) continue;
        if (static_cast<size_t>(k) >= seen.size()) seen.resize(static_cast<size_t>(k) + 1, 0);
        seen[static_cast<size_t>(k)] = c;
      }
    }
    int k = 0;
    while (static_cast<size_t>(k) < seen.size() && seen[static_cast<size_t>(k)] == c) ++k;
    colour[static_cast<size_t>(c)] = k;
    colours = std::max(colours, k + 1);
  }
  return colours;
}

}  // namespace

void EigenSubspace::probe(PDEData& p, int budget) {
  TRACE_ROUTINE("Eigensol::probe");
  probed = false;
  probe_colours = 0;
  Bp.clear();
  Bc.clear();
  Bx.clear();
  if (!direct.ready() || !linear || !p.eigu || p.eigu->count < 1) return;
  const StageTiming timing(p, "Stage Eigenvalue Probe");
  MasterMatrix& m = *p.master;
  const int n = m.Tmx.nrows();
  coupling_pattern(p, m, Bp, Bc);
  std::vector<int> colour;
  const int colours = colour_columns(Bp, Bc, colour);
  if (colours > budget) {
    Bp.clear();
    Bc.clear();
    return;
  }
  Bx.assign(Bc.size(), 0.0);
  SolutionSet& set = (*p.eigu)[1];
  DVector saved, v(n);
  m.gather(saved, set.nodal, set.global_values, set.constraint_values);
  CGSolve::Assembly& a = CGSolve::assembly();
  p.current_mode = 1;
  for (int k = 0; k < colours; ++k) {
    for (int c = 1; c <= n; ++c) v[c] = colour[static_cast<size_t>(c)] == k ? 1.0 : 0.0;
    if (set.constraint_values.length < m.nK) set.constraint_values.resize(m.nK, 0);
    m.scatter(set.nodal, set.global_values, set.constraint_values, v);
    a.build_residual(p, set, false, false);
    for (int r = 1; r <= n; ++r)
      for (long e = Bp[static_cast<size_t>(r) - 1]; e < Bp[static_cast<size_t>(r)]; ++e)
        if (colour[static_cast<size_t>(Bc[static_cast<size_t>(e)])] == k) Bx[static_cast<size_t>(e)] = m.RHS[r];
    if (p.stop_code.load() > 104) break;
  }
  m.scatter(set.nodal, set.global_values, set.constraint_values, saved);
  probed = p.stop_code.load() <= 104;
  probe_colours = colours;
  iteration::debug_line(false, probe_text, colours, n);
}

bool EigenSubspace::probed_rhs(MasterMatrix& m, const DVector& x) const {
  const int n = static_cast<int>(Bp.size()) - 1;
  if (m.RHS.length != n || x.length < n) return false;
  for (int r = 1; r <= n; ++r) {
    double sum = 0;
    for (long e = Bp[static_cast<size_t>(r) - 1]; e < Bp[static_cast<size_t>(r)]; ++e)
      sum += Bx[static_cast<size_t>(e)] * x[Bc[static_cast<size_t>(e)]];
    m.RHS[r] = sum;
  }
  if (!m.reduce_rhs()) return false;
  m.scale_rhs();
  return true;
}

void EigenSubspace::probed_block(const MasterMatrix& m) {
  const int n = static_cast<int>(Bp.size()) - 1;
  const size_t Q = static_cast<size_t>(q);
  std::vector<double> unscaled(static_cast<size_t>(std::max(n, 0)) * Q);
  for (size_t i = 0; i < Q; ++i) {
    const DVector& x = X[i];
    for (int r = 1; r <= n && r <= x.length; ++r)
      unscaled[static_cast<size_t>(r - 1) * Q + i] = x[r] * (r <= m.rs.length ? m.rs[r] : 1.0);
  }
  block_rhs.assign(unscaled.size(), 0.0);
  for (int r = 1; r <= n; ++r) {
    double* __restrict out = block_rhs.data() + static_cast<size_t>(r - 1) * Q;
    for (long e = Bp[static_cast<size_t>(r) - 1]; e < Bp[static_cast<size_t>(r)]; ++e) {
      const double v = Bx[static_cast<size_t>(e)];
      const double* __restrict u = unscaled.data() + static_cast<size_t>(Bc[static_cast<size_t>(e)] - 1) * Q;
      for (size_t i = 0; i < Q; ++i) out[i] += v * u[i];
    }
  }
}

bool EigenSubspace::probed_column(MasterMatrix& m, int i) const {
  const int n = static_cast<int>(Bp.size()) - 1;
  const size_t Q = static_cast<size_t>(q);
  if (m.RHS.length != n || block_rhs.size() != static_cast<size_t>(n) * Q || i < 1 || i > q) return false;
  for (int r = 1; r <= n; ++r) m.RHS[r] = block_rhs[static_cast<size_t>(r - 1) * Q + static_cast<size_t>(i) - 1];
  if (!m.reduce_rhs()) return false;
  m.scale_rhs();
  return true;
}
