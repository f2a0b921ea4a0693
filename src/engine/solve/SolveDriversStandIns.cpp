// Stand-ins for the solver drivers until they are built: the run stage that reaches one ends
// the run with a clear "not built" error (never a silent success that reports a run that
// computed nothing as done). The status columns have nothing to show yet. Delete each
// body here when its driver lands.
#include "solve/SolveDrivers.h"

#include "problem/FrontEnd.h"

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
