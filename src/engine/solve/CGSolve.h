// The iterations that solve one equation set of a steady problem on the current mesh: the
// linear iteration (iterative refinement of one assembled system) and the damped Newton
// iteration with its backtracking line search on the merit 1/2 |R|^2. Both drive the
// problem's assembly, solve its master matrix and add the increments to "uset".
#pragma once

#include <functional>
#include <vector>

#include "vector/DVector.h"

class Evaluator;
class MasterMatrix;
class PDEData;
class SolutionSet;
struct SolverStrategy;

class CGSolve {
public:
  // The assembly the iterations drive. `map` gives the master matrix the job's strategy and
  // maps the active coefficients onto its rows; `build_matrix` assembles the coupled matrix
  // of the set (measuring the variable ranges first); `build_residual` assembles the
  // negative residual of the set into the right side (reduced and scaled as asked).
  struct Assembly {
    std::function<void(PDEData&)> map;
    std::function<void(PDEData&, SolutionSet&)> build_matrix;
    std::function<void(PDEData&, SolutionSet&, bool reduce, bool scale)> build_residual;
  };
  // The process-wide assembly (the problem record's matrix and residual assembly); a test
  // may replace it with a system of its own for the length of a scope.
  static Assembly& assembly();
  struct AssemblyScope {
    Assembly saved;
    explicit AssemblyScope(Assembly replacement) : saved(assembly()) { assembly() = std::move(replacement); }
    ~AssemblyScope() { assembly() = std::move(saved); }
    AssemblyScope(const AssemblyScope&) = delete;
    AssemblyScope& operator=(const AssemblyScope&) = delete;
  };

  // The steady driver: solves the equation sets (group numbers, in script order; the
  // iterated block repeated until it settles; FINALLY sets once at the end) on the current
  // mesh, measures the spatial error and refines, pass after pass, while the mesh changes
  // and the regrid limit allows. `plots`: draw the PLOTS after every pass. Returns the next
  // job state (PDESolved).
  static int ss_shell(PDEData& problem, const std::vector<int>& sets, bool plots);
  // Refines where the cell errors exceed XERRLIM, unless the regrid limit stops it (the
  // question is asked first outside batch and quiet runs). Returns the cells changed, the
  // cells over the limit when the limit stopped refinement, or 0 when none is over it.
  static int split_check(PDEData& problem);
  // The script's solver selections (method, preconditioner, start, direct limits) into the
  // strategy; without them it keeps its automatic choice.
  static void apply_solver_selections(const PDEData& problem, SolverStrategy& strategy);
  // Asks whether to go on refining past the regrid limit (default yes).
  static bool warngrid(PDEData& problem, int cells_over, int limit, double max_error);
  // Rebuilds the run-status rows (the console program has none).
  static void ss_status(PDEData& problem);
  // The job's master matrix with its solver strategy: `master` when set, else the record's
  // own, made on first use with the job's service team.
  static MasterMatrix& job_master(PDEData& problem);
  // Equation iterations of one grid pass before the driver gives up on the block settling.
  static constexpr int equation_iteration_limit = 100;

