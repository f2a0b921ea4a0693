// Which tetrahedra of a 3D problem a plot on a cut plane or on an extrusion surface shows:
// the cells the plane crosses (within the regions, layers and zoom window) or the cells with
// a face on the surface, marked with their nodes, sides and legs for the plot-mesh copy.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Region.h"
#include "mesh/CoreMesh.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotBaseMarks.h"
#include "plot/ZoomWindow.h"
#include "problem/PDEData.h"

namespace {

using plotbase::fit_clear;
using plotbase::holds;
using plotbase::covers;
using plotbase::max_widenings;
using plotbase::widen;

// Node bits of the cut selection.
enum : uint8_t { above = 1, below = 2, inside = 4, inside_x = 8, inside_y = 16 };

}  // namespace

// The mesh's own domain is preferred to the problem's, and its fuzz is used only when positive.
// Otherwise the extent decides: a span of 250 gives 2.5e-7, while a span of 0.01 or an empty mesh
// gives the floor of 1e-9.
double PlotBase::plot_tolerance(const CoreMesh& mesh) const {
  const Domain* d = mesh.domain ? mesh.domain : (pdelink ? pdelink->domain : nullptr);
  if (d && d->tolerances.fuzz > 0) return d->tolerances.fuzz;
  // Without a domain: a part in 1e9 of the mesh's extent.
  double span = 0;
  if (mesh.nnodes > 0) {
    DPoint3 lo = mesh.pos[1], hi = mesh.pos[1];
    for (int n = 2; n <= mesh.nnodes; ++n) {
      const DPoint3& p = mesh.pos[n];
      lo = DPoint3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = DPoint3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    span = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  }
  return 1e-9 * std::max(span, 1.0);
}

// Works in three stages: nodes are classified against the plane, crossing cells are collected as
// candidates, and the candidates are filtered by the window until enough are marked. Both project
// and gridmap work through refmesh, so it must be set to this mesh beforehand.
void PlotBase::map_3dcut_cells(const CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::map_3dcut_cells");
  auto poll = [&](int i) {
    if (pdelink && (i & 4095) == 0) pdelink->tick();
  };
  const double tol = plot_tolerance(mesh);
  // A copy is widened, so keepbox still holds the requested window afterwards.
  DRect2 window = keepbox;
  const int min_cells = pdelink ? pdelink->zoom_min_cells : 20;
  // A mesh of 12 cells with a minimum of 20 asks for 12, so the loop does not widen in search of
  // cells that do not exist.
  const int limit = std::min(mesh.ncells, min_cells);
  std::vector<uint8_t> flags(mesh.nnodes + 1, 0);
  std::vector<DPoint2> plotted;
  if (zoomed) plotted.resize(mesh.nnodes + 1);
  // The plot coordinates of the nodes do not change from pass to pass: they are found once.
  for (int i = 1; i <= mesh.nnodes; ++i) {
    poll(i);
    if (!mesh.node_live(i)) continue;
    const double d = cutplane.distance(mesh.pos[i]);
    uint8_t f = 0;
    // A node within tol of the plane gets both bits. A cell with distances 0, 0, 0 and 0.4 thus
    // has four nodes up and three down and is a candidate, although the plane only touches its
    // face.
    if (d > -tol) f |= above;
    if (d < tol) f |= below;
    flags[i] = f;
    if (!zoomed) continue;
    DPoint2 q = project(mesh.pos[i]);
    if (gridplot && plotlink && mesh.nodecells[i].length > 0) {
      // A node has no single cell of its own, so the first cell around it supplies the region and
      // the element in which the grid expressions are evaluated.
      const DPoint3 g = gridmap(DPoint3{q.x, q.y, 0}, mesh.nodecells[i][1], plotlink->region_exprs, eval);
      q = DPoint2{g.x, g.y};
    }
    plotted[i] = q;
  }
  // The candidates: selected cells the plane crosses, and (zoomed) their plotted extent, which
  // bounds the growth of the window.
  std::vector<int> candidates;
  DRect2 extent;
  extent.clear();
  for (int c = 1; c <= mesh.ncells; ++c) {
    poll(c);
    if (!mesh.cell_live(c) || !region_selected(mesh, c)) continue;
    int up = 0, down = 0;
    for (int k = 1; k <= 4; ++k) {
      const uint8_t f = flags[mesh.nodix(c, k)];
      up += (f & above) != 0;
      down += (f & below) != 0;
    }
    if (up < 1 || down < 1) continue;
    candidates.push_back(c);
    if (zoomed)
      for (int k = 1; k <= 4; ++k) extent.include(plotted[mesh.nodix(c, k)]);
  }
  int marked = 0, widenings = 0;
  for (;;) {
    // Marks, count and box start afresh in each pass, so the result belongs to the last window
    // alone.
    fit_clear(nodemark, mesh.nnodes);
    fit_clear(cellmark, mesh.ncells);
    fit_clear(sidemark, mesh.nsides);
    fit_clear(legmark, mesh.nlegs);
    // The box starts inverted so that the first marked node sets both ends of each range. It stays
    // inverted when no cell is marked.
    meshbox = DRect3{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    marked = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
      poll(static_cast<int>(i));
      const int c = candidates[i];
      if (zoomed) {
        uint8_t all = 0;
        bool in = false;
        for (int k = 1; k <= 4; ++k) {
          const DPoint2& q = plotted[mesh.nodix(c, k)];
          uint8_t f = 0;
          if (window.contains(q)) f |= inside;
          if (window.xmin < q.x && q.x < window.xmax) f |= inside_x;
          if (window.ymin < q.y && q.y < window.ymax) f |= inside_y;
          all |= f;
          in = in || (f & inside);
        }
        // A cell without a node in the window is still kept if some node lies in its x range and
        // some node, perhaps another, in its y range. For the window 0..1 by 0..1, nodes plotted
        // at (0.5, -3) and (5, 0.5) are enough. This catches cells larger than the window.
        if (!in && !((all & inside_x) && (all & inside_y))) continue;
      }
      cellmark.set(c);
      ++marked;
      for (int k = 1; k <= 4; ++k) {
        const int n = mesh.nodix(c, k);
        nodemark.set(n);
        const DPoint3& p = mesh.pos[n];
        meshbox.xmin = std::min(meshbox.xmin, p.x), meshbox.xmax = std::max(meshbox.xmax, p.x);
        meshbox.ymin = std::min(meshbox.ymin, p.y), meshbox.ymax = std::max(meshbox.ymax, p.y);
        meshbox.zmin = std::min(meshbox.zmin, p.z), meshbox.zmax = std::max(meshbox.zmax, p.z);
        if (mesh.validsides && mesh.sidix(c, k) > 0) sidemark.set(mesh.sidix(c, k));
      }
      if (mesh.validlegs)
        for (int l = 1; l <= 6; ++l)
          if (mesh.legix(c, l) > 0) legmark.set(mesh.legix(c, l));
    }
    // A window that already covers every candidate can gain none by growing; the pass
    // count bounds the growth when plot coordinates are not finite.
    if (!zoomed || marked >= limit || covers(window, extent) || !std::isfinite(window.xmax - window.xmin) ||
        ++widenings > max_widenings)
      break;
    // Reached at most max_widenings times, so there is at most one more marking pass than that.
    widen(window, extent);
  }
  if (pdelink) pdelink->tick();
}

// First collects the faces of the surface and the regions beside them, then marks the cells of
// those regions that have such a face. Without a domain or faces it returns with marks and lists
// empty and meshbox inverted.
void PlotBase::map_3dsurface_cells(const CoreMesh& mesh) {
  TRACE_ROUTINE("PlotBase::map_3dsurface_cells");
  fit_clear(nodemark, mesh.nnodes);
  fit_clear(cellmark, mesh.ncells);
  fit_clear(sidemark, mesh.nsides);
  fit_clear(legmark, mesh.nlegs);
  plotfaces.length = 0;
  plotregions.length = 0;
  meshbox = DRect3{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  const Domain* d = mesh.domain;
  if (!d || !d->faces) return;
  const FaceList& faces = *d->faces;
  const RegionList* regions = d->regions;
  auto region_ok = [&](int r) { return regions && r >= 1 && r <= regions->count; };
  for (int i = 1; i <= faces.count; ++i) {
    const Face& f = faces[i];
    if (f.kind != 1 || f.layer != onsurface) continue;
    if (OnRegion.length > 0 && !holds(OnRegion, f.base)) continue;
    plotfaces.push(static_cast<uint16_t>(i));
    const int r1 = f.regions[0], r2 = f.regions[1];
    if (OnLayer.length == 0) {
      // Without a layer selection a face adds at most one region, the higher numbered unless that
      // is void. Regions 4 and 7 give 7, or 4 if 7 is void. A face with nothing behind it,
      // numbered 0, gives its only region.
      int r = std::max(r1, r2);
      if (region_ok(r) && (*regions)[r].void_flag) r = std::min(r1, r2);
      if (r > 0 && !holds(plotregions, r)) plotregions.push(static_cast<uint16_t>(r));
    } else {
      // With layers listed both sides are candidates, and a face between two selected layers adds
      // both regions.
      for (int r : {r1, r2})
        if (r > 0 && region_ok(r) && holds(OnLayer, (*regions)[r].layer) && !holds(plotregions, r))
          plotregions.push(static_cast<uint16_t>(r));
    }
  }
  for (int c = 1; c <= mesh.ncells; ++c) {
    if (pdelink && (c & 4095) == 0) pdelink->tick();
    // The raw region number is compared here, since plotregions holds indices into the domain's
    // region list and not base regions.
    if (!mesh.cell_live(c) || !holds(plotregions, mesh.cellreg[c])) continue;
    bool mark = false;
    for (int k = 1; k <= 4; ++k) {
      const int id = mesh.side_bdid(c, k);
      if (id <= 0 || !holds(plotfaces, id)) continue;
      if (!zoomed) {
        mark = true;
        break;
      }
      bool in = false;
      for (int v = 0; v < 3 && !in; ++v) {
        // The window is tested on the node's own x and y, without projection, and z plays no part.
        // The face table counts from 0 while sides count from 1.
        const DPoint3& p = mesh.pos[mesh.nodix(c, mesh_tables::face3[k - 1][v])];
        in = keepbox.contains(DPoint2{p.x, p.y});
      }
      if (!in) break;
      mark = true;
    }
    if (!mark) continue;
    cellmark.set(c);
    // All four nodes are marked, including the one off the surface, so meshbox encloses whole
    // cells and reaches beyond the surface itself.
    for (int k = 1; k <= 4; ++k) {
      const int n = mesh.nodix(c, k);
      nodemark.set(n);
      const DPoint3& p = mesh.pos[n];
      meshbox.xmin = std::min(meshbox.xmin, p.x), meshbox.xmax = std::max(meshbox.xmax, p.x);
      meshbox.ymin = std::min(meshbox.ymin, p.y), meshbox.ymax = std::max(meshbox.ymax, p.y);
      meshbox.zmin = std::min(meshbox.zmin, p.z), meshbox.zmax = std::max(meshbox.zmax, p.z);
      if (mesh.validsides && mesh.sidix(c, k) > 0) sidemark.set(mesh.sidix(c, k));
    }
    if (mesh.validlegs)
      for (int l = 1; l <= 6; ++l)
        if (mesh.legix(c, l) > 0) legmark.set(mesh.legix(c, l));
  }
}
