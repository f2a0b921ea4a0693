// Drawing a mesh on a canvas: the outline of the domain under plots (region borders in 2D,
// the segments in 1D, the box in 3D), the triangles of the mesh or of one region outlined or
// filled by level colours, framed pictures of them and the node boxes of debug pictures.
#include <algorithm>
#include <cstdio>

#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "eval/CellElement.h"
#include "geometry/Bounds.h"
#include "mesh/CoreMesh.h"
#include "problem/FrontEnd.h"

using namespace mesh_tables;

namespace {

DPoint2 xy(const DPoint3& p) { return {p.x, p.y}; }

int black() { return process_palette().black; }

}  // namespace

// The point comes from barycentric weights, 1 - t on the first vertex and t on the second, so t =
// 0.25 puts three quarters of the weight on a_vertex. The call loads the shared *element and
// overwrites its weights, so a caller must not count on what it held before.
DPoint3 CoreMesh::side_point(int cell, int a_vertex, int b_vertex, double t) {
  CellElement& e = *element;
  load_element(e, cell);
  for (int k = 1; k <= 4; ++k) e.point.lambda[k] = 0;
  e.point.lambda[a_vertex] = 1 - t;
  e.point.lambda[b_vertex] = t;
  return cell_point(cell, e);
}

void CoreMesh::draw_side_border(Drawing& d, int c, int k) {
  d.pen_color(black());
  const int va = side2[k - 1][0], vb = side2[k - 1][1];
  const DPoint3 &a = pos[nodix(c, va)], &b = pos[nodix(c, vb)];
  // Warped cells take their shape from gbasis, the others from lbasis. With no basis, or one whose
  // id is 4, the side is one straight line; otherwise two chords meet at its middle point.
  const BasisDescriptor* g = (cellflags[c] & CellFlag::WARPED) ? gbasis : lbasis;
  if (!g || g->id == 4) {
    d.line_log(xy(a), xy(b), 0);
    return;
  }
  const DPoint3 m = side_point(c, va, vb, 0.5);
  d.line_log(xy(a), xy(m), 0);
  d.line_log(xy(m), xy(b), 0);
}

void CoreMesh::draw_outline(Drawing& d, Bounds& bounds, Viewpoint& view, const char* x_name, const char* y_name,
                            const char* z_name) {
  TRACE_ROUTINE("CoreMesh::draw_outline");
  d.pen_color(black());
  const DRect2 box{bbox_lo.x, bbox_lo.y, bbox_hi.x, bbox_hi.y};
  if (dim == 2) {
    d.set_scales_margin(box, 0, true);
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c)) continue;
      for (int k = 1; k <= 3; ++k) {
        // The range test must come first, because cellreg may be read only for a real cell. A
        // border between two regions is drawn twice, once from each of its cells.
        const int n = nabor(c, k);
        if (n < 1 || n > ncells || cellreg[n] != cellreg[c]) draw_side_border(d, c, k);
      }
    }
  } else if (dim == 3) {
    // The caller's bounds are widened to hold the whole mesh and stay so after the call.
    Bounds mesh_box;
    mesh_box.reset();
    mesh_box.include_point(bbox_lo);
    mesh_box.include_point(bbox_hi);
    bounds.include_box(mesh_box);
    d.set_box3d(bounds, 0, true, true, 0, 1.1f);
    // The picture fills the box the 3D set-up made, not the window the list had before.
    d.set_window(d.frame_box, true);
    d.set_view3d(view);
    d.draw_box3d(bounds, x_name, y_name, z_name, true);
  } else if (dim == 1) {
    d.set_scales_margin(box, 0, false);
    for (int c = 1; c <= ncells; ++c)
      if (cell_live(c)) d.line_log(xy(pos[nodix(c, 1)]), xy(pos[nodix(c, 2)]), 0);
  }
}

