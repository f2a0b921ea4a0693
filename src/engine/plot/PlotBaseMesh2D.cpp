// The plot mesh of a 2D problem: which computational cells a plot shows (regions, zoom
// window, frame), their copy refined to the plot's resolution, linearized, trimmed and split
// along materials; the deformed grid and the point map of grid plots.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/RunCapacity.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "expr/Tree.h"
#include "expr/TreeVector.h"
#include "mesh/CoreMesh.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotBaseMarks.h"
#include "plot/PlotMesh.h"
#include "plot/PlotTexts.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {

using plotbase::fit_clear;
using plotbase::holds;

// Sets bit i, growing the set when i lies beyond it.
void mark(BitVector& set, int i) {
  if (i <= 0) return;
  if (i > set.length) set.resize(i, i + i / 2 + 16);
  set.set(i);
}

}  // namespace

void PlotBase::include_cell(const CoreMesh& mesh, int cell) {
  mark(cellmark, cell);
  const int n = mesh.dim + 1;
  for (int k = 1; k <= n; ++k) {
    mark(nodemark, mesh.nodix(cell, k));
    if (mesh.validsides && k <= mesh.sidix.J) mark(sidemark, mesh.sidix(cell, k));
  }
}

void PlotBase::include_box(CoreMesh& mesh, BasisPoint& at, int32_t* corners, const DRect2& box) {
  TRACE_ROUTINE("PlotBase::include_box");
  const DPoint3 points[4] = {{box.xmin, box.ymin, 0}, {box.xmax, box.ymin, 0},
                             {box.xmax, box.ymax, 0}, {box.xmin, box.ymax, 0}};
  for (int i = 0; i < 4; ++i) {
    int c = mesh.finder.find_cell(mesh, at, points[i], true, 0, 0.001);
    if (c < 0) c = 0;
    if (c > 0) include_cell(mesh, c);
    corners[i + 1] = c;
  }
}

void PlotBase::map_2dplot_cells(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::map_2dplot_cells");
  fit_clear(nodemark, mesh.nnodes);
  fit_clear(cellmark, mesh.ncells);
  fit_clear(sidemark, mesh.nsides);
  const int nv = mesh.dim + 1;
  auto poll = [&](int i) {
    if (pdelink && (i & 4095) == 0) pdelink->tick();
  };
  if (OnRegion.length > 0) {
    // Every live cell of the listed regions; the window is applied later by trimming.
    for (int c = 1; c <= mesh.ncells; ++c) {
      poll(c);
      if (mesh.cell_live(c) && holds(OnRegion, mesh.cellreg[c] & 0xFFFF)) include_cell(mesh, c);
    }
  } else if (zoomed || framesmall) {
    for (int c = 1; c <= mesh.ncells; ++c) {
      poll(c);
      if (!mesh.cell_live(c)) continue;
      bool inside = false;
      for (int k = 1; k <= nv + 1 && !inside; ++k) {
        DPoint3 p = k <= nv ? mesh.pos[mesh.nodix(c, k)] : mesh.cell_point(c, *eval->cell);
        if (gridplot && plotlink) p = gridmap(p, c, plotlink->region_exprs, eval);
        inside = keepbox.contains(p);
      }
      if (inside) include_cell(mesh, c);
    }
    // Cells under the window's corners hold none of their test points in a small window.
    mesh.finder.build_finder(mesh, "map_2dplot_cells");
    include_box(mesh, *eval->point, ccorners, keepbox);
  } else {
    for (int c = 1; c <= mesh.ncells; ++c) {
      poll(c);
      if (mesh.cell_live(c)) include_cell(mesh, c);
    }
  }
  if (pdelink) pdelink->tick();
}

void PlotBase::pmesh_from_cmesh(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::pmesh_from_cmesh");
  map_2dplot_cells(mesh, eval);
  delete pmesh;
  pmesh = nullptr;
  pmesh = copy_pmesh(mesh, false);
  splittable = 1;
  if (npointx > 0) {
    const int p = mesh.basis ? std::max(1, static_cast<int>(mesh.basis->Ord)) : 1;
    const double area = (keepbox.xmax - keepbox.xmin) * (keepbox.ymax - keepbox.ymin);
    const double h = p * std::sqrt(std::fabs(area)) / npointx;
    if (h > 0) {
      check_refined_size(*pmesh, h);
      refine_2d_plotmesh(*pmesh, h);
    }
  }
  if (mesh.basis) {
    // The team is lent for the split and the growth of the arrays only, and taken back on
    // every way out.
    struct Lent {
      PlotMesh& mesh;
      ~Lent() { mesh.split_team = mesh.grow_team = nullptr; }
    } lent{*pmesh};
    pmesh->split_team = pmesh->grow_team = build_team;
    pmesh->linearize(*mesh.basis);
  }
  if (zoomed || framesmall) pmesh->trimbox(keepbox);
  pmesh->mesh_compress(23, 0);
  // Sides on interior boundaries within one material are feature lines of the picture.
  PlotMesh& m = *pmesh;
  if (m.validsides)
    for (int c = 1; c <= m.ncells; ++c) {
      if (pdelink && (c & 4095) == 0) pdelink->tick();
      if (!m.cell_live(c)) continue;
      for (int k = 1; k <= 3; ++k) {
        const int s = m.sidix(c, k);
        const int other = m.nabor(c, k);
        if (s > 0 && m.sbdid[s] > 0 && other > 0 && m.cellmat[other] == m.cellmat[c])
          m.sideflags[s] |= SideFlag::FEATURE;
      }
    }
  m.replicate2(refmesh);
  if (pdelink) pdelink->tick();
}

