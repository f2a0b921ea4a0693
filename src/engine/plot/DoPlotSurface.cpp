// The boundary of a tetrahedral mesh as a picture: the faces that have no neighbour inside
// the selected regions or layers, gathered in cell order, then turned into the triangles of a
// face painter (every mesh node and every leg one shared point however many faces use it),
// for the page-projected views or for the GL views' indexed geometry.
#include <algorithm>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "draw/Drawing.h"
#include "draw/FaceList.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "mesh/CoreMesh.h"
#include "mesh/MeshTables.h"
#include "plot/DoPlot.h"
#include "plot/ExpressionTrees.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/TimingLines.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

namespace {

// A linear search over a list counted from 1; an empty list matches nothing.
bool listed(const NVector& list, int value) {
  for (int k = 1; k <= list.length; ++k)
    if (list[k] == value) return true;
  return false;
}

// Only the low 16 bits of the cell's entry are the region number: an entry of 0x20003 gives region
// 3. The result is used as an index into the region list, so the upper bits must go first.
int region_of(const CoreMesh& mesh, int cell) { return mesh.cellreg[cell] & 0xFFFF; }

// What a cell's 3D region is selected by: the whole region (combined mode), its base
// region or its layer.
enum class Mode { outer, region, layer, combined };

// The key of a 3D region compared with the selection of the mode.
int key_of(const RegionList* regions, int region, Mode mode) {
  // The combined selection already holds full region numbers, so nothing is translated.
  if (mode == Mode::combined) return region;
  // A region without a record keeps its own number, which also keeps the index below in range.
  if (!regions || region < 1 || region > regions->count) return region;
  const Region& r = (*regions)[region];
  if (mode == Mode::layer) return r.layer;
  // A region without a positive base region stands for itself: region 7 with base region 2 gives
  // 2, with base region 0 it gives 7.
  return r.base_region > 0 ? r.base_region : region;
}

// The painter point of a face corner or midside: the position p in the loaded cell, or the
// three coordinate trees' values there when they are given.
class PointMaker {
public:
  PointMaker(CellElement& element, Evaluator* eval, const treeVECTOR* const* coords)
      : element_(element), eval_(eval), coords_(coords) {}
  DPoint3 at(const DPoint3& p) const {
    // Both the trees and an evaluator are needed to move a point; otherwise the mesh position is
    // the painter point.
    if (!coords_ || !eval_) return p;
    // The point is placed in the loaded cell first, because the region and the tree values read
    // below depend on it.
    eval_->point->localize(p);
    const int r = eval_->region();
    double v[3];
    for (int k = 0; k < 3; ++k) {
      const Tree* t = coords_[k] ? ExpressionTrees::for_region(*coords_[k], r) : nullptr;
      // A coordinate without a tree, or without one for this region, becomes 0 and flattens the
      // picture in that direction.
      v[k] = t ? eval_->eval_root(t) : 0.0;
    }
    return DPoint3{v[0], v[1], v[2]};
  }
  // The middle of the leg between local corners a and b, from cell coordinates of one half at
  // both: corners 1 and 3 give {0, 0.5, 0, 0.5, 0}. The cell must already be loaded in the
  // element.
  DPoint3 midpoint(int a, int b) const {
    double c[5] = {0, 0, 0, 0, 0};
    c[a] = c[b] = 0.5;
    return at(element_.map_point(c));
  }

private:
  CellElement& element_;
  Evaluator* eval_;
  const treeVECTOR* const* coords_;
};

// The faces of the list as painter triangles; `colour_of` gives a face's colour and notes it.
template <class ColourOf>
void map_faces(const CoreMesh& mesh, FaceList& painter, const LBVector& faces, Evaluator* eval,
               const treeVECTOR* const* coords, ColourOf colour_of) {
  CellElement own;
  // With an evaluator the cells are loaded into its own element, so that the trees are evaluated
  // in the very cell whose face is being mapped.
  CellElement& element = eval && eval->cell ? *eval->cell : own;
  // Painter point of each mesh node, 0 while it has none.
  LVector nodemap(mesh.nnodes);
  nodemap.name = "nodemap";
  LVector legmap(std::max(mesh.nlegs, 1));
  legmap.name = "legmap";
  painter.reset_bounds();
  // Midsides need six legs per tetrahedron; without them the faces become plain three-point
  // triangles.
  const bool legs = mesh.nlegs > 0 && mesh.legix.J >= 6;
  const PointMaker maker(element, eval, coords);
  for (int i = 1; i <= faces.length; ++i) {
    const int c = faces.keys[i], f = faces.values[i];
    // The face number indexes the tables from f - 1, so a value outside 1 to 4 must not get past
    // here.
    if (!mesh.cell_live(c) || f < 1 || f > 4) continue;
    // Must come before the maker is used: both its methods work in the loaded cell.
    const_cast<CoreMesh&>(mesh).load_element(element, c);
    const int colour = colour_of(c);
    int corner[3], midside[3];
    for (int k = 0; k < 3; ++k) {
      const int local = mesh_tables::face3[f - 1][k];
      const int v = mesh.nodix(c, local);
      // The first face that reaches a node fixes its point for the later ones. Where coordinate
      // trees differ between regions, a node on the border therefore takes the value from the cell
      // listed first.
      if (nodemap[v] == 0) nodemap[v] = painter.add_node_point(maker.at(mesh.pos[v]));
      corner[k] = nodemap[v];
    }
    if (!legs) {
      painter.add_triangle(corner[0], corner[1], corner[2], colour);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const int local = mesh_tables::face_legs[f - 1][k];
      const int l = mesh.legix(c, local);
      // Checked before legmap is indexed with it.
      if (l < 1 || l > mesh.nlegs) Exec_Error("A boundary face names a leg the mesh does not hold");
      if (legmap[l] == 0)
        legmap[l] = painter.add_leg_point(
            maker.midpoint(mesh_tables::leg3[local - 1][0], mesh_tables::leg3[local - 1][1]));
      midside[k] = legmap[l];
    }
    painter.add_triangle6(corner[0], corner[1], corner[2], midside[0], midside[1], midside[2], colour);
  }
  // Only after the last face, since points are shared between triangles.
  painter.compute_normals();
}

}  // namespace

