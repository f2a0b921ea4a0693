// Straight FROM..TO plot paths: the path's geometry (end points, direction, the planes that
// meet in it), which computational cells it meets, and the abscissa of a lineout node by the
// base's axis tag. The lineout builder and the elevation plot ask these questions.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotBaseMarks.h"
#include "plot/PlotMesh.h"
#include "plot/PlotTexts.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

using plotbase::fit_clear;
using plotbase::holds;

// The coefficient arrays are used from index 1, so pcoef and qcoef can be passed as they are. The
// offset in element 4 is left to the caller to add.
double dot3(const double* n, const DPoint3& p) { return n[1] * p.x + n[2] * p.y + n[3] * p.z; }

}  // namespace

// Sets everything the other path methods read: end points, length, unit direction, axis tag and
// plane coefficients. It has to run before elevation_project or cut_cell. Coincident end points
// are reported before the division by L.
void PlotBase::fromtopoints(const Tree* from, const Tree* to, const TextLoc& where, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::fromtopoints");
  const int dims = pdelink ? pdelink->dimension : (refmesh ? refmesh->dim : 2);
  eval->eval_point(epoint1, from, dims);
  eval->eval_point(epoint2, to, dims);
  DPoint3 d{epoint2.x - epoint1.x, epoint2.y - epoint1.y, epoint2.z - epoint1.z};
  const double L = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (L == 0) Parse_Error(where, plot_texts::zero_axis);
  eleng = L;
  edir = DPoint3{d.x / L, d.y / L, d.z / L};
  // The tag follows the path's present direction (a path that turns between frames changes
  // its abscissa); a 1D problem keeps its own (the x axis, or the grid plot's tag).
  if (dims != 1) {
    // Two components of a unit vector cannot both exceed 0.95, since their squares would sum to
    // more than 1, so at most one axis is chosen. Tag 0 stays for a slanted path such as (0.6,
    // 0.8).
    axistag = 0;
    if (std::fabs(edir.x) > 0.95) axistag = 1;
    if (std::fabs(edir.y) > 0.95) axistag = 2;
  }
  if (dims == 3) {
    const double ax = std::fabs(edir.x), ay = std::fabs(edir.y), az = std::fabs(edir.z);
    double n[3];
    // The normal with a zero in the direction's smallest component.
    if (ax <= ay && ax <= az) {
      // The smallest component has a square of at most 1/3, so C is at least about 0.816 and the
      // divisions below cannot blow up. Direction (0.6, 0.8, 0) takes the last branch with C = 1
      // and gives the normal (0.8, -0.6, 0).
      const double C = std::sqrt(1 - edir.x * edir.x);
      n[0] = 0, n[1] = edir.z / C, n[2] = -edir.y / C;
    } else if (ay <= ax && ay <= az) {
      const double C = std::sqrt(1 - edir.y * edir.y);
      n[0] = -edir.z / C, n[1] = 0, n[2] = edir.x / C;
    } else {
      const double C = std::sqrt(1 - edir.z * edir.z);
      n[0] = edir.y / C, n[1] = -edir.x / C, n[2] = 0;
    }
    pcoef[1] = n[0], pcoef[2] = n[1], pcoef[3] = n[2];
    pcoef[4] = -dot3(pcoef, epoint1);
    if (az > 0.95) axistag = 3;
    // The second normal is the direction crossed with the first. Both are of unit length, so the
    // plane expressions are true distances that cut_cell can compare with its tolerance.
    qcoef[1] = edir.y * n[2] - edir.z * n[1];
    qcoef[2] = edir.z * n[0] - edir.x * n[2];
    qcoef[3] = edir.x * n[1] - edir.y * n[0];
    qcoef[4] = -dot3(qcoef, epoint1);
  } else {
    // Outside 3D one line is enough. The second plane is not set here, and cut_cell reads it for
    // 3D meshes only.
    pcoef[1] = edir.y, pcoef[2] = -edir.x, pcoef[3] = 0;
    pcoef[4] = -(edir.y * epoint1.x - edir.x * epoint1.y);
  }
}

// Signed distance along the path: 0 at epoint1, eleng at epoint2, negative before the start. This
// holds only because edir has unit length.
double PlotBase::elevation_project(const DPoint3& p) const {
  return (p.x - epoint1.x) * edir.x + (p.y - epoint1.y) * edir.y + (p.z - epoint1.z) * edir.z;
}

