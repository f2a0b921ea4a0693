// The spacing queries of the meshers: graded points along a segment, the spacing the mesh
// controls ask for at a boundary node, the spacing at a point implied by a region's border
// nodes (full scan, border tree or border boxes) and the construction of the border boxes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "geometry/DPoint.h"
#include "geometry/DRect3.h"
#include "mesh/BorderPointTree.h"
#include "mesh/BorderTree.h"
#include "mesh/CoreMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "vector/BitVector.h"

namespace {

// Zero entries and ids already in the set are skipped, so a control reached through several
// entities is evaluated once. The lists (2, 0, 5) and (5, 3) leave the set as 2, 5, 3.
void add_controls(LVector& set, const NVector& list) {
  for (int i = 1; i <= list.length; ++i)
    if (list[i] != 0 && !set.find(list[i])) set.push(list[i]);
}

}  // namespace

// Controls are numbered from 1, the vector from 0. A number out of range, or a mesh without a
// problem, gives 1e300, which drops out of the callers' std::min. A value of 0 means the spacing
// comes from the expression at p; a zero value with no expression stays 0 and ends in the error
// below.
double CoreMesh::control_spacing(int k, const DPoint3& p) const {
  if (!problem || k < 1 || k > static_cast<int>(problem->mesh_controls.size())) return 1e300;
  const PDEData::MeshControl& c = problem->mesh_controls[static_cast<size_t>(k) - 1];
  double s = c.value;
  if (s == 0) s = c.expression ? c.expression(p.x, p.y, p.z) : 0.0;
  // A spacing that is not a positive number would let a mesher march with a zero step.
  if (!(s > 0) || !std::isfinite(s)) {
    // The negated test above also catches NaN, which a plain s <= 0 would let through.
    char text[160];
    snprintf(text, sizeof text, bad_control_spacing, s, p.x, p.y, p.z);
    Exec_Error(text);
  }
  return s;
}

// The controls can lower h but not raise it: h = 0.5 with controls giving 0.2 and 0.8 returns 0.2.
// An empty list returns h as it came.
double CoreMesh::lower_by_controls(double h, const DPoint3& p, const NVector& controls) const {
  for (int i = 1; i <= controls.length; ++i)
    if (controls[i] != 0) h = std::min(h, control_spacing(controls[i], p));
  return h;
}

// Lays points from 0 to L so that each gap holds about the same share of the integral of
// 1/spacing. The spacing is tabulated on m even samples and summed, the sum is cut into n equal
// steps, and the steps are mapped back to distances by interpolation. With L = 1, a general
// spacing of 0.25, no end spacings, t = 0 and mincount 1, the table has 5 samples, the sum is 4
// and the points are 0, 0.25, 0.5, 0.75 and 1.
void CoreMesh::spreadout(DVector& dist, DVector& scal, const double spacing[3], int mincount, double L,
                         double t) {
  TRACE_ROUTINE("CoreMesh::spreadout");
  dist.name = "dist";
  scal.name = "scal";
  // A zero, negative or NaN length gives a single point at 0 with spacing 0, so callers must
  // expect arrays of length 1.
  if (!(L > 0)) {
    dist.resize(1, 1);
    scal.resize(1, 1);
    dist[1] = scal[1] = 0;
    return;
  }
  // spacing[1] holds along the whole segment, spacing[0] at its start and spacing[2] at its end.
  // An end value that is not positive falls back to the general one.
  const double general = spacing[1];
  const double h_start = spacing[0] > 0 ? spacing[0] : general;
  const double h_end = spacing[2] > 0 ? spacing[2] : general;
  const double h_min = std::min({general, h_start, h_end});
  if (!(h_min > 0) || !std::isfinite(h_min)) Exec_Error(bad_spread_spacing);
  // Capping the spacing at L keeps at least two samples when the spacing is longer than the
  // segment.
  const double m_real = L / std::min(h_min, L) + 1;
  // This test has to come before the cast: it keeps the count within int range and bounds the
  // tables.
  if (m_real > 1e8) Exec_Error(bad_spread_spacing);
  const int m = std::max(2, static_cast<int>(m_real));
  DVector distab, scaltab, sumn;
  distab.name = "distab";
  scaltab.name = "scaltab";
  sumn.name = "sumn";
  distab.resize(m, m);
  scaltab.resize(m, m);
  sumn.resize(m, m);
  for (int j = 1; j <= m; ++j) {
    const double u = (j - 1) * L / (m - 1);
    distab[j] = u;
    // The spacing grows from either end with slope t and is capped by the general one. With
    // h_start = 0.1 and t = 0.25, the start ramp reaches 0.2 at u = 0.4.
    scaltab[j] = std::min({u * t + h_start, (L - u) * t + h_end, general});
  }
  sumn[1] = 0;
  // The distance between two samples over their mean spacing is the fraction of a gap that fits
  // there, so sumn counts gaps from the start.
  for (int j = 2; j <= m; ++j) sumn[j] = sumn[j - 1] + (distab[j] - distab[j - 1]) / ((scaltab[j] + scaltab[j - 1]) * 0.5);
  const double total = sumn[m];
  // The count is rounded and the step adjusted to end exactly at L: a total of 3.6 gives 4 gaps of
  // 0.9 each in units of the sum. A larger mincount makes the gaps finer than the spacing asked
  // for.
  const int n = std::max({mincount, 1, static_cast<int>(std::lround(total))});
  const double step = total / n;
  dist.resize(n + 1, n + 1);
  scal.resize(n + 1, n + 1);
  // The targets rise with k, so j carries on from the previous point and the table is walked once.
  // Starting at 2 keeps j - 1 valid.
  int j = 2;
  for (int k = 0; k <= n; ++k) {
    const double target = k * step;
    while (j < m && sumn[j] < target) ++j;
    const double span = sumn[j] - sumn[j - 1];
    // The clamp absorbs rounding at the last point, where k * step may come out slightly above the
    // total.
    const double w = span > 0 ? std::clamp((target - sumn[j - 1]) / span, 0.0, 1.0) : 0;
    dist[k + 1] = distab[j - 1] + w * (distab[j] - distab[j - 1]);
    scal[k + 1] = scaltab[j - 1] + w * (scaltab[j] - scaltab[j - 1]);
  }
  // No spacing exceeds the gaps actually laid out.
  if (n >= 1) {
    scal[1] = std::min(scal[1], dist[2] - dist[1]);
    // An inner point is limited by the mean of its two gaps, an end point by its single gap. If
    // mincount halves gaps of 0.25, the inner spacings drop to 0.125 as well.
    for (int k = 2; k <= n; ++k) scal[k] = std::min(scal[k], (dist[k + 1] - dist[k - 1]) / 2);
    scal[n + 1] = std::min(scal[n + 1], dist[n + 1] - dist[n]);
  }
}

