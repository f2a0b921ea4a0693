// No-op stage actions: each returns the state that a successful stage leads to, so that a
// job runs through every state once until the stage actions are built.
#include "job/Control.h"

#include "job/JobState.h"

namespace Control {
int do_gridgen(PDEData*) { return PDEGridded; }
int do_analyze(PDEData*) { return PDEAnalyzed; }
int do_runjob(PDEData*) { return PDESolved; }
int do_finalplots(PDEData*) { return PDEEndStage; }
int do_nextstage(PDEData*) { return PDEDone; }
int do_stop(PDEData*, int) { return PDEDone; }
void do_optimize(PDEData*) {}
void do_close(PDEData*) {}
// Until the plot panel set-up is built, the parse stage lays out no panes.
void initialize_plots(PDEData*) {}
}  // namespace Control
