// Grid plots of a 2D problem: the plot mesh drawn with its nodes at the values of two
// coordinate expressions (kind 3), optionally painted by region or material and numbered, and
// the 3D view of the mesh for three expressions (kind 4).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "draw/FDrawing.h"
#include "draw/Palette.h"
#include "mesh/CompMesh.h"
#include "plot/CellOutline.h"
#include "plot/DoPlot.h"
#include "plot/ExpressionTrees.h"
#include "plot/MeshPlot.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

namespace {

// Widens an empty extent [lo, hi] (a coordinate expression constant over the mesh) so that
// the frame has a scale: by a twentieth of the other extent, or of the value, or by 0.05.
void open_extent(double& lo, double& hi, double other) {
  if (hi > lo) return;
  const double half = 0.05 * std::max({std::fabs(other), std::fabs(lo), 1.0});
  lo -= half;
  hi += half;
}

// The number of regions (by region) or materials painted: the domain's count, or the
// largest number a plot cell carries when that is greater.
int paint_count(const PlotMesh& m, bool by_region) {
  int n = 0;
  const Domain* domain = m.source_mesh ? m.source_mesh->domain : m.domain;
  if (domain) n = by_region ? (domain->regions ? domain->regions->count : 0) : domain->nmaterials;
  for (int c = 1; c <= m.ncells; ++c)
    if (m.cell_live(c)) n = std::max(n, by_region ? m.cellreg[c] & 0xFFFF : m.cellmat[c]);
  return n;
}

}  // namespace

void MeshPlot::grid_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "MeshPlot::grid_frame");
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  plotbase->plotlink = this;
  const bool valid = P.mesh && exprs.length >= 2 && plotbase->validate_plotmesh(*P.mesh, eval);
  if (!valid) {
    if (!print_only) {
      empty_plot();
      FDrawing::swap_redraw(drawing);
    }
    P.test_interrupt(thread);
    return;
  }
  coord_values.Resize(2, 2);
  ExpressionTrees first, second;
  plotbase->build_contour_data(coord_values[1], second_range, first.of(*this, 1), eval, false, false);
  plotbase->build_contour_data(coord_values[2], third_range, second.of(*this, 2), eval, false, false);
  if (!print_only) {
    const DRect3& z = plotbase->zoombox;
    window = DRect2{z.xmin, z.ymin, z.xmax, z.ymax};
    mesh_plot(window, coord_values, second_range, third_range);
    plot_labels(1, nullptr, eval);
    FDrawing::swap_redraw(drawing);
    if (new_frame) check_bmp();
  }
  P.test_interrupt(thread);
}

void MeshPlot::grid3_frame(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "MeshPlot::grid3_frame");
  plot_setup(new_frame, eval, eval2);
  PDEData& P = *problem;
  const int thread = find_thread_record(-1) ? find_thread_record(-1)->index : 0;
  plotbase->plotlink = this;
  if (!print_only && P.mesh) {
    DoPlot::show_3d_mesh(*P.mesh, drawing, viewpoint, eval, P.settings.PAINTGRID, true, true, 0, 0, 0, 0, true);
    // The page's title and status lines, as on every other page.
    plot_labels(1, nullptr, eval);
    FDrawing::swap_redraw(drawing);
    // The page exports of a new frame, as every other kind writes them.
    if (new_frame) check_bmp();
  }
  P.test_interrupt(thread);
}

