// The Jacobian of a linear equation group in a time step kept as its two parts: the time
// step's matrix is K + w M, where w is the step's new-level weight (w_new), K the part the
// time derivative does not enter and M the part it enters through w. Two assemblies at
// different weights on the same mesh give both; later steps of the group fill the master
// with K + w M (before its reduction and scaling) instead of assembling it again.
//
// The value-condition rows are scaled by the equation scales, which the cell loop makes
// afresh at every assembly and which are no linear function of w. So that two assemblies
// differ by w alone, the second takes the scales of the first (hold_scales); the scales then
// stay through every replay, and the residual scales its value rows by the same numbers.
//
// The preconditioner follows the same parts: the solver's factor made for K + w0 M serves
// the replays at weights w near w0, where the preconditioned system's spectrum moves by at
// most the ratio w / w0 (K and M symmetric positive semi-definite, K + w0 M definite), and
// a replay whose weight has drifted further asks for a new factor.
#pragma once

#include <cstdint>
#include <vector>

class DVector;
class MasterMatrix;
class PDEData;
class SparseCG;

class StepMatrices {
public:
  // Forgets the kept parts (a new run, a changed mesh or mapping).
  void clear();
  // Whether K and M of group g are known for the problem's current mesh and mapping.
  bool ready(const PDEData& p, int g) const;
  // Records the assembled total matrix of group g at weight w (before its reduction). The
  // parts are derived when the record before it was of the same group, mesh and pattern at
  // a weight differing by at least 1 %.
  void capture(const PDEData& p, int g, double w, const MasterMatrix& m);
  // Gives `scales` (the equation scales the cell loop of the assembly to be recorded just
  // made, indexed by variable) the scales of the last record when it was of group g on this
  // mesh; else keeps them as the scales of the records to come.
  void hold_scales(const PDEData& p, int g, DVector& scales);
  // Writes K + w M into the master's total matrix, pattern and values, and marks the master
  // bi_coupled when a boundary row of the kept pattern holds an interior column (as the loads
  // of an assembly would have marked it).
  void replay(MasterMatrix& m, double w) const;
  // Steps that took the kept parts, and those whose check asked for a new assembly.
  int64_t replays = 0, refusals = 0;

  // Largest relative drift |w / w0 - 1| of a replay's weight from the weight w0 of the
  // solver's factor at which that factor is taken again. On the P2 heat problem of 9,253
  // unknowns the ICCG iterations per step stayed at 15.8 (TORDER 2) and rose from 16.4 to
  // 16.5 (TORDER 3) at 0.5, against 16.1 and 17.0 at 0.75 and twice as many at 1 (a weight
  // that may halve or double), while a fresh factor cost about 2 ms of a 9 ms solve.
  static constexpr double factor_drift = 0.5;
  // Whether the solve of a replay at weight w may take the solver's last build: it was made
  // for these parts (the solver has built nothing since) at a weight within factor_drift of
  // w. Counts a drift past the bound.
  bool factor_serves(const SparseCG& solver, double w);
  // Records the solve just made at weight w of this group's matrix: when the solver built
  // its preconditioner afresh, the new factor's weight is w; when it took the factor made at
  // another weight, one more reuse.
  void note_solve(const SparseCG& solver, double w);
  // Solves that took a factor made at another weight, and replays whose weight had drifted
  // too far from the factor's.
  int64_t factor_reuses = 0, factor_drifts = 0;

private:
  struct Key {
    const void* mesh = nullptr;
    int group = 0, cells = 0, nodes = 0, dof = 0, rows = 0;
    bool operator==(const Key&) const = default;
  };
  struct Rows {
    std::vector<int64_t> start;  // row r's pairs are [start[r-1], start[r])
    std::vector<int32_t> columns;
    std::vector<double> values;
  };
  static Key key_of(const PDEData& p, int g);
  static void take(Rows& out, const MasterMatrix& m);
  static bool same_pattern(const Rows& a, const Rows& b);

  Key key_;
  bool have_last_ = false, ready_ = false;
  // The solver's factor: made at weight factor_w_ for the parts of key factor_key_, the
  // solver's build count just after it (factor_builds_); valid while factor_known_.
  bool factor_known_ = false;
  Key factor_key_;
  double factor_w_ = 0;
  int factor_builds_ = 0;
  double last_w_ = 0;
  Rows last_, K_, M_;
  std::vector<double> scales_;  // the equation scales the records are made with, entry 0 unused
};
