// The painting of a surface frame: every plot node lifted to its value and projected once,
// the cells ordered by the ground distance of their nearest corner from the viewer and
// painted farthest first, so nearer cells cover farther ones without a depth buffer.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/Palette.h"
#include "geometry/Bounds.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

void Plot::show_surface(const DVector& values, const DVector& levels, double floor) {
  TraceGuard trace(find_thread_record(-1), "Plot::show_surface");
  const uint32_t start = GlobalData::clock_ms();
  const PlotMesh& M = *plotbase->pmesh;
  DPoint2Vector proj;
  proj.name = "proj";
  proj.resize(M.nnodes, M.nnodes);
  DVector vdist;
  vdist.name = "vdist";
  vdist.resize(M.nnodes, M.nnodes);
  // "cdist": the depth key of every live cell beside its number, sorted as pairs (the
  // keys are read in order, not through an index, which keeps large meshes in cache).
  std::vector<std::pair<double, int>> cdist;
  cdist.reserve(static_cast<size_t>(M.ncells));

  drawing.box3d.update();
  drawing.set_window(drawing.frame_box, true);
  drawing.set_view3d(viewpoint);
  const bool log_x = drawing.log3_x, log_y = drawing.log3_y, log_z = drawing.log3_z;
  const double eye_x = viewpoint.eye_x, eye_y = viewpoint.eye_y;
  for (int i = 1; i <= M.nnodes; ++i) {
    const DPoint3& at = M.pos[i];
    const double v = i <= values.length ? values[i] : 0;
    const DPoint3 p{log_x ? std::log(at.x) : at.x, log_y ? std::log(at.y) : at.y,
                    log_z ? std::log(std::max(floor, v)) : v};
    proj[i] = drawing.project3d(p);
    vdist[i] = (p.x - eye_x) * (p.x - eye_x) + (p.y - eye_y) * (p.y - eye_y);
  }
  const int nv = M.dim + 1;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    double nearest = 1e300;
    for (int k = 1; k <= nv; ++k) nearest = std::min(nearest, vdist[M.nodix(c, k)]);
    cdist.emplace_back(nearest, c);
  }
  std::sort(cdist.begin(), cdist.end());

  // The height axis is labelled from the first to the last level.
  Bounds axes = drawing.box3d;
  axes.xmin = box3d.xmin, axes.xmax = box3d.xmax, axes.ymin = box3d.ymin, axes.ymax = box3d.ymax;
  if (levels.length > 0) {
    axes.zmin = levels[1];
    axes.zmax = levels[levels.length];
  }
  axes.update();
  const char* height_name = titles.length() > 0 ? titles[1].c_str() : "";
  drawing.draw_box3d(axes, plotbase->axlabel.c_str(), plotbase->aylabel.c_str(), height_name, false);

  const Palette& palette = process_palette();
  for (auto it = cdist.rbegin(); it != cdist.rend(); ++it) {
    const int c = it->second;
    const int a = M.nodix(c, 1), b = M.nodix(c, 2), d = M.nodix(c, 3);
    if (mesh) {
      if (DPoint::area2(proj[a], proj[b], proj[d]) > 0)
        drawing.fill_triangle(proj[a], proj[b], proj[d], palette.white, palette.black, 7);
      else
        drawing.fill_triangle(proj[a], proj[b], proj[d], palette.gray90, palette.gray60, 7);
    } else {
      drawing.contour_triangle(proj[a], proj[b], proj[d], levels, fixed_range, values[a], values[b], values[d]);
    }
  }
  if (problem && problem->timing)
    if (ThreadRecord* r = find_thread_record(-1); r && r->log_file)
      std::fprintf(r->log_file, "Timing: SHOW_SURFACE = %d ms\n", static_cast<int>(GlobalData::clock_ms() - start));
}
