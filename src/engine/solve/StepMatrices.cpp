// The kept stiffness and mass parts of a linear group's time-step Jacobian (StepMatrices.h).
#include "solve/StepMatrices.h"

#include <cmath>

#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/MasterMatrix.h"
#include "sparse/SparseCG.h"
#include "vector/DVector.h"

namespace {
// The parts come from a quotient over the weight change, so a tiny change would magnify rounding
// errors in M and K.
constexpr double least_weight_change = 0.01;  // relative, between the two recorded weights
}

void SolveRelease::operator()(StepMatrices* kept) const { delete kept; }

// Leaves the counters running and key_ as it is: with both flags down, no test trusts the old key.
void StepMatrices::clear() {
  have_last_ = ready_ = false;
  factor_known_ = false;
  last_ = Rows{};
  K_ = Rows{};
  M_ = Rows{};
  scales_.clear();
}

// Compares the mesh by address and counts alone, so a change that keeps them all goes unnoticed
// here and needs clear().
StepMatrices::Key StepMatrices::key_of(const PDEData& p, int g) {
  Key k;
  k.mesh = p.mesh;
  k.group = g;
  if (p.mesh) {
    k.cells = p.mesh->ncells;
    k.nodes = p.mesh->nnodes;
    k.dof = p.mesh->meshdof;
  }
  k.rows = p.master ? p.master->Tmx.nrows() : 0;
  return k;
}

bool StepMatrices::ready(const PDEData& p, int g) const { return ready_ && key_ == key_of(p, g); }

// Flattens the 1-based rows: rows of 2 and 3 pairs give start = {0, 2, 5}.
void StepMatrices::take(Rows& out, const MasterMatrix& m) {
  const SparseMatrix& T = m.Tmx;
  const int n = T.nrows();
  out.start.assign(static_cast<size_t>(n) + 1, 0);
  out.columns.clear();
  out.values.clear();
  for (int r = 1; r <= n; ++r) {
    const LDVector& row = T.row(r);
    for (int k = 1; k <= row.length; ++k) {
      out.columns.push_back(row.keys[k]);
      out.values.push_back(row.values[k]);
    }
    out.start[static_cast<size_t>(r)] = static_cast<int64_t>(out.columns.size());
  }
}

bool StepMatrices::same_pattern(const Rows& a, const Rows& b) { return a.start == b.start && a.columns == b.columns; }

void StepMatrices::capture(const PDEData& p, int g, double w, const MasterMatrix& m) {
  const Key key = key_of(p, g);
  Rows now;
  take(now, m);
  if (have_last_ && key == key_ && same_pattern(now, last_) &&
      std::fabs(w - last_w_) >= least_weight_change * std::max(std::fabs(w), std::fabs(last_w_))) {
    // J(w) = K + w M from two weights: M = (J1 - J0) / (w1 - w0), K = J1 - w1 M.
    M_.start = K_.start = now.start;
    M_.columns = K_.columns = now.columns;
    M_.values.resize(now.values.size());
    K_.values.resize(now.values.size());
    // Entries 7 at w = 2 and 11 at w = 4 give M = (11 - 7) / 2 = 2 and K = 11 - 4 * 2 = 3.
    for (size_t k = 0; k < now.values.size(); ++k) {
      M_.values[k] = (now.values[k] - last_.values[k]) / (w - last_w_);
      K_.values[k] = now.values[k] - w * M_.values[k];
    }
    ready_ = true;
  } else {
    // Parts derived earlier are given up too; this record becomes the first of a new pair.
    ready_ = false;
  }
  // Replaced only after the comparison above, which needs the previous record's key, rows and
  // weight.
  key_ = key;
  last_ = std::move(now);
  last_w_ = w;
  have_last_ = true;
}

// Must run before capture() of the same assembly, while key_ still describes the record before it.
void StepMatrices::hold_scales(const PDEData& p, int g, DVector& scales) {
  const size_t n = static_cast<size_t>(scales.length) + 1;
  if (have_last_ && key_ == key_of(p, g) && scales_.size() == n) {
    for (int v = 1; v <= scales.length; ++v) scales[v] = scales_[static_cast<size_t>(v)];
    return;
  }
  scales_.assign(n, 0.0);
  for (int v = 1; v <= scales.length; ++v) scales_[static_cast<size_t>(v)] = scales[v];
}

// Does not test ready_ itself: the caller must have seen ready() hold for this group.
void StepMatrices::replay(MasterMatrix& m, double w) const {
  SparseMatrix& T = m.Tmx;
  const int n = T.nrows();
  bool coupled = false;
  for (int r = 1; r <= n && static_cast<size_t>(r) < K_.start.size(); ++r) {
    const int64_t first = K_.start[static_cast<size_t>(r) - 1], last = K_.start[static_cast<size_t>(r)];
    LDVector& row = T.edit_row(r);
    const int count = static_cast<int>(last - first);
    row.resize(count, std::max(count, row.limit()));
    const bool boundary = r > m.nI && r <= m.nM;
    for (int k = 1; k <= count; ++k) {
      const size_t at = static_cast<size_t>(first + k - 1);
      row.keys[k] = K_.columns[at];
      row.values[k] = K_.values[at] + w * M_.values[at];
      if (boundary && row.keys[k] >= 1 && row.keys[k] <= m.nI) coupled = true;
    }
  }
  // Only ever raises the mark; a replay without such a column leaves it as it was.
  if (coupled) m.bi_coupled = 1;
}

bool StepMatrices::factor_serves(const SparseCG& solver, double w) {
  if (!ready_ || !factor_known_ || !(factor_key_ == key_) || solver.builds() != factor_builds_) return false;
  // The negated tests also turn away a weight that is not a number. A factor made at 100 serves
  // weights from 50 to 150.
  if (!(factor_w_ != 0) || !(std::fabs(w / factor_w_ - 1) <= factor_drift)) {
    ++factor_drifts;
    return false;
  }
  return true;
}

// A reuse keeps factor_w_, so drift cannot creep: with a factor from 100, a solve at 140 reuses
// it, but 160 is still measured against 100 and refused.
void StepMatrices::note_solve(const SparseCG& solver, double w) {
  if (solver.kept_near_build()) {
    ++factor_reuses;
    return;
  }
  // A build that matched its matrix bit for bit is the factor of that matrix too.
  factor_known_ = true;
  factor_key_ = key_;
  factor_w_ = w;
  factor_builds_ = solver.builds();
}