void PlotBase::check_refined_size(const PlotMesh& m, double h) const {
  double area = 0, live = 0;
  for (int j = 1; j <= m.ncells; ++j)
    if (m.cell_live(j)) {
      area += DPoint::area3(m.pos[m.nodix(j, 1)], m.pos[m.nodix(j, 2)], m.pos[m.nodix(j, 3)]);
      ++live;
    }
  // The refinement splits every cell larger than h^2 / 2, in passes that each split a cell
  // and its neighbour at most once: no more than four times the cells a pass.
  const double cells = std::min(area / (h * h * 0.5), live * std::pow(4.0, refine_passes));
  if (cells * plot_cell_bytes <= static_cast<double>(RunCapacity::memory_bytes())) return;
  char text[256];
  snprintf(text, sizeof text,
           "%s=%d asks for about %.3g plot cells, more than the memory of this run can hold",
           npoint_name ? npoint_name : "POINTS", npointx, cells);
  Parse_Error(npoint_where, text);
}

void PlotBase::refine_2d_plotmesh(PlotMesh& m, double h) {
  TRACE_ROUTINE("PlotBase::refine_2d_plotmesh");
  const double limit = h * h * 0.5;
  for (int pass = 1; pass <= refine_passes && m.ncells > 0; ++pass) {
    const int n = m.ncells;
    int splits = 0;
    for (int j = 1; j <= n; ++j) {
      if (!m.cell_live(j)) continue;
      const DPoint3 &a = m.pos[m.nodix(j, 1)], &b = m.pos[m.nodix(j, 2)], &c = m.pos[m.nodix(j, 3)];
      if (DPoint::area3(a, b, c) > limit && CoreRefine::bisect_cell2(m, j, 1) > 0) ++splits;
    }
    if (splits == 0) break;
  }
}

void PlotBase::deform_plot_mesh(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::deform_plot_mesh");
  PDEData* p = pdelink;
  // The solution the plot shows: a mode's eigenvector at time 0 for the plot of an
  // eigenmode (the current set when the problem holds no such vector), else the current one.
  const int mode = plotlink ? plotlink->mode : 0;
  if (p && mode > 0 && p->eigu && mode <= p->eigu->count)
    eval->set_solution(&(*p->eigu)[mode], 0);
  else if (p)
    eval->set_solution(p->current_solution, mode > 0 ? 0 : p->current_time);
  DRect2 window;
  window.clear();
  PlotMesh& m = *pmesh;
  BitVector done(m.nnodes);
  for (int i = 1; i <= m.ncells; ++i) {
    if (p && (i & 4095) == 0) p->tick();
    const int c = m.refcell[i];
    if (c <= 0) Exec_Error(plot_texts::invalid_cell_map);
    mesh.load_element(*eval->cell, c);
    for (int k = 1; k <= 3; ++k) {
      const int n = m.nodix(i, k);
      if (n <= 0 || done.test(n)) continue;
      eval->point->localize(m.refpos[n]);
      const double x = eval->eval_root(gonxtree), y = eval->eval_root(gonytree);
      if (zoombox.contains(m.pos[n].x, m.pos[n].y, zoombox.zmin)) window.include(DPoint2{x, y});
      m.pos[n].x = x;
      m.pos[n].y = y;
      done.set(n);
    }
  }
  if (window.xmin > window.xmax || window.ymin > window.ymax) {
    // No undeformed node in the window: the deformed mesh's own extent.
    for (int n = 1; n <= m.nnodes; ++n) window.include(DPoint2{m.pos[n].x, m.pos[n].y});
  }
  zoombox.xmin = window.xmin, zoombox.xmax = window.xmax;
  zoombox.ymin = window.ymin, zoombox.ymax = window.ymax;
  keepbox = window;
  if (p) p->tick();
}

DPoint3 PlotBase::gridmap(const DPoint3& point, int cell, const treeVECTOR2& exprs, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::gridmap");
  threadindex = static_cast<int16_t>(trace_record->index);
  CoreMesh* mesh = refmesh;
  if (mesh) mesh->load_element(*eval->cell, cell);
  // A flat plot of a 3D surface keeps its 3D point in the node; elsewhere the point itself
  // (or its place on a cut plane) is where the values are taken.
  DPoint3 at = point;
  if (oncutplane) at = unproject(DPoint2{point.x, point.y});
  eval->point->localize(at);
  const int r = eval->region();
  double v[2] = {0, 0};
  for (int e = 1; e <= 2; ++e) {
    const Tree* t = nullptr;
    if (e <= exprs.length) {
      const treeVECTOR& list = exprs[e];
      t = r >= 1 && r <= list.length ? list[r] : (list.length >= 1 ? list[1] : nullptr);
    }
    if (!t) Exec_Error(plot_texts::invalid_plot_data);
    if (t->valclass != Tree::Scalar) Parse_Error(t, plot_texts::invalid_plot_data);
    v[e - 1] = eval->eval_root(t);
  }
  return DPoint3{v[0], v[1], 0};
}
