// The console forms of the run-status pictures: the mesh being built, the domain before a mesh
// exists, and the redraw of the last one. The console has no status panel, so a picture is
// neither drawn nor remembered; the mesh and the domain are only read (they are const here),
// and no lock is taken, so a caller may hold the plot lock or be in the middle of a mesh build.
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/DoPlot.h"

namespace DoPlot {

void status_mesh(PDEData&, const CoreMesh*, int, const char*, int, int, int, int, int) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::status_mesh");
}

void show_status_view(PDEData&, const Domain*, const char*, int, int, const DPoint3*) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_status_view");
}

void redraw_status_mesh(PDEData&) { TraceGuard trace(find_thread_record(-1), "DoPlot::redraw_status_mesh"); }

}  // namespace DoPlot