// The node's kind and boundary id pick a domain entity. The controls of that entity and of the
// ones it touches are pooled, and the least spacing they give at the node is returned, capped by
// default_spacing. Without a domain the pool stays empty and the default is returned.
double CoreMesh::border_feature(int node, Evaluator*) {
  TRACE_ROUTINE("CoreMesh::border_feature");
  if (node < 1 || node > nnodes || nodekind[node] == EntityKind::Interior) Exec_Error(interior_border_node);
  LVector set;
  const int id = nbdid[node];
  if (domain) {
    const Domain& d = *domain;
    // Numbers outside the domain's tables are ignored here and in the two lookups below, which
    // return null for them.
    auto region = [&](int r) {
      if (d.regions && r >= 1 && r <= d.regions->count) add_controls(set, (*d.regions)[r].spaces);
    };
    auto edge = [&](int e) -> const Edge* { return d.edges && e >= 1 && e <= d.edges->count ? &(*d.edges)[e] : nullptr; };
    auto face = [&](int f) -> const Face* { return d.faces && f >= 1 && f <= d.faces->count ? &(*d.faces)[f] : nullptr; };
    switch (nodekind[node]) {
      case EntityKind::Edge:
        if (const Edge* e = edge(id)) {
          add_controls(set, e->spaces);
          for (int i = 1; i <= e->regions.length; ++i) region(e->regions[i]);
          // Face numbers in an edge's list may carry a sign; the sign is dropped for the lookup,
          // as it is for a joint's edges below.
          for (int i = 1; i <= e->faces.length; ++i)
            if (const Face* f = face(std::abs(e->faces[i]))) add_controls(set, f->fspaces);
        }
        break;
      case EntityKind::Face:
        if (const Face* f = face(id)) {
          add_controls(set, f->fspaces);
          for (int r : f->regions) region(r);
        }
        break;
      case EntityKind::Joint:
        // A joint has no controls of its own: those of the regions and edges meeting there.
        if (d.joints && id >= 1 && id <= d.joints->count) {
          const Joint& j = (*d.joints)[id];
          for (int i = 1; i <= j.regions.length; ++i) region(j.regions[i]);
          for (int i = 1; i <= j.edges.length; ++i)
            if (const Edge* e = edge(std::abs(j.edges[i]))) add_controls(set, e->spaces);
        }
        break;
      default:
        break;
    }
  }
  double h = default_spacing;
  for (int i = 1; i <= set.length; ++i) h = std::min(h, control_spacing(set[i], pos[node]));
  return h;
}

