// Initial values of a stage: the global values, and the field variables projected cell by cell
// from their INITIAL VALUES (or, on value-condition coefficients, their boundary values) and
// averaged over the cells that share a coefficient; the initial time derivatives the same way.
#pragma once

#include <functional>

class Evaluator;
class PDEData;
class Transfer;
class Tree;

class InitialVal {
public:
  // A starting value that is not a number stops the run with this text (the variable's name).
  static constexpr const char* not_a_number_text = "The initial value of %s is not a number";
  // Fills "uset" for a stage starting at time t (first stage, STAGEGRID, a staged
  // time-dependent problem or REINITIALIZE; otherwise the previous stage's values stay),
  // then revalidates every FIT item.
  static void initial_val(PDEData& problem, double start_time);
  // Initial values of every variable; a second pass when an initial value refers to a
  // variable (or a variable moves a coordinate).
  static void init_ss(PDEData& problem, Evaluator& evaluator);
  // Initial time derivatives of the variables that have them; the others get zeros.
  static void init_dt(PDEData& problem, Evaluator& evaluator);
  // Starting vectors and first eigenvalue estimates of the subspace iteration (sets 1..q of
  // "eigu"): TRIGINIT sines over the mesh's box, ONEINIT a constant in set 1 (the others the
  // sines), else random numbers at the nodes; the estimate tree at mode j, else 1.
  static void init_eigen(PDEData& problem, Evaluator& evaluator);
  // SELECT SMOOTHINIT in a time run: SMOOTHDIST (computed from the cell sizes when not
  // given) is logged, and every field variable that moves no coordinate is replaced by its
  // fit smoothed over that distance (none when it is 0).
  static constexpr const char* smoothdist_text = "SMOOTHDIST %s\n";
  static void smoothinit(PDEData& problem, Evaluator& evaluator);
  // A time run continued from a RESTART file: the file's variables must be the problem's,
  // in order, by name and kind, else the statement raises this text; the globals are copied,
  // the fields projected from the file's mesh, and the run starts at the file's time with
  // the file's next step cut by RESTART_DTCUT (unless the script sets DELTAT).
  static constexpr const char* variable_mismatch_text = "Variable lists don't match.";
  // A file whose time is not before the run's end time.
  static constexpr const char* restart_past_end_text = "The restart file's time %g is not before the end time %g";
  static void importvars(PDEData& problem, Evaluator& evaluator, const Transfer& record);
  // The file's time histories, before its time, into the script's histories of the same
  // values and points; the number of histories given.
  static int import_histories(PDEData& problem, const Transfer& record);

  // The boundary conditions the projection reads: `tabulate` tabulates them with value
  // tags; `value_tree` gives the value tree of the condition that fixes variable v at mesh
  // coefficient a in region r (null: none); `release` frees the value tags. Process-wide:
  // the residual assembly's tabulation (a test may supply its own).
  struct BoundaryValues {
    std::function<void(PDEData&)> tabulate;
    std::function<const Tree*(PDEData&, int v, int a, int region)> value_tree;
    std::function<void(PDEData&)> release;
  };
  static BoundaryValues& boundary_values();
};
