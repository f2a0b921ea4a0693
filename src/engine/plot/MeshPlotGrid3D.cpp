// Grid plots of a 3D problem (kind 5): the boundary surface of the mesh within the plot's ON
// REGION and ON LAYER lists, moved to the values of three coordinate expressions, shaded and
// depth sorted in a rotatable 3D box, with the text of the viewpoint under the titles.
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "plot/DoPlot.h"
#include "plot/MeshPlot.h"
#include "plot/PlotBase.h"
#include "plot/ViewFrameEnd.h"
#include "problem/PDEData.h"

namespace {

const char* coordinate_name(const PDEData& problem, int k, const char* fallback) {
  const BStringVector& names = problem.coordinate_names;
  return names.length() >= k && !names[k].empty() ? names[k].c_str() : fallback;
}

}  // namespace

void MeshPlot::grid3d_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "MeshPlot::grid3d_frame");
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  plotbase->plotlink = this;
  const bool shown = P.mesh && DoPlot::show_mesh_surface(*P.mesh, drawing, *this, *plotbase,
                                                         coordinate_name(P, 1, "X"), coordinate_name(P, 2, "Y"),
                                                         coordinate_name(P, 3, "Z"), eval);
  if (!shown) empty_plot();
  end_view_frame(*this, new_frame, true, eval);
  P.test_interrupt(thread);
}
