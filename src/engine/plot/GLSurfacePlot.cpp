// GL surface plots (kind 22): the first plotted value as a height surface over a 2D plot
// domain, emitted as indexed GL geometry (one coloured vertex per plot node, the plot cells
// as triangles, the bounding box) for a GL view to turn and zoom by itself.
#include "plot/GLSurfacePlot.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "geometry/LPoint3Vector.h"
#include "geometry/SPoint3Vector.h"
#include "geometry/SPoint4Vector.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

GLSurfacePlot::GLSurfacePlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("GLSurfacePlot::GLSurfacePlot");
  Plot_init(kind, problem);
}

GLSurfacePlot::~GLSurfacePlot() = default;

void Plot::glsurface_plot(DVector& chosen, int count) {
  TraceGuard trace(find_thread_record(-1), "Plot::glsurface_plot");
  drawing.style = &style;
  const int m = ranger(value_range, count);
  // The levels come first, so that a level list fixes both the colour range and the height
  // scale.
  drawing.select_list(list_label);
  surface_levels(chosen, count, m);
  const double lo = value_range.lo, hi = value_range.hi;
  box3d.set_xy(window);
  const double side = std::max(window.xmax - window.xmin, window.ymax - window.ymin);
  // The height range is drawn as long as the longer horizontal side. A zero span (a
  // constant field) has no scale: it lies flat at height 0 in the colour of level 1.
  const double s = (hi - lo) / side;
  const bool flat = !(s > 0) || !std::isfinite(s);
  box3d.zmin = flat ? 0 : lo / s;
  box3d.zmax = flat ? 0 : hi / s;

  drawing.select_list(list_data);
  const PlotMesh& M = *plotbase->pmesh;
  const DVector& v = values[1];
  const int n = levels.length;
  auto height = [&](int node) { return flat ? 0.0f : static_cast<float>(v[node] / s); };
  DRect3 box = box3d;
  drawing.gl_box(box);
  if (mesh) {
    // The wire mesh: every plot-mesh edge once, in the grey line list.
    std::vector<std::pair<int, int>> edges;
    edges.reserve(3 * static_cast<size_t>(M.ncells));
    for (int c = 1; c <= M.ncells; ++c) {
      if (!M.cell_live(c)) continue;
      for (int k = 1; k <= 3; ++k) {
        const int a = M.nodix(c, k), b = M.nodix(c, k % 3 + 1);
        edges.emplace_back(std::min(a, b), std::max(a, b));
      }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    SPoint3Vector segments;
    segments.resize(0, 2 * static_cast<int>(edges.size()));
    for (const auto& [a, b] : edges) {
      segments.push(SPoint3{static_cast<float>(M.pos[a].x), static_cast<float>(M.pos[a].y), height(a)});
      segments.push(SPoint3{static_cast<float>(M.pos[b].x), static_cast<float>(M.pos[b].y), height(b)});
    }
    drawing.gl_linelist(segments);
    return;
  }
  LVector vertex_of;
  vertex_of.resize(M.nnodes, M.nnodes);
  vertex_of.fill(0);
  SPoint4Vector vertices;
  vertices.resize(0, M.nnodes);
  LPoint3Vector triangles;
  triangles.resize(0, M.ncells);
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    int corner[3];
    for (int k = 1; k <= 3; ++k) {
      const int node = M.nodix(c, k);
      if (vertex_of[node] == 0) {
        // Band i of n; the top value (and a value beyond a listed range) takes the end band
        // instead of a colour past the palette's end.
        const int i = flat ? 1 : std::clamp(static_cast<int>((v[node] - lo) * n / (hi - lo) + 1), 1, std::max(1, n));
        vertices.push(SPoint4{static_cast<float>(M.pos[node].x), static_cast<float>(M.pos[node].y), height(node),
                              static_cast<float>(PlotStyle::level_colour(&style, i, n))});
        vertex_of[node] = vertices.length;
      }
      corner[k - 1] = vertex_of[node];
    }
    triangles.push(LPoint3{corner[0], corner[1], corner[2]});
  }
  drawing.gl_triangles(vertices, triangles);
}

void GLSurfacePlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "GLSurfacePlot::do_plot");
  plot_setup(new_frame, eval, eval2);
  surface_frame(new_frame, eval, true);
}
