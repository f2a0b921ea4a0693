// 3D pictures of a mesh: a surface mesh of triangles turned into the faces of a face painter
// (one painter point per mesh node) and drawn, shaded and depth sorted, in a 3D box. The grid
// plot of three expressions in a 2D problem and the status picture of 3D meshes use them.
#include <algorithm>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "draw/Drawing.h"
#include "draw/FaceList.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "mesh/CoreMesh.h"
#include "plot/DoPlot.h"
#include "plot/TimingLines.h"
#include "problem/PDEData.h"
#include "vector/LVector.h"

namespace DoPlot {

int colour_count(const CoreMesh& mesh, bool by_region) {
  int n = 0;
  if (const Domain* d = mesh.domain) n = by_region ? (d->regions ? d->regions->count : 0) : d->nmaterials;
  for (int c = 1; c <= mesh.ncells; ++c)
    if (mesh.cell_live(c)) n = std::max(n, by_region ? mesh.cellreg[c] & 0xFFFF : mesh.cellmat[c]);
  return n;
}

void map_surface_triangles(const CoreMesh& mesh, Drawing& drawing, FaceList& painter, bool paint, bool by_region,
                           int fixed_colour, int colours) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::map_surface_triangles");
  LVector nodemap(mesh.nnodes);
  nodemap.name = "nodemap";
  painter.clear();
  painter.reset_bounds();
  const int white = process_palette().white;
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    int points[3];
    for (int k = 1; k <= 3; ++k) {
      const int v = mesh.nodix(c, k);
      if (nodemap[v] == 0) nodemap[v] = painter.add_node_point(mesh.pos[v]);
      points[k - 1] = nodemap[v];
    }
    int colour = white;
    if (paint) {
      const int m = fixed_colour > 0 ? fixed_colour : by_region ? mesh.cellreg[c] & 0xFFFF : mesh.cellmat[c];
      colour = PlotStyle::level_colour(drawing.style, m, colours);
    }
    // The painter keeps a face whose corners run clockwise as the viewer sees them (its
    // normals point into the body): a plane mesh, counter-clockwise in x and y, is given
    // reversed so that it is seen from above.
    painter.add_triangle(points[0], points[2], points[1], colour);
  }
  painter.compute_normals();
}

void show_3d_mesh(const CoreMesh& mesh, Drawing& drawing, Viewpoint& view, Evaluator* eval, bool cartesian, bool paint,
                  bool by_region, int region, int layer, int colours, int fixed_colour, bool faces) {
  static const char* const cartesian_names[3] = {"X", "Y", "Z"};
  BString names[3];
  for (int k = 0; k < 3; ++k) {
    const BStringVector* coords = mesh.problem ? &mesh.problem->coordinate_names : nullptr;
    const bool named = !cartesian && coords && coords->length() > k && !(*coords)[k + 1].empty();
    names[k] = named ? (*coords)[k + 1] : BString(cartesian_names[k]);
  }
  show_3d_mesh(mesh, drawing, view, eval, names, paint, by_region, region, layer, colours, fixed_colour, faces);
}

void show_3d_mesh(const CoreMesh& mesh, Drawing& drawing, Viewpoint& view, Evaluator* eval, const BString (&names)[3],
                  bool paint, bool by_region, int region, int layer, int colours, int fixed_colour, bool faces) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_3d_mesh");
  const TimingLines timing(mesh);
  FaceList painter;
  painter.timing = mesh.problem && mesh.problem->timing;
  painter.set_axis_names(names[0], names[1], names[2]);
  painter.reserve(mesh.nnodes / 10, mesh.ncells / 10, mesh.nsides / 10);
  if (colours == 0) colours = colour_count(mesh, by_region);
  drawing.select_list(list_data);
  if (mesh.dim == 2) {
    map_surface_triangles(mesh, drawing, painter, paint, by_region, fixed_colour, colours);
  } else if (mesh.dim == 3) {
    NVector regions, layers;
    if (region != 0) regions.push(region);
    if (layer != 0) layers.push(layer);
    LBVector boundary;
    surface_list(mesh, boundary, regions, layers);
    map_plot_surface(mesh, drawing, painter, nullptr, boundary, false, paint, by_region, fixed_colour, colours, eval);
  } else {
    return;
  }
  timing.line("Surface List");
  if (painter.node_points.length <= 2) return;
  painter.update_bounds(1.0);
  drawing.set_box3d(painter.bounds, 0, true, true, 0, 1.1f);
  timing.line("Surface Plotmap");
  painter.draw(drawing, view, faces);
  timing.line("Show_3d_Mesh");
}

}  // namespace DoPlot