// Each border node offers its own spacing plus grow times its distance from p, and the least offer
// wins. A node of spacing 0.1 at distance 2 with grow 0.25 offers 0.6. When mean is given, it
// receives the mean distance to the two nearest border nodes.
double CoreMesh::bspace_feature(const DPoint3& p, const LDVector& border, const NVector& controls,
                                Evaluator*, double* mean, const BorderTree* tree) {
  TRACE_ROUTINE("CoreMesh::bspace_feature");
  const double grow = problem ? problem->GROW2D : 0.25;
  double h = default_spacing;
  // The tree is used for a finite growth rate that is not negative; any other rate, NaN included,
  // goes to the scan.
  if (tree && !tree->empty() && grow >= 0 && std::isfinite(grow)) {
    if (mean) {
      double d1, d2;
      h = tree->least_and_nearest2(p, grow, h, d1, d2);
      *mean = (d1 + d2) / 2;
    } else {
      h = tree->least(p, grow, h);
    }
  } else {
    h = scan_border(p, border, grow, h, mean);
  }
  return lower_by_controls(h, p, controls);
}

// The keys of border are node numbers and its values are spacings; keys outside 1..nnodes are
// skipped. With fewer than two usable nodes the mean stays near 1e37, since d1 and d2 start there.
double CoreMesh::scan_border(const DPoint3& p, const LDVector& border, double grow, double h, double* mean) const {
  double d1 = 1e37, d2 = 1e37;
  for (int i = 1; i <= border.length; ++i) {
    const int n = border.keys[i];
    if (n <= 0 || n > nnodes) continue;
    const DPoint3& q = pos[n];
    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double candidate = grow * d + border.values[i];
    if (candidate < h) h = candidate;
    if (mean) {
      // The old nearest distance moves to second place. Distances 3, 1, 2 end as d1 = 1 and d2 =
      // 2, a mean of 1.5.
      if (d < d1) {
        d2 = d1;
        d1 = d;
      } else if (d < d2) {
        d2 = d;
      }
    }
  }
  if (mean) *mean = (d1 + d2) / 2;
  return h;
}

// Looks only at the entries listed for the box that holds p, instead of the whole border. A grid
// without boxes falls back to bspace_feature.
double CoreMesh::boxed_bspace_feature(const DPoint3& p, const LDVector& border, BoxGrid& grid,
                                      const NVector& controls, Evaluator* evaluator) {
  TRACE_ROUTINE("CoreMesh::boxed_bspace_feature");
  if (grid.nx == 0) return bspace_feature(p, border, controls, evaluator, nullptr);
  const double grow3 = problem ? problem->GROW3D : 0.25;
  // A full scan on request keeps the 3D growth rate.
  if (problem && problem->DOFULLBORDER)
    return lower_by_controls(scan_border(p, border, grow3, default_spacing, nullptr), p, controls);
  grid.gather(p, true);
  if (grid.gathered.length != 1) Exec_Error(too_many_border_boxes);
  const LVector& list = *grid.gathered.data[1];
  double h = default_spacing;
  for (int i = 1; i <= list.length; ++i) {
    // The lists hold positions in border, not node numbers, so border must be the list the grid
    // was built from.
    const int j = list[i];
    if (j < 1 || j > border.length) continue;
    const int n = border.keys[j];
    if (n <= 0 || n > nnodes) continue;
    h = std::min(h, grow3 * DPoint::distance(pos[n], p) + border.values[j]);
  }
  return lower_by_controls(h, p, controls);
}