namespace DoPlot {

// Fills the list with pairs of cell and local face number (1 to 4), the form map_faces reads. With
// neither regions nor layers given, the faces without a neighbour cell are taken.
void surface_list(const CoreMesh& mesh, LBVector& faces, const NVector& regions, const NVector& layers) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::surface_list");
  const TimingLines timing(mesh);
  const RegionList* list = mesh.domain ? mesh.domain->regions : nullptr;
  Mode mode = Mode::outer;
  if (regions.length > 0 && layers.length > 0)
    mode = Mode::combined;
  else if (regions.length > 0)
    mode = Mode::region;
  else if (layers.length > 0)
    mode = Mode::layer;
  // The regions that satisfy both lists. With region 2 and layer 3 selected, a region 7 whose base
  // region is 2 and whose layer is 3 enters as 7. Without a region list none can qualify.
  NVector chosen;
  if (mode == Mode::combined) {
    for (int r = 1; list && r <= list->count; ++r) {
      const Region& R = (*list)[r];
      if (listed(regions, R.base_region > 0 ? R.base_region : r) && listed(layers, R.layer)) chosen.push(r);
    }
    if (chosen.length == 0) return;
  }
  // In outer mode this refers to the empty region list and is never consulted.
  const NVector& selection = mode == Mode::combined ? chosen : mode == Mode::layer ? layers : regions;
  timing.line("SetMask");
  faces.resize(0, std::max(faces.limit(), 16));
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (!mesh.cell_live(c)) continue;
    const bool inside = mode == Mode::outer || listed(selection, key_of(list, region_of(mesh, c), mode));
    if (!inside) continue;
    for (int f = 1; f <= 4; ++f) {
      // A neighbour number of 0 or less means there is no cell across the face.
      const int n = mesh.nabor(c, f);
      bool take = n <= 0;
      // A face between two selected cells is interior and is dropped from both sides; one towards
      // an unselected cell is kept. With layer 2 selected, a layer 2 cell keeps its face towards
      // layer 3, listed once, from the selected side.
      if (!take && mode != Mode::outer) take = !listed(selection, key_of(list, region_of(mesh, n), mode));
      if (take) faces.push(c, static_cast<uint8_t>(f));
    }
  }
  timing.line("Scan Cells");
}

