// Assembly of the Jacobian matrix of the coupled discrete system into the job's master
// matrix: the driver, the threaded loop over the cells with its element blocks and equation
// scales, and the terms added on the job thread afterwards (globals among themselves,
// boundary conditions, periodic, rigid and contact links). The residual is built by its twin
// over the same tables (solve/Residual.h).
#pragma once

#include <functional>
#include <vector>

#include "base/ThreadRecord.h"
#include "problem/Evaluator.h"

#include <cstdio>

class DMatrix;
class DVector;
class MasterMatrix;
class Mutex;
class PDEData;
class SparseMatrix;
class SolutionSet;
class Evaluator;
struct ElementBlocks;

// What every assembly worker is handed: the job's problem (through the job thread's slot,
// to which the workers' evaluators are bound), the solution set and time of the Jacobian,
// and the lock of the equation-scale counts.
struct MatrixTask {
  PDEData* problem = nullptr;
  ProblemSlot slot = nullptr;
  SolutionSet* solution = nullptr;
  Mutex* lock = nullptr;
  double time = 0;
  // Whether the loads go through the master matrix's ordered loads (the range table is ready).
  bool ordered = false;
  // On a team: each live cell's squared eigenvalue estimates, one per variable of the set
  // (cell c at (c - 1) x the set's size), summed in cell order after the loop, so that the
  // equation scales are those of one thread whatever the cell ranges. Empty on one thread,
  // whose range sums them itself.
  std::vector<double> cell_scales;
};

class Coupling {
public:
  // T := the Jacobian at (S, t), reduced and scaled; the equation scales recomputed. The
  // master matrix must be mapped for the current equation set.
  static void build_matrix(PDEData& problem, SolutionSet& S, double t);
  // The time step's hooks into the assembly of a linear group: `scales` may change the
  // equation scales the cell loop made (indexed by variable) before the boundary passes
  // scale the value rows by them; `kept` sees the assembled master before its reduction and
  // scaling; `replay`, when set, writes the assembled total matrix itself in place of the
  // cell and boundary loops (the equation scales of the last full assembly stay). Any may be
  // empty.
  struct StepHooks {
    std::function<void(DVector&)> scales;
    std::function<void(MasterMatrix&)> kept;
    std::function<void(MasterMatrix&)> replay;
  };
  static void build_matrix(PDEData& problem, SolutionSet& S, double t, const StepHooks& hooks);

  // Live cells between progress reports, less one: 2^k - 1 with
  // k = trunc(ln(max(33, 0.01 cells)) / ln 2).
  static int progress_mask(int cells);

  // The kernel of the parallel loop (data: a MatrixTask).
  static void matrixthread(void* task, int first, int last, int worker, ThreadIndex index);
  // The cell terms of cells first..last into the master matrix; the worker's scale sums are
  // added to the problem's.
  static void partial_matrix(PDEData& problem, MatrixTask& task, int first, int last, int worker,
                             ThreadIndex index);

  // Element blocks of equation e (solved for field variable v) on the loaded cell c against
  // every field variable of the set, the mesh-motion blocks, and v's scale sums.
  static void field_matrix(PDEData& problem, int c, int v, int e, Evaluator& E1, ElementBlocks& W);
  // The cell's couplings between global variable gv (its equation e) and the field variables.
  static void global_matrix(PDEData& problem, int c, int gv, int e, Evaluator& E1, ElementBlocks& W);
  // With MOVING and MOVEJAC, for an equation whose variable v moves no coordinate: the blocks
  // of e's geometric mesh-motion forms against the movers of x, y, z that are in the set and
  // active in the cell's region (the time form's, with TMOVEJ, scaled by w_new and always
  // loaded under the matrix's lock); sets the motion-assembled flag when one is formed.
  static void motion_blocks(PDEData& problem, int v, int e, Evaluator& E1, ElementBlocks& W);
  // Group loading: every filled block of the cell into the master matrix, row by row under
  // the rows' stripes.
  static void flush_blocks(PDEData& problem, Evaluator& E1, ElementBlocks& W);
  // The rows of the constraints against the loaded cell's coefficients.
  static void constraint_rows(PDEData& problem, Evaluator& E1, ElementBlocks& W);

  // ---- Job-thread passes after the cell loop.
  // Raises "EQUATION %d IS A POINT EQUATION!" when the set holds a point equation.
  static void point_matrix(PDEData& problem, Evaluator& E1);
  // The derivatives of the global equations by the global variables.
  static void global_global(PDEData& problem, Evaluator& E1);
  // Folds the row of each periodic image coefficient into its partner's row, by the map's
  // factor for the variable (pairs of a coefficient with itself, zero factors and variables
  // that move the mesh are left).
  static void periodicBC_matrix(PDEData& problem);
  // Natural and contact conditions of the tabulated sides: surface Jacobians in the PDE rows
  // (half from each cell of an inner side), contact terms against both sides' coefficients,
  // and the columns of the global variables.
  static void sideNBC_matrix(PDEData& problem, Evaluator& E1, Evaluator& E2);
  // Value conditions of the tabulated sides: the boundary rows of the coefficients they fix,
  // the condition's derivative scaled by bige.
  static void sideVBC_matrix(PDEData& problem, Evaluator& E1);
  // The same for the tabulated legs of a 3D mesh.
  static void legNBC_matrix(PDEData& problem, Evaluator& E1);
  static void legVBC_matrix(PDEData& problem, Evaluator& E1);
  // Point conditions at the tabulated joint nodes ("Point BC Node is not a Joint").
  static void pointBC_matrix(PDEData& problem, Evaluator& E1, Evaluator& E2);
  // The rows of rigid mesh-motion coefficients become the diagonal bige.
  static void clear_rigid_coefs(PDEData& problem);
  // Folds the rows of coefficient pairs across contact boundaries and keeps the moved
  // diagonals in nonjumpwate for the residual.
  static void link_noncontacts(PDEData& problem);

  // ---- Debugging aids (the assembly calls neither).
  // Copies the diagonal of S (one entry per mesh node) into the field result of every
  // Jacobian-element item of the problem taken of variable a by variable b.
  static void get_jdiag(PDEData& problem, const SparseMatrix& S, int a, int b);
  // Writes "label " and then the n rows of M, columns 1..m, each entry as " %g", one line a row.
  static void print_matrix(FILE* file, int n, int m, const DMatrix& M, const char* label);
};
