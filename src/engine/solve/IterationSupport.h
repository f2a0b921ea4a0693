// What the linear and Newton iterations share: their settings from the problem record, the
// common set-up before the first solve, one checked solve of the master matrix, the monitor
// interval, and the log and debug lines with the console's progress marks.
#pragma once

#include <string>

#include "vector/DVector.h"

class MasterMatrix;
class PDEData;
class SolutionSet;

namespace iteration {

// Effective settings of one iteration.
struct Settings {
  double target = 0;      // convergence target XERRLIM * 0.001
  double tolerance = 0;   // base solver tolerance t0 = XERRLIM * OVERSHOOT
  int limit = 0;          // linear solver iteration limit
  int newton_steps = 40;  // NEWTON (0: 40)
  int linear_steps = 5;   // LINUPDATE
  double degrade = 100;   // DEGRADECG (negative: 100)
};

// The effective spatial error limit of the current stage: XERRLIM when positive, else ERRLIM,
// as the stage start evaluated them (staged and defined limits included).
double xerrlim(const PDEData& p);
MasterMatrix& master(PDEData& p);
SolutionSet& uset(PDEData& p);

// Residual switches, mapping, limits, first matrix and residual (in that order).
Settings common_setup(PDEData& p);

// One solve of the master matrix with the job's print request. A negative result or an
// increment that is not a number is a failed step: logged and raised (naming the step, the
// grid, the variable and the solver's status), never applied.
// A singular matrix ends the run with the message that names the variable: a zero pivot of a
// direct solve, or a first increment that only the matrix's null space holds.
// Returns the solution norm of the solve (the solver's Xnorm, or for a direct solve the same
// norm of the increment it produced); `solve_result` (when given) receives the solve's result.
double checked_solve(PDEData& p, const char* driver, int step, int* solve_result = nullptr);
// The label of the last solve and its iteration count.
const char* solver_label(const MasterMatrix& m);
int solver_iterations(const MasterMatrix& m);

// The monitor interval of one driver: starts at max(DEADTIME, longest drawing); after each
// drawing both it and the problem's longest drawing rise to the drawing's duration.
struct MonitorClock {
  unsigned interval;
  explicit MonitorClock(const PDEData& p);
  void draw(PDEData& p);
};

// The time-stamped job log line and the debug-file line (flushed on request).
void log_line(PDEData& p, const char* text);
void debug_line(bool flush, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Marks one step in the console program.
void step_mark(PDEData& p);
// The desktop's view of solver step k with error e: the convergence plot's second trace and
// title, the step line (row_label: "Linear Iteration" or "Newton Step"), times and memory.
void show_step(PDEData& p, const char* row_label, int k, double e);
// The value formatted with the default significant digits.
void format_value(char* out, int size, double x);

// The error scale of variable v (fields, then globals) from the ranges, 1 when none is known.
double error_scale(const PDEData& p, int v);

// True when any entry is not a finite number.
bool has_nan(const DVector& v);
// The first entry that is not a finite number, 0 when there is none.
int non_finite_row(const DVector& v);

// The names of the active set's variables, separated by commas ("the equations" when none).
std::string set_variables(const PDEData& p);

}  // namespace iteration
