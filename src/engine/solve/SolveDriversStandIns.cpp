// Stand-ins for the solver drivers until they are built: a run that needs one ends with a
// clear "not built" error before any work is done for it (never a silent success that
// reports a run that computed nothing as done). The status columns have nothing to show
// yet. Delete each body here when its driver lands.
#include "solve/SolveDrivers.h"

#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

namespace {
constexpr const char* real_eigen_feature = "The eigenvalue solver (real_eigen)";
constexpr const char* complex_eigen_feature = "The eigenvalue solver (complex_eigen)";
}  // namespace

namespace SolveDrivers {
void check_built(const PDEData* problem) {
  if (!problem) return;
  if (problem->settings.MODES > 0)
    NotBuilt::stop(problem->settings.FORCE_RGG ? real_eigen_feature : complex_eigen_feature);
}
}  // namespace SolveDrivers

namespace Eigensol {
int real_eigen(PDEData*) { NotBuilt::stop(real_eigen_feature); }
int complex_eigen(PDEData*) { NotBuilt::stop(complex_eigen_feature); }
void eig_status(PDEData*) {}
}  // namespace Eigensol