// Vertex positions come from points, indexed by node number as pos is, so a mesh can be drawn with
// moved nodes. Region 0 selects all regions.
void CoreMesh::draw_mesh(Drawing& d, const DPoint3Vector& points, const LVector& levels, int region, bool filled,
                         int n) {
  TRACE_ROUTINE("CoreMesh::draw_mesh");
  if (dim != 2) return;
  // A cell past the end of levels gets level 0, so a short or empty list still yields a colour.
  auto colour = [&](int c) { return PlotStyle::level_colour(d.style, c <= levels.length ? levels[c] : 0, n); };
  auto point = [&](int c, int v) { return xy(points[nodix(c, v)]); };
  for (int i = 1; i <= ncells; ++i) {
    if (!cell_live(i) || (region != 0 && cellreg[i] != region)) continue;
    const bool warped = (cellflags[i] & CellFlag::WARPED) != 0;
    if (filled) {
      if (cellreg[i] == 0) Exec_Error(zero_region);
      const int fill = colour(i);
      // bulge is indexed by side number, so the curved fill needs valid sides. Failing that, a
      // warped cell is filled as a straight triangle.
      if (validsides && warped && bulge.length > 0) {
        auto mid = [&](int v, int w, int side) {
          const DPoint2 p = point(i, v), q = point(i, w);
          const int s = sidix(i, side);
          // A side number outside bulge adds no offset. Ends (0, 0) and (2, 0) with a bulge of (0,
          // 0.1) give the point (1, 0.1).
          const DPoint3 b = s >= 1 && s <= bulge.length ? bulge[s] : DPoint3{};
          return DPoint2{(p.x + q.x) / 2 + b.x, (p.y + q.y) / 2 + b.y};
        };
        const DPoint2 q[6] = {point(i, 1), mid(1, 2, 3), point(i, 2), mid(2, 3, 1), point(i, 3), mid(3, 1, 2)};
        d.fill_triangle6(q, fill, black(), 7);
      } else {
        d.fill_triangle(point(i, 1), point(i, 2), point(i, 3), fill, black(), 7);
      }
      continue;
    }
    d.pen_color(colour(i));
    // Of cells 3 and 8, only cell 8 draws their common side. A zero or negative neighbour is below
    // any cell number, so outer sides are drawn too. With one region chosen, the higher cell may
    // be skipped, so each cell draws all its sides.
    for (int k = 1; k <= 3; ++k) {
      // An inner side is drawn once, by the higher-numbered cell, unless one region is drawn.
      if (!(nabor(i, k) < i || region > 0)) continue;
      const int va = side2[k - 1][0], vb = side2[k - 1][1];
      d.move_log(point(i, va), 0);
      if (warped)
        for (double t : {0.25, 0.5, 0.75}) d.draw_log(xy(side_point(i, va, vb, t)), 0);
      d.draw_log(point(i, vb), 0);
    }
  }
}

void CoreMesh::show_region_mesh(Drawing& d, int region, const DRect2& window, const DPoint3Vector& points,
                                const char* x_label, const char* y_label, const LVector& levels, bool filled) {
  TRACE_ROUTINE("CoreMesh::show_region_mesh");
  if (points.length == 0) return;
  int n = 0;
  // Starting from 0 keeps n at 0 for an empty list or one without positive levels; levels 2, 5, 3
  // give 5.
  for (int i = 1; i <= levels.length; ++i) n = std::max(n, levels[i]);
  d.frame_plot(window, 0, true, x_label, y_label);
  d.pen_color(process_palette().gray50);
  draw_mesh(d, points, levels, region, filled, n);
}

void CoreMesh::show_mesh(Drawing& d, const DRect2& window, const char* x_label, const char* y_label,
                         const LVector& levels, bool filled) {
  if (pos.length == 0 || nnodes == 0) return;
  show_region_mesh(d, 0, window, pos, x_label, y_label, levels, filled);
}

void CoreMesh::show_dbmesh(Drawing& d, const DRect2& window, const char* x_label, const char* y_label,
                           const LVector& levels, bool filled, int frame_colour, bool numbers) {
  TRACE_ROUTINE("CoreMesh::show_dbmesh");
  // The list is selected and unclipped even for an empty mesh, but the redraw at the end happens
  // only when there are nodes.
  d.select_list(1);
  d.unclip();
  if (nnodes == 0) return;
  show_mesh(d, window, x_label, y_label, levels, filled);
  if (frame_colour > 0) {
    d.pen_color(frame_colour);
    d.rect(window);
  }
  if (numbers) {
    d.text_color(black(), 0);
    d.text_align(0.5f, 0.5f);
    // A local element is used here, so numbering the cells leaves the shared one alone.
    CellElement e;
    char text[16];
    for (int c = 1; c <= ncells; ++c) {
      if (!cell_live(c)) continue;
      load_element(e, c);
      // Equal weights put the number in the middle of the cell: 1/3 on each vertex of a triangle.
      for (int k = 1; k <= nvert; ++k) e.point.lambda[k] = 1.0 / nvert;
      snprintf(text, sizeof text, "%d", c);
      d.text_at(xy(cell_point(c, e)), text);
    }
  }
  FDrawing::swap_redraw(d);
}

void CoreMesh::draw_node_boxes(Drawing& d, double s) {
  d.pen_color(black());
  for (int n = 1; n <= nnodes; ++n) {
    if (!node_live(n)) continue;
    const double x = pos[n].x, y = pos[n].y;
    // The pen returns to its first corner to close the square. With s = 0.2, a node at (1, 1) gets
    // a box from 0.9 to 1.1 both ways.
    d.move_xy(x - s / 2, y - s / 2);
    d.draw_xy(x + s / 2, y - s / 2);
    d.draw_xy(x + s / 2, y + s / 2);
    d.draw_xy(x - s / 2, y + s / 2);
    d.draw_xy(x - s / 2, y - s / 2);
  }
}
