// Stand-ins for the solver drivers until they are built: the run stage that reaches one ends
// the run with a clear "not built" error (never a silent success that reports a run that
// computed nothing as done). The status columns have nothing to show yet; initial values
// are only the zero start of a script that gives none. Delete each body
// here when its driver lands.
#include "solve/SolveDrivers.h"

#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"

namespace CGSolve {
int ss_shell(PDEData*, int) {
  Exec_Error("The steady-state solver (ss_shell) is not built in this version.");
}
void ss_status(PDEData*) {}
}  // namespace CGSolve

namespace TimeSolve {
int evolve(PDEData*) { Exec_Error("The time-dependent solver (evolve) is not built in this version."); }
}  // namespace TimeSolve

namespace Eigensol {
int real_eigen(PDEData*) { Exec_Error("The eigenvalue solver (real_eigen) is not built in this version."); }
int complex_eigen(PDEData*) {
  Exec_Error("The eigenvalue solver (complex_eigen) is not built in this version.");
}
void eig_status(PDEData*) {}
}  // namespace Eigensol

namespace InitialVal {
// Without INITIAL VALUES every variable starts at 0, which the freshly sized solution already
// holds; values given by the script need the initial-value solver.
void initial_val(PDEData* problem, double) {
  const Formulas* f = problem ? problem->formulas : nullptr;
  if (!f) return;
  for (const treeVECTOR* given : {&f->initial_values, &f->initial_rates})
    for (int i = 1; i <= given->length; ++i)
      if ((*given)[i]) Exec_Error("The initial values (initial_val) are not built in this version.");
}
}  // namespace InitialVal
