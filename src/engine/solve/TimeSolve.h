// One variable-step backward-difference (BDF) step of order 1, 2 or 3 and its time-error
// control. The stepper state lives in the problem record (time levels, step lengths, weights,
// counters); the four solution sets "uset", "usetn", "usetm" and "usetl" hold the levels
// t(n+1), t(n), t(n-1) and t(n-2). The time driver (evolve, SolveDrivers.h) runs the cycles:
// timeshift once per cycle, then attempts (guess_u, singlestep, set_udot, check_dt,
// decide_step) until one is accepted.
#pragma once

#include <vector>

#include "math/VNorm.h"

class DVector;
class Evaluator;
class PDEData;
class SolutionSet;

namespace TimeSolve {

// Texts of the step (kept in one place: the tests compare them).
inline constexpr const char* resolution_text = "Timestep has fallen below computer resolution\nrelative to total time.";
inline constexpr const char* illegal_order_text = "Illegal Order in time_weights";
inline constexpr const char* halt_threshold_text = "Timestep has fallen below halt threshold!";
inline constexpr const char* cut_limit_text =
    "Timestep has fallen below halt threshold!You may have a temporal discontinuity in parameters\n"
    "(see Help|TechNotes|Avoid Discontinuities)\nor you may simply need a smaller BY clause\nin the TIME section.";
inline constexpr const char* large_error_text = "Step error is very large.\nContinuing may produce\nInaccurate results.";
inline constexpr const char* failed_solve_text = "***** %s\n";
inline constexpr const char* iteration_text = "EQset %d %s %d of %d DNORM=%g ";
inline constexpr const char* escape_text = "Large-Error Escape (%g)\n";
inline constexpr const char* damping_text = "CG FlagILimit it=%d limit=%d cgxnorm=%g cgxnorm0=%g backtrack=%g\n";
inline constexpr const char* bad_weights_text =
    "time_weights: the time levels %g, %g, %g, %g give no order %d weights";
inline constexpr const char* turned_cell_text = "STEP REFUSED at T=%g: cell %d turns over (its volume %g)\n";
inline constexpr const char* turned_floor_text =
    "Timestep has fallen below halt threshold!\nThe moving mesh turns over at T=%g: cell %d near (%g,%g,%g) "
    "inverts (RECONNECT keeps a moving mesh usable)";
inline constexpr const char* turned_fixed_text =
    "The time step at T=%g turns cell %d of the moving mesh over near (%g,%g,%g) and SELECT FIXDT forbids a shorter step";
inline constexpr const char* fixed_step_failed_text =
    "The time step at T=%g failed (%s) and SELECT FIXDT forbids a shorter step";

// ---- Weights and derivatives (TimeWeights.cpp).

// Fills bdf_weights for the current levels. A zero dt_last or dt_try is the fatal run error
// resolution_text; an order outside 1..3 the internal error illegal_order_text; levels that
// coincide (no weights of that order exist) an internal error naming them.
void time_weights(PDEData& problem, int order);
// The weights of order k, then every derivative of "uset" from the four levels' values.
void set_udot(PDEData& problem, int order);

// The coefficients of the error combination c_new u(n+1) + c_now u(n) + c_prev u(n-1) +
// c_prev2 u(n-2) = h^2 (t(n+1) - t(n-2)) times the third divided difference over the levels.
struct ErrorCoefficients {
  double c_new = 0, c_now = 0, c_prev = 0, c_prev2 = 0;
};
ErrorCoefficients error_coefficients(const PDEData& problem);

// ---- Prediction (TimePrediction.cpp).

// Predicts "uset" at t(n+1) (nothing unless EXTRAPOLATE): STAGGER's straight line through
// t(n-2) and t(n), or the polynomial extrapolation of order k.
void guess_u(PDEData& problem, int order);
// Extrapolation of one vector from the levels now = u(n), prev = u(n-1), prev2 = u(n-2) to
// t(n+1): order 0 holds u(n), 1 the line through the last two, 2 and above the quadratic
// through three; `rate` (when given) receives the derivative of that polynomial at t(n+1).
void extrapolate(const PDEData& problem, int order, const DVector& now, const DVector& prev, const DVector& prev2,
                 DVector& out, DVector* rate);
// Evaluates the script's EXPLICIT variables into the set.
void explicit_extrapolation(PDEData& problem, SolutionSet& set);

// ---- The implicit step (GearStep.cpp).

// Solves every equation group at t(n+1) with its damped Newton (or single linear) iteration;
// true when no linear solve failed and the large-error escape was not taken.
bool gearstep(PDEData& problem, Evaluator& evaluator);
// One linear solve of group g's system; the solver's status (negative: failure, logged).
// near_build: the solver may keep its last build though the matrix's values changed on the
// same pattern (SparseCG::allow_near_build); a run on it that ends short of "Ok" is made
// again on a fresh build.
int tsolve(PDEData& problem, int group, bool near_build = false);
// time_weights, then gearstep; on a moving mesh the nodes then follow "uset"
// (TimeMotion.h). The result of gearstep.
bool singlestep(PDEData& problem, int order, Evaluator& evaluator);

// ---- Levels (TimeLevels.cpp).

// Makes the new level the current one: rotates the storage of the four sets, starts "uset"
// from a copy of "usetn", gives "usetn" the derivatives of its own level and shifts the times.
void timeshift(PDEData& problem);
// Sizes the four sets to the mesh's coefficients and the global variables.
void size_time(PDEData& problem);
// The older set takes the new set's derivative for every variable without a given initial
// derivative.
void reset_dtinit(PDEData& problem, SolutionSet& older, const SolutionSet& newer);

// ---- Error and step size (TimeError.cpp, StepDecision.cpp, TimeMeasure.cpp).

// The error weight of variable v (fields, then globals): 1 over the largest error scale the
// run has seen (kept in time_scales).
double error_weight(PDEData& problem, int v);
// The time error of the attempt: sets rms_time_error, max_time_error and every variable's
// time_error, writes the report to the debug file; `error` receives the combined error E and
// the result is the proposed next step. `norms` holds one accumulator per variable (index v,
// entry 0 unused); missing ones are made.
double check_dt(PDEData& problem, double& error, std::vector<VNorm>& norms, Evaluator& evaluator);
// The combined error E of the combination c of the four levels (fields integrated per live
// cell, globals directly, each weighted by error_weight); sets rms_time_error,
// max_time_error and every variable's time_error and writes the report to the debug file.
double level_error(PDEData& problem, const ErrorCoefficients& c, std::vector<VNorm>& norms, Evaluator& evaluator);
// The proposal for error E from the step h: h (TERRLIM / E)^(1/TPOWER); 1.1 GROWDT h for E = 0.
double propose_step(const PDEData& problem, double h, double error);

// What the step decision made of an attempt: accepted (and the next step), or the length to
// retry with.
struct StepChoice {
  bool accepted = false;
  double next = 0;   // accepted: the step proposed for the next cycle
  double retry = 0;  // rejected: the length of the retry
};
// The decision after an attempt of length h with error E and proposal d. `s` is the smoothed
// proposal the driver keeps across cycles; `plain` is false after a rejection in the same
// cycle or when the step was shortened to land on a plot or critical time.
StepChoice decide_step(PDEData& problem, double d, double h, double error, double& s, bool plain);
// The decision after an attempt of length h that turned cell `cell` of the moving mesh over:
// the step is refused and retried at a tenth of its length, like a failed solve; a fixed step
// ends the run with a message naming the time and the place.
StepChoice refuse_turned_step(PDEData& problem, double h, int cell);
// Whether dt_try fell below the halt threshold or below DTCUTLIMIT x dt_first.
bool below_dt_floor(const PDEData& problem);
// Raises the fatal run error when dt_try fell below the halt threshold or below
// DTCUTLIMIT x dt_first.
void check_dt_floor(PDEData& problem);
// The spatial errors of "uset" after an accepted step (RMS, fronts, resolve, largest cell).
void tmeasure(PDEData& problem, Evaluator& evaluator);

// ---- The driver (TimeDriver.cpp, TimeStartup.cpp, TimeStatus.cpp).

inline constexpr const char* halt_text = "Halt on User Condition";
inline constexpr const char* halt_title = "Halt";
inline constexpr const char* retry_debug_text = "STEP FAILED - Retry at DT=%g\n\n";
inline constexpr const char* retry_log_text = "STEP FAILED at Dt=%s. RETRY at Dt=%s\n";
inline constexpr const char* cycle_text = "\nCYCLE %d TIME (%g,%g), DTP=%g, %d NODES, %d CELLS, %d DOF\n";
inline constexpr const char* startup_half_text = "STARTUP HALF-STEP TIME (%g,%g) DTP=%g\n";
inline constexpr const char* second_half_text = "SECOND HALF-STEP TIME (%g,%g) DTP=%g\n";
inline constexpr const char* startup_whole_text = "STARTUP WHOLE-STEP TIME (%g,%g) DTP=%g\n";
inline constexpr const char* startup_retry_text = "STEP FAILED. RETRY\n";
inline constexpr const char* retry_status_text = "STEP FAILED. RETRY";  // the status line of a retry

// The run's step accumulators and the proposal the controller smooths across cycles.
struct RunState {
  std::vector<VNorm> norms;
  double smoothed = 0;
  bool forced = false;
  // The cell the latest refused attempt turned over, that attempt's time and length: a mesh
  // about to turn over keeps the shorter attempts after it failing too, so that a step floor
  // reached before an accepted step of that length again is the mesh's doing.
  int turned_cell = 0;
  double turned_at = 0, turned_length = 0;
};

// The first two steps: two backward-Euler half steps against one second-order whole step,
// repeated with a shorter step until their difference meets TERRLIM; steps_done becomes 2.
// False when a stop request ended it.
bool startup(PDEData& problem, RunState& run, Evaluator& evaluator);
// One accepted step from the length h (retried shorter until the decision accepts it); the
// proposed next step. A stop request returns h with steps_done unchanged.
double controlstep(PDEData& problem, RunState& run, Evaluator& evaluator, double h);
// The earliest time of a plot-time list strictly after t, or the end time when none is
// earlier.
double next_plot_time(PDEData& problem, double t);
// Shows the monitors, plots and exports due at cycle k and time t after a step of length h.
void show_timeplots(PDEData& problem, int k, bool monitors_only, double t, double h);
// Shows every plot entry and its exports.
void forceplots(PDEData& problem);
// The step line of the accepted level to the job log (and the console's progress mark); the
// retry line of a rejected step.
void log_step(PDEData& problem);
void log_retry(PDEData& problem, double rejected, double next);
// The run-status panel of a time run (nothing in the console program).
void tr_status(PDEData& problem);
// Updates the table's time lines and its "Cycle", "Time" and "Dt" values for the step tried.
void tr_step_rows(PDEData& problem);
// A retry of a rejected step: the step rows of the retried length and, once per step, the
// retry line under the table; the accepted step removes that line again.
void tr_retry_rows(PDEData& problem);
void tr_retry_done(PDEData& problem);

}  // namespace TimeSolve
