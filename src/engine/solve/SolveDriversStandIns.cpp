// Stand-ins for the solver drivers until they are built: a run that needs one ends with a
// clear "not built" error before any work is done for it (never a silent success that
// reports a run that computed nothing as done). The status columns have nothing to show
// yet. Delete each body here when its driver lands.
#include "solve/SolveDrivers.h"

#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

namespace {
constexpr const char* evolve_feature = "The time-dependent solver (evolve)";
}  // namespace

namespace SolveDrivers {
void check_built(const PDEData* problem) {
  if (!problem) return;
  if (problem->time_dependent) NotBuilt::stop(evolve_feature);
}
}  // namespace SolveDrivers

namespace TimeSolve {
int evolve(PDEData*) { NotBuilt::stop(evolve_feature); }
}  // namespace TimeSolve