  // How an iteration ended: `converged` when its convergence test was met (or the residual
  // vanished, or a stop request ended it), false when its step limit stopped it first; the
  // steps made, the last step's error and the error it had to reach.
  struct Outcome {
    bool converged = true;
    int steps = 0;
    double error = 0;
    double target = 0;
  };
  // Refines "uset" for the active equation set s (linear equations); `first`: the driver's
  // first pass, whose first solve takes ten times the base tolerance.
  static Outcome do_linear(PDEData& problem, bool first, Evaluator& evaluator, int set_number);
  // Newton iteration on "uset" for the active equation set s.
  static Outcome do_nonlinear(PDEData& problem, Evaluator& evaluator, int set_number);
  // Ends the run when the iteration of the active set stopped unconverged: the message names
  // the iteration, the set's variables, the error and the limit (and goes to the job log).
  static void check_outcome(PDEData& problem, const Outcome& outcome, bool nonlinear);
  // Applies the damped increment of the last solve to "uset"; returns the accepted fraction
  // and leaves the merit of the accepted step. `slope_product` is (T^T R) . U of the scaled
  // system and the increment before unscaling: the negative slope of the merit along U.
  static double nlupdate(PDEData& problem, double min_fraction, Evaluator& evaluator, double slope_product);
  // The next fraction after a rejected trial: the minimiser of the quadratic model through
  // f0, the slope -g and the trial (fraction, f) in the first trial; later the minimiser of
  // the cubic model through the last two trials (the quadratic candidate when the cubic has
  // no real minimiser), at most half the fraction; never below a tenth of it.
  static double backtrack(int trial, double fraction, double previous_fraction, double f, double previous_f,
                          double f0, double g);
  // Writes x0 + the clamped fraction of U into the set, rebuilds the residual and returns
  // the merit; `change` (when given) receives the mean square relative change.
  static double res_test(PDEData& problem, SolutionSet& set, const DVector& x0, const DVector& U,
                         Evaluator& evaluator, double fraction, double clamp, double* change = nullptr);
  // 1/2 the sum of squares of the right side over the mesh and global rows.
  static double res_norm(const PDEData& problem);
  // Root mean square, over the variables that own rows, of the increment relative to the
  // variable's error scale.
  static double convergence(const PDEData& problem);

  // The equation-iteration history. analyze_iterations lists the variables of the sets of
  // the START_ITERATION block (FINALLY sets and empty sets left out, each variable once) and
  // sets up "usave"; save_iterations copies their values of "uset" into "usave";
  // compare_iterations returns the 2^ENORM norm of the changes since the save, relative to
  // the error scales, over the number of all variables of the problem.
  static void analyze_iterations(PDEData& problem);
  static void save_iterations(PDEData& problem);
  static double compare_iterations(const PDEData& problem);

  // Texts of the steady driver.
  static constexpr const char* equation_iteration_text = "EQUATION ITERATION %d\n";
  static constexpr const char* iteration_limit_text =
      "EQUATION ITERATION LIMIT %d: the iterated equation sets did not settle (change %s)\n";
  static constexpr const char* grid_limit_text = "GRID LIMIT\n";
  static constexpr const char* warngrid_text =
      "Regrid Limit (%d) has been reached.\n %d Cells exceed ERRLIM control\nMaximum cell error is %s\n"
      "Do you want to continue gridding?\n\n(This regrid limit can be redefined.\nSee GRIDLIMIT in the Help Index.)";
  static constexpr const char* set_timing_text = "Timing: Solve Equation Set %d ms=%d\n";
  static constexpr const char* final_timing_text = "Timing: Solve Final Equation Set ms=%d\n";
  static constexpr const char* split_timing_text = "Timing: Split_Check ms=%d\n";

  // Texts of the iteration logs (kept in one place: the tests compare them).
  static constexpr const char* linear_step_text = "(%d)Linear Step %d Error=%s %s(%d)\n";
  static constexpr const char* linear_debug_text = "Linear Step %d Error=%s::%g %s\n";
  static constexpr const char* newton_step_text = "(%d)Newton Step %d Error=%s %s(%d)\n";
  static constexpr const char* newton_first_debug_text = "NEWTON STEP %d/%d NORM=%g\n";
  static constexpr const char* newton_debug_text = "NEWTON STEP %d XNORM=%g RESNORM=%g %s\n";
  static constexpr const char* fraction_text = "N-R STEP FRACTION=%g, RESIDUAL=%g, INITIAL=%g\n";
  static constexpr const char* rejected_trial_text =
      "N-R STEP FRACTION=%g: next fraction %g below the minimum %g, applying the rejected trial\n";
  static constexpr const char* failed_solve_text = "%s step %d on grid %d: the linear solve for %s failed (%s)";
  static constexpr const char* bad_increment_text = "%s step %d on grid %d: the increment of %s is not a number";
  static constexpr const char* bad_merit_text = "%s step %d on grid %d: the residual of %s is not a number";
  static constexpr const char* unconverged_text =
      "%s iteration for %s did not converge: Error=%s after %d step%s, limit %g (SELECT %s sets the steps)";
  static constexpr const char* singular_solution_text =
      "%sThe equations do not determine %s: no value condition fixes it, or its sources do not balance.";
};