bool PlotBase::cut_cell(const CoreMesh& mesh, int cell, double t) const {
  const int nv = mesh.dim + 1;
  auto straddles = [&](const double* c) {
    // A node within t of the plane counts on both sides, so a cell that merely touches the path is
    // taken. With t = 0 a node on the plane counts as above only, and of two cells sharing an edge
    // on the path just the one below it passes.
    int below = 0, above = 0;
    for (int k = 1; k <= nv; ++k) {
      const double g = dot3(c, mesh.pos[mesh.nodix(cell, k)]) + c[4];
      below += g < t;
      above += g >= -t;
    }
    return below > 0 && above > 0;
  };
  if (!straddles(pcoef)) return false;
  if (mesh.dim == 3 && !straddles(qcoef)) return false;
  // Rejects cells lying wholly before the start or wholly past the end. A cell longer than the
  // path still passes: projections -1 and 12 on a path of length 10 satisfy one count each.
  int after_start = 0, before_end = 0;
  for (int k = 1; k <= nv; ++k) {
    const double s = elevation_project(mesh.pos[mesh.nodix(cell, k)]);
    after_start += s >= -t;
    before_end += s <= eleng + t;
  }
  return after_start > 0 && before_end > 0;
}

bool PlotBase::region_selected(const CoreMesh& mesh, int cell) const {
  if (OnRegion.length == 0 && OnLayer.length == 0) return true;
  const int r = mesh.cellreg[cell];
  // Fallback decoding of the region number: 0x20003 gives base 3 and layer 2. A number that
  // indexes the domain's region list takes both values from its record instead.
  int base = r & 0xFFFF, layer = r >> 16;
  const RegionList* regions = mesh.domain ? mesh.domain->regions : nullptr;
  if (regions && r >= 1 && r <= regions->count) {
    base = (*regions)[r].base_region;
    layer = (*regions)[r].layer;
  }
  if (OnRegion.length > 0 && !holds(OnRegion, base)) return false;
  if (OnLayer.length > 0 && !holds(OnLayer, layer)) return false;
  return true;
}

void PlotBase::map_lineplot_cells(const CoreMesh& mesh) {
  TRACE_ROUTINE("PlotBase::map_lineplot_cells");
  fit_clear(cellmark, mesh.ncells);
  fit_clear(nodemark, mesh.nnodes);
  fit_clear(sidemark, mesh.nsides);
  fit_clear(legmark, mesh.nlegs);
  const double t = mesh.domain ? mesh.domain->tolerances.fuzz : 0.0;
  const double lo = std::min(epoint1.x, epoint2.x), hi = std::max(epoint1.x, epoint2.x);
  const int nv = mesh.dim + 1;
  for (int i = 1; i <= mesh.ncells; ++i) {
    if (!mesh.cell_live(i)) continue;
    if (pdelink && (i & 4095) == 0) pdelink->tick();
    if (!region_selected(mesh, i)) continue;
    if (mesh.dim == 1) {
      const int a = mesh.nodix(i, 1), b = mesh.nodix(i, 2);
      // A segment may run either way: its own smaller and larger x bound it.
      const double xa = std::min(mesh.pos[a].x, mesh.pos[b].x), xb = std::max(mesh.pos[a].x, mesh.pos[b].x);
      // Closed intervals: a segment that only touches an end of the path is marked. For a path
      // from 2 to 5, a segment from 6 to 5 has xa = 5 and is taken.
      if (lo <= xb && hi >= xa) {
        cellmark.set(i);
        nodemark.set(a);
        nodemark.set(b);
      }
      continue;
    }
    if (!cut_cell(mesh, i, t)) continue;
    cellmark.set(i);
    for (int k = 1; k <= nv; ++k) {
      nodemark.set(mesh.nodix(i, k));
      if (mesh.validsides && k <= mesh.sidix.J && mesh.sidix(i, k) > 0) sidemark.set(mesh.sidix(i, k));
    }
    if (mesh.dim == 3 && mesh.validlegs)
      for (int k = 1; k <= 6; ++k)
        if (mesh.legix(i, k) > 0) legmark.set(mesh.legix(i, k));
  }
  if (pdelink) pdelink->tick();
}

double PlotBase::plot_spot(int node, bool log) const {
  const PlotMesh& m = *pmesh;
  double v = 0;
  switch (axistag) {
    case 0:
    case 8: v = m.pos[node].x; break;
    case 1: v = m.refpos[node].x; break;
    case 2: v = m.refpos[node].y; break;
    case 3: v = m.refpos[node].z; break;
    default: Exec_Error(plot_texts::illegal_axis_tag);
  }
  if (!log) return v;
  // A non-positive abscissa on a log axis sits at the axis's lower bound, never at -inf.
  if (!(v > 0)) v = fitbox.xmin > 0 ? fitbox.xmin : std::numeric_limits<double>::min();
  return std::log(v);
}

double PlotBase::boxer1(const DPoint3& point, double distance) {
  double v = 0;
  switch (axistag) {
    case 0: v = distance; break;
    case 1:
    case 8: v = point.x; break;
    case 2: v = point.y; break;
    case 3: v = point.z; break;
    default: Exec_Error(plot_texts::illegal_axis_tag);
  }
  // The range only grows, so a fresh axis needs fitbox reset first. A NaN value leaves both bounds
  // unchanged, because min and max then keep their first argument. The result is the running
  // maximum, not this point's abscissa.
  fitbox.xmin = std::min(fitbox.xmin, v);
  fitbox.xmax = std::max(fitbox.xmax, v);
  return fitbox.xmax;
}
