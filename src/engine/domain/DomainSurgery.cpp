// Edge surgery of the 1D and 2D builds: joints lying on edges and crossings of two edges split
// them, edges that run along the same curve merge with their boundary conditions combined,
// and regions declared twice are reported. The loops of the regions follow every change.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "vector/NVector.h"

namespace {

constexpr const char* duplicate_region_text =
    "Region %d %s is a Duplicate of Region %d %s.\nEach distinct region must appear only "
    "once.\nAll layer controls should appear in that one declaration.";
constexpr double crossing_tolerance = 1e-6;
constexpr const char* edge_crosses_gauge = "Edge Crosses";

FILE* thread_log() { return find_thread_record(-1)->log_file; }

void log_location(FILE* log, const TextLoc& where) {
  fprintf(log, " at line %d col %d\n", where.start_line, where.start_column);
}

bool curve_splittable(const Edge& e) { return e.type != cubic_edge && e.type != implicit_edge; }

// The x-y boxes of the edges by number, kept compact: the scans below test every pair or
// every joint against every edge, and on large domains reading the edge records themselves
// costs far more than the test. Edges whose boxes are apart cannot meet.
struct EdgeBoxes {
  struct Box {
    double xmin, ymin, xmax, ymax;
  };
  std::vector<Box> boxes;
  void refresh(const EdgeList& edges, int n) {
    if (static_cast<size_t>(n) >= boxes.size()) boxes.resize(static_cast<size_t>(n) + 1);
    const Edge& e = edges[n];
    boxes[static_cast<size_t>(n)] = Box{e.box[0], e.box[1], e.box[3], e.box[4]};
  }
  const Box& operator[](int n) const { return boxes[static_cast<size_t>(n)]; }
  bool meet(int a, int b, double w) const {
    const Box& p = (*this)[a];
    const Box& q = (*this)[b];
    return p.xmin <= q.xmax + w && q.xmin <= p.xmax + w && p.ymin <= q.ymax + w &&
           q.ymin <= p.ymax + w;
  }
  bool near(int a, const DPoint3& p, double w) const {
    const Box& b = (*this)[a];
    return p.x >= b.xmin - w && p.x <= b.xmax + w && p.y >= b.ymin - w && p.y <= b.ymax + w;
  }
};

double plane_distance(const DPoint3& a, const DPoint3& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The two edges may be one curve: same kind, and for arcs the same centre, for implicit
// curves the same function.
bool same_curve(const Edge& a, const Edge& b, double fuzz) {
  const bool a_arc = a.type == arc_edge || a.type == erc_edge;
  const bool b_arc = b.type == arc_edge || b.type == erc_edge;
  if (a_arc || b_arc)
    return a_arc && b_arc && std::fabs(a.arc.centre.x - b.arc.centre.x) < fuzz &&
           std::fabs(a.arc.centre.y - b.arc.centre.y) < fuzz;
  if (a.type != b.type) return false;
  switch (a.type) {
    case line_edge: case cubic_edge: return true;
    case implicit_edge: {
      const Tree* fa = a.implicit.trees ? a.implicit.trees->F : nullptr;
      const Tree* fb = b.implicit.trees ? b.implicit.trees->F : nullptr;
      return Tree::same_tree(fa, fb);
    }
    default: return false;
  }
}

bool same_loops(const Region& r1, const Region& r2, const LoopList& loops) {
  if (r1.loops.length != r2.loops.length) return false;
  for (int i = 1; i <= r1.loops.length; ++i) {
    const LVector& a = loops[std::abs(r1.loops[i])].edges;
    const LVector& b = loops[std::abs(r2.loops[i])].edges;
    if (a.length != b.length) return false;
    for (int k = 1; k <= a.length; ++k)
      if (a[k] != b[k]) return false;
  }
  return true;
}

}  // namespace

int Domain::split_edge(int k, int j) {
  TRACE_ROUTINE("Domain::split_edge");
  ray_bands.clear();  // the edges change: the bands are listed again by bound_regions
  const int i = edges->split(k, j, tolerances).first;
  if (loops)
    for (int l = 1; l <= loops->count; ++l) {
      LVector& list = (*loops)[l].edges;
      for (int p = list.length; p >= 1; --p) {
        if (list[p] == k)
          list.insert(p, i);  // the loop runs i, k
        else if (list[p] == -k)
          list.insert(p + 1, -i);  // the loop runs -k, -i
      }
    }
  Edge& piece = (*edges)[i];
  const Edge& rest = (*edges)[k];
  piece.bcset = rest.bcset;
  if (rest.images[0] > 0) {
    piece.images[0] = rest.images[0];
    (*joints)[j].add_image(rest.images[0]);
  }
  ++surgery_counts.splits;
  return i;
}

void Domain::split_edges() {
  TRACE_ROUTINE("Domain::split_edges");
  surgery_counts = SurgeryCounts();
  if (!edges || !joints) return;
  const DPoint3 merge_tol{tolerances.jointx, tolerances.jointy, tolerances.jointz};
  const double reach = std::max({merge_tol.x, merge_tol.y, tolerances.fuzz});
  EdgeBoxes boxes;
  for (int n = edges->count; n >= 1; --n) boxes.refresh(*edges, n);
  // Splits edge k at joint j and takes the boxes of both pieces again.
  auto split = [&](int k, int j) {
    const int i = split_edge(k, j);
    boxes.refresh(*edges, i);
    boxes.refresh(*edges, k);
  };
  bool changed = true;
  // Both steps repeat until a whole pass changes nothing: a crossing joint made in step 2
  // may lie on a third edge that only step 1 of the next pass splits.
  while (changed) {
    changed = false;
    // 1. Joints lying on edges.
    for (int j = 1; j <= joints->count; ++j) {
      const DPoint3 p = (*joints)[j].position;
      for (int k = 1; k <= edges->count; ++k) {
        if (!boxes.near(k, p, reach)) continue;
        const Edge& e = (*edges)[k];
        if (e.start == j || e.end == j) continue;
        ++surgery_counts.joint_tests;
        DPoint3 q;
        e.distance(p, q, tolerances.fuzz);
        q.z = p.z;
        if (!(*joints)[j].near_point(q, merge_tol)) continue;
        if (plane_distance(q, (*joints)[e.start].position) <= tolerances.gridlock ||
            plane_distance(q, (*joints)[e.end].position) <= tolerances.gridlock)
          continue;
        split(k, j);
        changed = true;
      }
    }
    // 2. Crossings between joints. After a crossing the scan starts again at the first edge
    // of the pair: every earlier pair was found apart before, and the pieces of an edge lie
    // on it, so no earlier pair can cross now.
    DPoint2Vector& work = edges->work;
    int first = 1;
    bool again = true;
    while (again) {
      again = false;
      ++surgery_counts.scans;
      // The gauge counts the edges of each scan (the console keeps the count only).
      if (problem) problem->progress.start(edge_crosses_gauge, edges->count);
      for (int e1 = first; e1 <= edges->count && !again; ++e1) {
        if (problem) problem->progress.increment();
        for (int e2 = e1 + 1; e2 <= edges->count; ++e2) {
          if (!boxes.meet(e1, e2, reach)) continue;
          const Edge& a = (*edges)[e1];
          const Edge& b = (*edges)[e2];
          if (!curve_splittable(a) || !curve_splittable(b)) continue;
          if (a.start == b.start || a.start == b.end || a.end == b.start || a.end == b.end)
            continue;
          ++surgery_counts.pair_tests;
          auto xy = [&](const Edge& e, int joint) {
            const DPoint3& p = (*joints)[joint == 0 ? e.start : e.end].position;
            return DPoint2{p.x, p.y};
          };
          int n = 0;
          if (a.type == line_edge) {
            n = b.cross_segment(work, xy(a, 0), xy(a, 1), crossing_tolerance);
          } else if (b.type == line_edge) {
            n = a.cross_segment(work, xy(b, 0), xy(b, 1), crossing_tolerance);
          } else if ((a.type == arc_edge || a.type == erc_edge) &&
                     (b.type == arc_edge || b.type == erc_edge)) {
            const double reach_a = std::max(a.arc.radii.x, a.arc.radii.y);
            const double reach_b = std::max(b.arc.radii.x, b.arc.radii.y);
            if (plane_distance(a.arc.centre, b.arc.centre) <= reach_a + reach_b)
              n = a.intersect(work, b, crossing_tolerance);
          }
          if (n <= 0) continue;
          const DPoint3 cross{work[1].x, work[1].y, 0};
          const TextLoc where = (*joints)[b.start].where;
          const int old_count = joints->count;
          const int j = joints->find_or_add(cross, tolerances, 0);
          if (j > old_count) (*joints)[j].where = where;
          // A crossing that falls on a joint of one of the edges splits only the other one;
          // one that splits neither is no change and the scan goes on.
          const bool split_b = (*edges)[e2].start != j && (*edges)[e2].end != j;
          const bool split_a = (*edges)[e1].start != j && (*edges)[e1].end != j;
          if (!split_a && !split_b) continue;
          ++surgery_counts.crossings;
          if (split_b) split(e2, j);
          if (split_a) split(e1, j);
          changed = true;
          again = true;
          first = e1;
          break;
        }
      }
    }
  }
}

void Domain::replace_edge(int removed, int kept, BCTable& table, int nvars) {
  TRACE_ROUTINE("Domain::replace_edge");
  const int m = std::abs(removed), k = std::abs(kept);
  if (m == k) return;
  ray_bands.clear();  // the edges are renumbered: the bands are listed again
  Edge& r = (*edges)[m];
  Edge& e = (*edges)[k];
  // 1. Base numbers, base loops, names and spacing controls, without duplicates.
  for (int i = 1; i <= r.base.length; ++i) e.base.push_unique(r.base[i]);
  for (int i = 1; i <= r.bloops.length; ++i) e.bloops.push_unique(r.bloops[i]);
  for (int i = 1; i <= r.spaces.length; ++i) e.spaces.push_unique(r.spaces[i]);
  for (int i = 1; i <= r.names.length(); ++i) {
    bool present = false;
    for (int n = 1; n <= e.names.length() && !present; ++n)
      present = e.names[n].compare(r.names[i]) == 0;
    if (!present) e.names.push(r.names[i]);
  }
  // 2. Boundary conditions: the merged set, a conflict stops at the removed edge.
  const int c = r.bcset, d = e.bcset;
  int result = c;
  if (c == 0)
    result = d;
  else if (d != 0 && d != c) {
    NVector merged;
    merged.resize(nvars, -1);
    for (int v = 1; v <= nvars; ++v) merged[v] = 0;
    const NVector& dset = table.set(d);
    for (int v = 1; v <= nvars && v <= dset.length; ++v) merged[v] = dset[v];
    const int conflict = table.merge_sets(merged, table.set(c));
    if (conflict != 0) {
      if (FILE* log = thread_log()) {
        fprintf(log, "BC Conflict Edges (%d,%d) bcset %d::%d ", k, m, d, c);
        log_location(log, r.where);
        fflush(log);
      }
      bc_conflict(conflict, r.where);
    }
    result = table.find_set(merged);
  }
  e.bcset = result;
  // 3. Loop entries.
  if (loops)
    for (int l = 1; l <= loops->count; ++l) {
      LVector& list = (*loops)[l].edges;
      for (int p = 1; p <= list.length; ++p) {
        if (list[p] == removed)
          list[p] = kept;
        else if (list[p] == -removed)
          list[p] = -kept;
        if (list[p] > m)
          --list[p];
        else if (list[p] < -m)
          ++list[p];
      }
    }
  // 4. The master slot.
  e.images[0] = std::max(e.images[0], r.images[0]);
  // 5. The removed edge goes; the later ones move down.
  edges->remove(m);
}

int Domain::merge_edges(BCTable& table, int nvars) {
  TRACE_ROUTINE("Domain::merge_edges");
  for (int i = 1; i <= edges->count; ++i) {
    bool merged = true;
    while (merged) {
      merged = false;
      for (int j = i + 1; j <= edges->count; ++j) {
        const Edge& a = (*edges)[i];
        const Edge& b = (*edges)[j];
        const bool same = a.start == b.start && a.end == b.end;
        const bool reversed = a.start == b.end && a.end == b.start;
        if (!same && !reversed) continue;
        if (!same_curve(a, b, tolerances.fuzz)) continue;
        replace_edge(j, same ? i : -i, table, nvars);
        merged = true;
        break;
      }
    }
  }
  const bool check = problem ? problem->settings.CHECK_DUP_REGIONS != 0 : true;
  if (check && regions && loops)
    for (int r1 = 1; r1 <= regions->count; ++r1) {
      const Region& a = (*regions)[r1];
      if (a.kind == featurereg) continue;
      for (int r2 = r1 + 1; r2 <= regions->count; ++r2) {
        const Region& b = (*regions)[r2];
        if (b.kind == featurereg || !same_loops(a, b, *loops)) continue;
        if (FILE* log = thread_log()) {
          fprintf(log, "Duplicate region %d", r2);
          log_location(log, b.where);
        }
        char text[501];
        snprintf(text, sizeof text, duplicate_region_text, b.tag, b.name.c_str(), a.tag,
                 a.name.c_str());
        Parse_Error(b.where, text);
      }
    }
  return 0;
}