void map_plot_surface(const CoreMesh& mesh, Drawing& drawing, FaceList& painter, const treeVECTOR* const* coords,
                      const LBVector& faces, bool evaluate, bool paint, bool by_region, int fixed_colour,
                      int colours, Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::map_plot_surface");
  const TimingLines timing(mesh);
  // The evaluator must be on this mesh before map_faces loads cells into its element.
  if (eval) eval->set_mesh(mesh);
  const int white = process_palette().white;
  map_faces(mesh, painter, faces, eval, evaluate ? coords : nullptr, [&](int c) {
    if (!paint) return white;
    // A positive fixed colour wins over the region number, and that over the cell's material.
    const int m = fixed_colour > 0 ? fixed_colour : by_region ? region_of(mesh, c) : mesh.cellmat[c];
    return PlotStyle::level_colour(drawing.style, m, colours);
  });
  timing.line("Scan Cells");
}

void map_plot_surface(const CoreMesh& mesh, Drawing& drawing, FaceList& painter, const LBVector& faces,
                      const treeVECTOR* x, const treeVECTOR* y, const treeVECTOR* z, bool by_region, int colours,
                      Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::map_plot_surface");
  const TimingLines timing(mesh);
  if (eval) eval->set_mesh(mesh);
  const treeVECTOR* const coords[3] = {x, y, z};
  // The x tree alone decides whether positions are mapped; if it is given, a null y or z yields 0
  // for that coordinate.
  map_faces(mesh, painter, faces, eval, x ? coords : nullptr, [&](int c) {
    const int colour = PlotStyle::level_colour(drawing.style, by_region ? region_of(mesh, c) : mesh.cellmat[c], colours);
    painter.note_face(region_of(mesh, c), colour);
    return colour;
  });
  timing.line("Scan Cells");
}

bool show_mesh_surface(const CoreMesh& mesh, Drawing& drawing, Plot& plot, PlotBase& base, const char* x,
                       const char* y, const char* z, Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_mesh_surface");
  // The painter stays with the plot and is reused by later pictures, hence the clear below; the
  // reserved sizes are only a first estimate.
  if (!plot.faces) {
    plot.faces = new FaceList;
    plot.faces->reserve(mesh.nnodes / 10, mesh.ncells / 10, mesh.nsides / 10);
  }
  FaceList& painter = *plot.faces;
  painter.clear();
  painter.set_axis_names(BString(x), BString(y), BString(z));
  drawing.select_list(list_data);
  const int colours = colour_count(mesh, plot.paint_regions);
  LBVector faces;
  surface_list(mesh, faces, base.OnRegion, base.OnLayer);
  // These must live until map_plot_surface returns, because coords points at what they supply.
  ExpressionTrees t1, t2, t3;
  // With fewer than three expressions the surface keeps its true shape.
  const bool three = plot.exprs.length >= 3;
  const treeVECTOR* coords[3] = {three ? &t1.of(plot, 1) : nullptr, three ? &t2.of(plot, 2) : nullptr,
                                 three ? &t3.of(plot, 3) : nullptr};
  map_plot_surface(mesh, drawing, painter, coords, faces, three && eval, plot.painted, plot.paint_regions, 0,
                   colours, eval);
  // No selected face gave a point, so there are no bounds to build a box or a view from.
  if (painter.node_points.length == 0) return false;
  // A given frame replaces the bounds gathered from the points. It has to be set before the box
  // and the view angles, which are both derived from them.
  if (base.framed) {
    const DRect3& b = base.framebox;
    painter.set_bounds(b.xmin, b.ymin, b.zmin, b.xmax, b.ymax, b.zmax);
  }
  painter.update_bounds(1.0);
  drawing.set_box3d(painter.bounds, 0, true, true, 0, 1.1f);
  plot.viewpoint.angles_from_eye(painter.bounds);
  drawing.select_list(list_data);
  drawing.set_window_mode(5);
  painter.draw(drawing, plot.viewpoint, true);
  return true;
}

}  // namespace DoPlot
