// The tetrahedron copy of a 3D plot kept to the plot plane or surface: cells off the plane
// (or without a face on the surface) and outside the zoom window go, and cells too large or
// too curved for the plot are split before the copy is cut or laid flat.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotBaseMarks.h"
#include "plot/PlotMesh.h"
#include "plot/ZoomWindow.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {

using plotbase::holds;
using plotbase::covers;
using plotbase::max_widenings;
using plotbase::widen;

// The six legs of a tetrahedron by local vertex pairs.
constexpr int tet_pairs[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

}  // namespace

void PlotBase::trim_3d_plotmesh(PlotMesh& m, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::trim_3d_plotmesh");
  auto poll = [&](int i) {
    if (pdelink && (i & 4095) == 0) pdelink->tick();
  };
  const bool cut = onsurface < 1;
  const double tol = plot_tolerance(m);
  DRect2 window = keepbox;
  const int min_cells = pdelink ? pdelink->zoom_min_cells : 20;
  const int limit = std::min(m.ncells, min_cells);
  // Which cells lie on the plot plane or surface, and (zoomed) the plot coordinates of every
  // node of such a cell; the window grows no further than their extent.
  std::vector<uint8_t> on(m.ncells + 1, 0);
  std::vector<DPoint2> plotted;
  std::vector<uint8_t> placed;
  if (zoomed) plotted.resize(m.nnodes + 1), placed.assign(m.nnodes + 1, 0);
  DRect2 extent;
  extent.clear();
  for (int c = 1; c <= m.ncells; ++c) {
    poll(c);
    if (cut) {
      int low = 0, high = 0;
      for (int k = 1; k <= 4; ++k) {
        const double d = cutplane.distance(m.pos[m.nodix(c, k)]);
        low += d < tol;
        high += d > -tol;
      }
      on[c] = low >= 1 && high >= 1;
    } else {
      for (int k = 1; k <= 4 && !on[c]; ++k) {
        const int id = m.side_bdid(c, k);
        on[c] = id > 0 && holds(plotfaces, id);
      }
    }
    if (!on[c] || !zoomed) continue;
    for (int k = 1; k <= 4; ++k) {
      const int n = m.nodix(c, k);
      if (!placed[n]) {
        const DPoint3& p = m.pos[n];
        DPoint2 q = cut ? project(p) : DPoint2{p.x, p.y};
        if (gridplot && plotlink) {
          // A surface base evaluates the grid map at the node's own 3D point; a cut base at
          // its plot point, which the map takes back onto the plane.
          const DPoint3 g = gridmap(cut ? DPoint3{q.x, q.y, 0} : p, m.refcell[c], plotlink->region_exprs, eval);
          q = DPoint2{g.x, g.y};
        }
        plotted[n] = q;
        placed[n] = 1;
      }
      extent.include(plotted[n]);
    }
  }
  int widenings = 0;
  for (;;) {
    int live = 0;
    for (int c = 1; c <= m.ncells; ++c) {
      poll(c);
      bool keep = on[c] != 0;
      if (keep && zoomed) {
        keep = false;
        for (int k = 1; k <= 4 && !keep; ++k) keep = window.contains(plotted[m.nodix(c, k)]);
      }
      if (keep) {
        m.cellflags[c] |= CellFlag::LIVE;
        ++live;
      } else {
        m.cellflags[c] &= ~CellFlag::LIVE;
      }
    }
    if (!zoomed || live >= limit || covers(window, extent) || !std::isfinite(window.xmax - window.xmin) ||
        ++widenings > max_widenings)
      break;
    widen(window, extent);
  }
  for (int n = 1; n <= m.nnodes; ++n) m.delete_node(n);
  for (int s = 1; s <= m.nsides; ++s) m.sideflags[s] &= ~SideFlag::LIVE;
  for (int l = 1; l <= m.nlegs; ++l) m.legflags[l] &= ~LegFlag::LIVE;
  for (int c = 1; c <= m.ncells; ++c) {
    poll(c);
    if (!m.cell_live(c)) continue;
    for (int k = 1; k <= 4; ++k) {
      m.nodeflags[m.nodix(c, k)] |= NodeFlag::LIVE;
      if (m.validsides && m.sidix(c, k) > 0) m.sideflags[m.sidix(c, k)] |= SideFlag::LIVE;
    }
    if (m.validlegs)
      for (int l = 1; l <= 6; ++l)
        if (m.legix(c, l) > 0) m.legflags[m.legix(c, l)] |= LegFlag::LIVE;
  }
  m.mesh_compress(23, 0);
}

void PlotBase::refine_3d_plotmesh(PlotMesh& m, Evaluator* eval, double a, double b) {
  TRACE_ROUTINE("PlotBase::refine_3d_plotmesh");
  if (a <= 0 && b <= 0) return;
  const double volume_limit = 2 * 0.11785 * a * a * a, square_limit = a * a;
  for (int pass = 1; pass <= refine_passes && m.ncells > 0; ++pass) {
    const int count = m.ncells;
    int splits = 0;
    for (int j = 1; j <= count; ++j) {
      if (pdelink && (j & 4095) == 0) pdelink->tick();
      if (!m.cell_live(j)) continue;
      bool split = false;
      if (a > 0) {
        const DPoint3* p[4];
        for (int k = 0; k < 4; ++k) p[k] = &m.pos[m.nodix(j, k + 1)];
        double squares = 0;
        for (const auto& e : tet_pairs) {
          const DPoint3 &u = *p[e[0] - 1], &v = *p[e[1] - 1];
          squares += (u.x - v.x) * (u.x - v.x) + (u.y - v.y) * (u.y - v.y) + (u.z - v.z) * (u.z - v.z);
        }
        // The cells' orientation is not relied on: the measure is the volume's size.
        split = std::fabs(tet_volume(*p[0], *p[1], *p[2], *p[3])) > volume_limit || squares / 6 > square_limit;
      } else if (m.cellflags[j] & CellFlag::WARPED) {
        for (int l = 1; l <= 6 && !split; ++l) {
          const int leg = m.validlegs ? m.legix(j, l) : 0;
          if (leg <= 0 || !(m.legflags[leg] & LegFlag::WARPED) || leg > m.bulge.length) continue;
          int u = 0, v = 0;
          m.leg_nodes(u, v, j, l);
          split = DPoint::length(m.bulge[leg]) > b * DPoint::distance(m.pos[u], m.pos[v]);
        }
      }
      if (split && CoreRefine::subdivide3(m, j, 0) > 0) ++splits;
    }
    // One trim per pass that split: the pieces off the plane go at once.
    if (splits == 0) break;
    trim_3d_plotmesh(m, eval);
  }
}
