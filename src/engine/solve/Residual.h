// Residual assembly and its boundary-condition tables: the tabulation of the conditions by
// mesh entity (BCTabulation), the periodic coefficient pairs and the rigid coefficients of a
// moving mesh, the equation signs the upwinding takes, and the negative residual of the
// discrete equations loaded into the master matrix's right side.
#pragma once

#include <atomic>

#include "base/Mutex.h"
#include "base/ThreadRecord.h"
#include "vector/DVector2.h"

class Evaluator;
class RTException;
class PDEData;
class PeriodicList;
class Periodic;
class SolutionSet;
struct BCTabulation;

// What the residual workers share: the problem, the solution set and time, and the words the
// loop reports through (its workers run on the job's service threads).
struct ResidualContext {
  PDEData* problem = nullptr;
  SolutionSet* set = nullptr;
  double time = 0;
  bool ordered = false;  // the ranges add through the master matrix's ordered loads
  std::atomic<int> failed{0};        // a worker's evaluation failed and set the interrupt word
  std::atomic<int> stopped_early{0}; // a worker left its range before its end
  std::atomic<int> progress{0};      // cells counted for the gauge
  Mutex report_lock;                 // one worker's failure report at a time
};

// The kernel handed to the service team: the cell terms of cells first..last.
void residualthread(void* context, int first, int last, int worker, ThreadIndex index);

class Residual {
public:
  // The tables of the problem record, made empty on first use.
  static BCTabulation& tables(PDEData& problem);

  // Builds every list, map, coefficient set and mesh flag of the boundary conditions (with
  // value tags: also `cofvbc`); nothing while the record's tabulated flag is set. Leg flags
  // are cleared with the node and side flags, so a re-tabulation after changed conditions
  // leaves no stale marks.
  static void tabulate_bcs(PDEData& problem, bool with_value_tags);
  // Rebuilds the coefficient pair lists of the domain's periodic maps from `pbcsides` and
  // ties the current solution to them.
  static void tabulate_periodic_bcs(PDEData& problem);
  // Rebuilds `rigidcofs`: the higher-level coefficients whose mesh motion is held at zero.
  static void tabulate_rigid_coefs(PDEData& problem);
  // Sets +1 or -1 on every equation whose sign is still 0, from its Time Jacobian diagonal,
  // else its D tree, else the flow of its V tree through value boundaries; 0 stays 0.
  static void equation_signs(PDEData& problem, Evaluator& evaluator);

  // ---- Assembly of the right side: RHS := the negative residual at set (time t).
  // The cell terms on the service team, then on the calling thread the point, global,
  // constraint and boundary terms, rigid rows and contact continuity; optionally reduced and
  // scaled. An evaluation error becomes a parse error at the failing expression.
  static void build_residual(PDEData& problem, SolutionSet& set, bool reduce, bool scale, double time);
  static void partial_residual(ResidualContext& context, int first, int last, int worker, ThreadIndex index);
  static void node_residual(PDEData& problem, Evaluator& E);
  static void clear_rigid(PDEData& problem);
  static void noncontact_rhs(PDEData& problem);
  static void simplex_residual(PDEData& problem);
  // Boundary and point terms, in the order build_residual runs them.
  static void sideNBC_residual(PDEData& problem, Evaluator& E1, Evaluator& E2);
  static void sideVBC_residual(PDEData& problem, Evaluator& E1);
  static void legNBC_residual(PDEData& problem, Evaluator& E1);
  static void legVBC_residual(PDEData& problem, Evaluator& E1);
  static void pointBC_residual(PDEData& problem, Evaluator& E1, Evaluator& E2);
  static void periodicBC_residual(PDEData& problem);

  // For every map, coefficient pair (a, a') and field variable v that moves no coordinate,
  // with the map's factor f for v (+1 periodic, -1 antiperiodic, 0 not tied): t = (u[a'] f +
  // u[a]) / 2, then u[a] = t and u[a'] = t f. Inactive maps are skipped.
  static void periodic_consistency(const PDEData& problem, const PeriodicList& maps, DVector2& nodal);
  static void periodic_consistency(const PDEData& problem, const Periodic& map, DVector2& nodal);

  // Keeps the evaluator's failing tree and context in the record's error-tree pair and, when
  // there is a failing tree, logs the message (format takes the error's text) with both
  // trees; whether there was one.
  static bool report_failure(PDEData& problem, const Evaluator& evaluator, const char* format,
                             const RTException& error);

  static constexpr const char* interrupted_text = "Residual assembly stopped before its last cell";
  static constexpr const char* reduce_failed_text = "Boundary elimination of the residual failed";
  static constexpr const char* not_a_joint_text = "Point BC Node is not a Joint";
  static constexpr const char* too_many_bcs = "Boundary condition number %d is beyond the limit of 4095";
};
