// The front mesher base: construction of the owned front, the plane mapping, the layout-node
// lookup and the progress report.
#include "meshgen/NodeFront.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "draw/Drawing.h"
#include "geometry/DGeom.h"
#include "geometry/DPoint.h"
#include "geometry/DRect2.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"

namespace {

// A vector of zero length comes back unchanged, which avoids a division by zero.
DPoint3 unit(const DPoint3& a) {
  const double r = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return r > 0 ? DPoint3{a.x / r, a.y / r, a.z / r} : a;
}

double dot(const DPoint3& a, const DPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

NodeFront::NodeFront(PDEData& job_, CompMesh* target_, Domain* domain_, int kind, double spacing_a,
                     double spacing_b)
    : thread(current_thread_index(-1)), job(job_), domain(domain_), target(target_) {
  TRACE_ROUTINE("NodeFront::construct");
  front = std::make_unique<FrontMesh>(&job, kind, job.parentcheck, 1.75, 0.0);
  front->parentmesh = target;
  front->frontdomain = domain;
  front->keepscale = 1;
  front->set_dim_order(1, 1, 1);
  front->maxdim = 3;
  // The spacing arguments count only when there is no domain.
  default_spacing = domain ? domain->default_spacing : spacing_a;
  second_spacing = domain ? domain->second_spacing : spacing_b;
  progress.bind(job.console ? nullptr : job.side_panel);
}

NodeFront::~NodeFront() = default;

// With n = (0, 0, 1) and v = (0, 1, 0) the cross product gives u = (1, 0, 0). The second axis is
// normalised but not made perpendicular to n, so the caller must pass perpendicular axes for u to
// have unit length.
void NodeFront::set_mapping(const DPoint3& normal, const DPoint3& second_axis) {
  n = unit(normal);
  v = unit(second_axis);
  u = {v.y * n.z - v.z * n.y, v.z * n.x - v.x * n.z, v.x * n.y - v.y * n.x};
}

// The component along n is dropped, so points that differ only along n map to one place; with the
// initial axes (3, 4, 5) becomes (3, 4).
DPoint2 NodeFront::mapped_point(const DPoint3& p) const { return {dot(p, u), dot(p, v)}; }

void NodeFront::mapped_line(Drawing& d, const DPoint3& a, const DPoint3& b) const {
  d.line(mapped_point(a), mapped_point(b));
}

void NodeFront::mapped_cell(Drawing& d, const DPoint3& a, const DPoint3& b, const DPoint3& c, int fill,
                            int edge) const {
  d.fill_triangle(mapped_point(a), mapped_point(b), mapped_point(c), fill, edge, 7);
}

void NodeFront::plot_frame(Drawing& d, int r) const {
  if (!target) return;
  // The box starts inside out, so the first node found sets all four of its sides.
  DRect2 box{1e300, 1e300, -1e300, -1e300};
  bool seen = false;
  // A region number above the border count leaves an empty range: r = 5 with 3 borders runs from 5
  // to 3, nothing is seen and nothing is framed.
  const int first = r < 1 ? 1 : r, last = r < 1 ? target->borders.length : std::min(r, target->borders.length);
  for (int k = first; k <= last; ++k) {
    const LDVector& border = target->borders[k];
    for (int i = 1; i <= border.length; ++i) {
      const int n = border.keys[i];
      if (n < 1 || n > target->nnodes) continue;
      const DPoint2 q = mapped_point(target->pos[n]);
      box.xmin = std::min(box.xmin, q.x);
      box.ymin = std::min(box.ymin, q.y);
      box.xmax = std::max(box.xmax, q.x);
      box.ymax = std::max(box.ymax, q.y);
      seen = true;
    }
  }
  if (!seen) return;
  d.select_list(1);
  d.frame_plot(box, 0, true, "X", "Y");
  d.refresh();
}

bool NodeFront::mapped_insect(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d,
                              double m, DPoint2& crossing) const {
  // The margin is handed on with its sign reversed: a positive m widens the accepted range, so m =
  // 0.1 takes crossings from -0.1 to 1.1 along each segment.
  return DGeom::segment_cross(mapped_point(a), mapped_point(b), mapped_point(c), mapped_point(d), crossing, -m) != 0;
}

bool NodeFront::mapped_insect(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d,
                              double m) const {
  DPoint2 crossing;
  return mapped_insect(a, b, c, d, m, crossing);
}

void NodeFront::print_node_distances() const {
  FILE* log = find_thread_record(-1)->log_file;
  if (!log || !target) return;
  fprintf(log, "NODE_DISTANCES(%d)\n", target->nnodes);
  LVector around;
  for (int i = 1; i <= target->nnodes; ++i) {
    if (!target->node_live(i)) continue;
    target->node_nabors(around, i);
    for (int k = 1; k <= around.length; ++k) {
      const int j = around[k];
      // Each link is met from both of its ends; it is written from the lower-numbered one, so link
      // 3-7 appears while i is 3.
      if (j <= i) continue;
      const DPoint3 &p = target->pos[i], &q = target->pos[j];
      fprintf(log, "DIST(%d,%d)=%g\n", i, j, DPoint::distance(p, q));
    }
  }
}

int NodeFront::new_layout_node(const DPoint3& p, double s) {
  const int before = target->nnodes;
  const int node = target->make_node(p, 0, 0.05 * s);
  // A number above the old count means that a node was added. A node found within the tolerance
  // (0.1 for s = 2) keeps the region and spacing it already has.
  if (node > before) {
    target->nbdid[node] = region;
    target->nodescale[node] = s;
  }
  return node;
}

void NodeFront::show_progress() {
  if (!progress_display || !target) return;
  const double total = target->meshtarget;
  const double p = total > 0 ? 100 * target->totalmeasure / total : 0;
  // The test is written negated so that a percentage that is not a number also returns here. The
  // stored value is cut to a whole percent: after a report at 13.2 it is 13, and the next report
  // comes at 14.
  if (!(p - target->lastpercent >= 1)) return;
  job.tick();
  progress.progress.update_percent(p);
  target->lastpercent = static_cast<int>(p);
  if (StatusPlot* plot = progress.statusplot) {
    const int traces = plot->traces();
    if (traces > 0) {
      plot->push_next(0, static_cast<double>(target->nnodes));
      if (traces > 1) plot->push_next(1, static_cast<double>(target->ncells));
      plot->sync();
    }
  }
  progress.sidepanel.report(1, target->nnodes);
  progress.sidepanel.report(2, target->ncells);
}
