// Variable ranges and spatial error measures. The ranges (per variable the mean magnitude,
// extremes and error scale of the current solution) are recomputed before every assembly and
// error measure; they normalise the spatial errors and feed the scaling of the master matrix.
// The measures estimate per live cell how far the solution is from being resolved and reduce
// the estimates to the one number the drivers compare with the error limit.
#pragma once

#include <vector>

#include "base/ServiceThreadVector.h"
#include "vector/BVector.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

class CompMesh;
class Evaluator;
class PDEData;
class SolutionSet;

// The four range vectors of the problem record.
struct VariableRanges {
  DVector field_scales, global_scales;  // error scales of the field and global variables
  DVector field_means, global_means;    // their mean magnitudes
};

class Measure {
public:
  // Field ranges from the set's field vectors over the problem mesh's node coefficients, then
  // global ranges from its global values.
  static void get_range(PDEData& problem, const SolutionSet& set);
  // The same with the node coefficient table given: node_layers[k][j] is the coefficient of
  // node j in coefficient layer k, for nodes 1..nodes (0: every node the table holds).
  static void get_range(PDEData& problem, const SolutionSet& set, const LVector2& node_layers, int nodes = 0);
  static void get_urange(PDEData& problem, const DVector2& field, const LVector2& node_layers, int nodes = 0);
  static void get_grange(PDEData& problem, const DVector& globals);

  // Per-cell errors of the problem mesh for the solution set (combined with the earlier ones
  // by root-sum-square when accumulate is set), after collecting the equation groups of
  // `groups` (null: the active set stays); returns the 2^ENORM power mean of the cell
  // errors over the live cells. `value` is carried for the callers and not used.
  static double measure_ss(PDEData& problem, SolutionSet& set, bool accumulate, const NVector* groups,
                           double value = 0);
  // Kernel of the threaded part ("build_measure"): forwards to measure::partial_measure.
  static void measurethread(void* task, int first, int last, int worker, ThreadIndex index);
  // Merges the FRONT errors into the cell errors; returns their RMS (0 when no cell is crossed).
  static double map_fronts(PDEData& problem, Evaluator& evaluator);
  // Fits every RESOLVE expression region by region and raises each live cell's error to the
  // departure of the fit there (by RESOLVETYPE, over the spread of the expression's cell
  // means); returns the largest of the items' maxima (0 without items).
  static double resolve(PDEData& problem, Evaluator& evaluator);
  // The largest cell error of the live cells, 0 when there is none.
  static double max_measure(const CompMesh& mesh);
  // Called by the item validation for the cell-error item: nothing to compute.
  static void fit_error();
};

// The work of one threaded measure: what every worker reads and the slots each writes.
struct MeasureTask {
  PDEData* problem = nullptr;
  DVector2* errors = nullptr;   // [v][c]: error of variable v in cell c
  SolutionSet* set = nullptr;
  DVector* measures = nullptr;  // [c]: |measure| of cell c
  double partial[ServiceThreadVector::max_reduction_workers + 1] = {};  // per worker
  double value = 0;             // carried from the caller, not used
  const BVector* vmethod = nullptr;  // per field variable: 0 none, 1 linear, 2 curvature
};

namespace measure {
// Threaded part of measure_ss: cell measures and per-variable cell errors of every cell;
// returns the mean cell measure.
double build_measure(PDEData& problem, SolutionSet& set, DVector& measures, DVector2& errors,
                     const NVector* groups, double value);
// Cells first..last of the task on one worker.
void partial_measure(MeasureTask& task, int first, int last, int worker);
// Linear method on cell c: magnitudes A and estimates B of every field variable from the
// jumps of the gradient (order 1) or of the pure second derivatives (higher orders) between
// the cell and its ordinary neighbours of the same material. Leaves a neighbour loaded.
void linerr(int c, DVector& A, DVector& B, SolutionSet& set, Evaluator& evaluator);
// Curvature method on the loaded cell c for the variables of method 2: B from the size of
// the highest-order coefficients, A from all of them.
void curverr(int c, DVector& A, DVector& B, SolutionSet& set, Evaluator& evaluator, const BVector& vmethod);
}  // namespace measure