// Returns the box size, or 0 when no boxes were made. It first takes the bounds and mean spacing
// of the border nodes, then sets up the grid, then fills the list of every box.
double CoreMesh::build_border_boxes(int r) {
  TRACE_ROUTINE("CoreMesh::build_border_boxes");
  if (r < 1 || r > borders.length || borders[r].length == 0) return 0;
  const LDVector& border = borders[r];
  // The limits start inverted so that the first node included sets both ends.
  DRect3 box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  borders_ready = 0;
  double sum = 0;
  int used = 0;
  for (int i = 1; i <= border.length; ++i) {
    const int n = border.keys[i];
    if (n <= 0 || n > nnodes) continue;
    box.include(pos[n]);
    sum += border.values[i];
    ++used;
  }
  if (domain && domain->regions && r <= domain->regions->count) {
    double* b = (*domain->regions)[r].box;
    b[0] = box.xmin, b[1] = box.ymin, b[2] = box.zmin, b[3] = box.xmax, b[4] = box.ymax, b[5] = box.zmax;
  }
  const double mean = used ? sum / used : 0;
  // Boxes of size 0 would be meaningless: the queries scan the whole list instead.
  if (!(mean > 0) || !std::isfinite(mean)) return 0;
  const uint32_t started = GlobalData::clock_ms();
  if (boxgrids.count < r) boxgrids.resize(r, r);
  BoxGrid& grid = boxgrids[r];
  // The mean spacing is handed to the setup as the size wanted; the delta it returns is the size
  // used for all centres, cells and bounds below.
  const double delta = grid.setup(box, 0, mean);
  const double grow3 = problem ? problem->GROW3D : 0.25;
  // Each box lists the entries that may give the least spacing anywhere in it: those whose
  // node lies in it or whose spacing at its centre is below the least there plus the growth
  // across one box, and the two entries that held the least last in list order.
  BitVector bits;
  bits.resize(border.length + 1, border.length + 1);
  auto scan_box = [&](LVector& list, const DPoint3& c, const DRect3& cell) {
    double centre = default_spacing;
    for (int e = 1; e <= border.length; ++e) {
      const int n = border.keys[e];
      if (n > 0 && n <= nnodes) centre = std::min(centre, border.values[e] + grow3 * DPoint::distance(c, pos[n]));
    }
    // With delta 0.4, growth 0.25 and a least of 0.3 at the centre, V is 0.4: an entry worth 0.35
    // there is listed, one worth 0.45 is not unless its node lies in the cell or it is one of the
    // two holders.
    const double V = delta * grow3 + centre;
    bits.clear_all();
    double least = 1e37;
    int holder = 0, before = 0;
    for (int e = 1; e <= border.length; ++e) {
      const int n = border.keys[e];
      if (n <= 0 || n > nnodes) continue;
      const double d = grow3 * DPoint::distance(c, pos[n]) + border.values[e];
      if (cell.contains(pos[n]) || V > d) bits.set(e);
      if (d < least) {
        least = d;
        // The entry before is the previous holder, not the second least: values 5, 3, 4 leave
        // entry 2 as holder and entry 1 before it. On a tie the first entry stays.
        before = holder;
        holder = e;
      }
    }
    if (holder) bits.set(holder);
    if (before) bits.set(before);
    list.length = 0;
    for (int e = 1; e <= border.length; ++e)
      if (bits.test(e)) list.push(e);
  };
  // The same lists from a tree over the entries: the holder is the first entry of least
  // value, the one before it the first of least value among the entries ahead of it.
  BorderPointTree tree;
  std::vector<int> found;
  auto tree_box = [&](LVector& list, const DPoint3& c, const DRect3& cell) {
    double value = 0;
    int holder = tree.least(c, 0, value);
    const double centre = holder && value < default_spacing ? value : default_spacing;
    // The limit 1e37 is the starting least of scan_box, so both ways reject the same holders.
    if (holder && !(value < 1e37)) holder = 0;
    int before = holder ? tree.least(c, holder, value) : 0;
    if (before && !(value < 1e37)) before = 0;
    found.clear();
    tree.collect(c, delta * grow3 + centre, cell, found);
    if (holder) found.push_back(holder);
    if (before) found.push_back(before);
    // Sorting and removing repeats gives the ascending entry order that the bit vector gives in
    // scan_box.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    list.length = 0;
    for (const int e : found) list.push(e);
  };
  const bool use_tree = grow3 > 0 && std::isfinite(grow3) && std::isfinite(default_spacing);
  if (use_tree) tree.build(border, pos, nnodes, grow3);
  for (int k = 1; k <= grid.nz; ++k)
    for (int j = 1; j <= grid.ny; ++j)
      for (int i = 1; i <= grid.nx; ++i) {
        // Boxes count from 1, so the centre is half a box back: with origin 0 and delta 0.4, box 2
        // has its centre at 0.6 and spans 0.4 to 0.8.
        const DPoint3 c{grid.origin_x + (i - 0.5) * delta, grid.origin_y + (j - 0.5) * delta,
                        grid.origin_z + (k - 0.5) * delta};
        const DRect3 cell{c.x - delta / 2, c.y - delta / 2, c.z - delta / 2, c.x + delta / 2, c.y + delta / 2, c.z + delta / 2};
        if (use_tree) tree_box(grid.box(i, j, k), c, cell);
        else scan_box(grid.box(i, j, k), c, cell);
      }
  if (problem && problem->timing) log_line("borderboxes TIME = %d MS\n", static_cast<int>(GlobalData::clock_ms() - started));
  // Raised only once every list is filled; it was cleared before the work began.
  borders_ready = 1;
  return delta;
}