void Plot::mesh_plot(const DRect2& given, const DVector2& values, const ValueRange& xr, const ValueRange& yr) {
  TraceGuard trace(find_thread_record(-1), "Plot::mesh_plot");
  PlotBase& B = *plotbase;
  const PlotMesh& M = *B.pmesh;
  const DVector &xv = values[1], &yv = values[2];
  drawing.style = &style;
  DRect2 w = given;
  if (!B.zoomed && !B.framed) {
    w = DRect2{xr.min, yr.min, xr.max, yr.max};
    open_extent(w.xmin, w.xmax, w.ymax - w.ymin);
    open_extent(w.ymin, w.ymax, w.xmax - w.xmin);
  }
  B.keepbox = w;
  drawing.select_list(list_label);
  drawing.contour_legend(DVector(), false, false, false, titles, 0, 0, 0);
  drawing.select_list(list_data);
  drawing.frame_plot(w, logscale & 3, !B.zoomed, B.axlabel.c_str(), B.aylabel.c_str());
  drawing.clip(w);

  // Segments per side: the plot mesh's basis order when its node table holds the outline
  // nodes, else straight sides.
  int segments = M.basis ? M.basis->Ord : 1;
  if (segments < 1 || segments > 3 || M.nodix.J < 3 * segments) segments = 1;
  const std::span<const int> order = cell_outline::order(segments);
  DPoint2Vector outline;
  outline.resize(0, static_cast<int>(order.size()));
  auto load_outline = [&](int c) {
    outline.resize(0, outline.limit());
    for (int v : order) {
      const int n = M.nodix(c, v);
      outline.push(DPoint2{xv[n], yv[n]});
    }
  };
  auto live_neighbour = [&](int c, int k) {
    const int n = M.nabor(c, k);
    return n >= 1 && n <= M.ncells && M.cell_live(n) ? n : 0;
  };

  if (painted) {
    const bool by_region = B.byregion != 0;
    const int count = paint_count(M, by_region);
    for (int c = 1; c <= M.ncells; ++c) {
      if (!M.cell_live(c)) continue;
      const int number = by_region ? M.cellreg[c] & 0xFFFF : M.cellmat[c];
      const int colour = PlotStyle::level_colour(&style, number, count);
      load_outline(c);
      drawing.set_colors(colour, colour);
      drawing.polygon_fill(outline);
    }
  }

  // Per computational cell: three times the plot cells that came from it and the sum of
  // their corners. 32-bit counts: one cell may be cut into very many plot cells.
  const CoreMesh* source = B.refmesh;
  if (!source && problem) source = problem->mesh;
  const int sources = source ? source->ncells : 0;
  std::vector<int32_t> counts;
  std::vector<DPoint2> sums;
  if (labelcells) {
    counts.assign(sources + 1, 0);
    sums.assign(sources + 1, DPoint2{0, 0});
  }

  const int black = process_palette().black;
  drawing.set_colors(black, black);
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    if (labelcells && c <= M.refcell.length) {
      const int r = M.refcell[c];
      if (r >= 1 && r <= sources) {
        counts[r] += 3;
        for (int k = 1; k <= 3; ++k) {
          const DPoint3& p = M.pos[M.nodix(c, k)];
          sums[r].x += p.x;
          sums[r].y += p.y;
        }
      }
    }
    load_outline(c);
    if (nolines) {
      for (int k = 1; k <= 3; ++k) {
        const int n = live_neighbour(c, k);
        const bool border = n == 0 || (B.byregion && (M.cellreg[n] & 0xFFFF) != (M.cellreg[c] & 0xFFFF)) ||
                            M.cellmat[n] != M.cellmat[c];
        if (border) drawing.polyline_range(&outline[1], (k - 1) * segments, segments + 1);
      }
    } else if (segments == 1) {
      for (int k = 1; k <= 3; ++k) {
        const int n = live_neighbour(c, k);
        if (n == 0 || M.refcell[n] != M.refcell[c]) drawing.line(outline[k], outline[k + 1]);
      }
    } else {
      drawing.polyline(outline);
    }
  }

  if (labelnodes && source && source->dim == 2) {
    drawing.text_color(black, 0);
    drawing.text_align(0.5f, 0.5f);
    char text[16];
    for (int j = 1; j <= source->nnodes; ++j) {
      std::snprintf(text, sizeof text, "%d", j);
      drawing.text_at(DPoint2{source->pos[j].x, source->pos[j].y}, text);
    }
  }
  if (labelcells) {
    drawing.text_color(black, 0);
    drawing.text_align(0.5f, 0.5f);
    char text[16];
    for (int j = 1; j <= sources; ++j) {
      if (!source->cell_live(j) || counts[j] == 0) continue;
      std::snprintf(text, sizeof text, "%d", j);
      drawing.text_at(DPoint2{sums[j].x / counts[j], sums[j].y / counts[j]}, text);
    }
  }
  drawing.unclip();
}
