// Stage actions not built yet. Meshing, equation analysis and the solve end the run with a
// clear "not built" error (never a silent success, which would report a run that computed
// nothing as done); the later stages do nothing until they are built.
#include "job/Control.h"

#include "job/JobState.h"
#include "problem/FrontEnd.h"

namespace {
constexpr const char* grid_not_built = "Mesh generation (the grid stage) is not built in this version.";
constexpr const char* analysis_not_built =
    "Equation analysis (the analysis stage) is not built in this version.";
constexpr const char* run_not_built = "The solvers (the run stage) are not built in this version.";
}  // namespace

namespace Control {
int do_gridgen(PDEData*) { Fatal_Error(grid_not_built); }
int do_analyze(PDEData*) { Fatal_Error(analysis_not_built); }
int do_runjob(PDEData*) { Fatal_Error(run_not_built); }
int do_finalplots(PDEData*) { return PDEEndStage; }
int do_nextstage(PDEData*) { return PDEDone; }
int do_stop(PDEData*, int) { return PDEDone; }
void do_optimize(PDEData*) {}
void do_close(PDEData*) {}
// Until the plot panel set-up is built, the parse stage lays out no panes.
void initialize_plots(PDEData*) {}
}  // namespace Control
