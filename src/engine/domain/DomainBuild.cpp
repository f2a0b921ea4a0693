// The 1D and 2D domain builds that turn the parsed boundary description into a domain ready
// for the mesher: surgery, edge tagging (left and right regions), BC spreading, materials,
// the review displays, history-point checks, periodic pairing and the activity tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/BCTable.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/EdgeBoxGrid.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "plot/Plot.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

namespace {

constexpr const char* history_outside_text = "History point is outside domain.";
constexpr const char* searches_disagree_text = "Region searches disagree";
constexpr const char* no_face_reference_text = "Can't find face reference!";
constexpr const char* domain_boundaries_text = "Domain Boundaries";

// Probe placement of the edge tagging: the two probes start just either side of the middle
// and move apart by the offset on every attempt; the offset shrinks below the distance to the
// nearest other edge so that thin regions keep their probes inside.
constexpr double probe_low = 0.4971, probe_high = 0.5029, probe_offset = 0.03801,
                 probe_shrink = 0.37408;
constexpr int probe_attempts = 5;

FILE* thread_log() { return find_thread_record(-1)->log_file; }

// The problem's BC table and the length of a BC set; a domain without a problem has none.
struct BCSource {
  explicit BCSource(PDEData* problem)
      : table(problem && problem->formulas ? problem->formulas->bcs : own),
        nvars(problem ? problem->variables.count() : 0) {}
  BCTable own;
  BCTable& table;
  int nvars;
};

// The caption of a region in the review pictures: its tag, else its base region, else its
// number.
int shown_number(const Region& r) {
  return r.tag > 0 ? r.tag : r.base_region > 0 ? r.base_region : r.number;
}

}  // namespace

void Domain::domain_analysis2(Evaluator* evaluator) {
  TRACE_ROUTINE("Domain::domain_analysis2");
  BCSource bc(problem);
  excluded.resize(0, -1);
  for (int r = 1; r <= regions->count; ++r)
    if ((*regions)[r].kind == excludereg) excluded.push(r);
  get_periodic_transforms(2, evaluator);
  if (featurepasses > 0) split_edges();
  merge_edges(bc.table, bc.nvars);
  edges->joinings();
  bound_regions();
  tag_edges();
  joint_bcs(bc.table, bc.nvars);
  sort_materials(problem && problem->formulas ? &problem->formulas->params : nullptr);
  find_reglist();
  qualify_joints();
}

int Domain::build_2d_domain() {
  TRACE_ROUTINE("Domain::build_2d_domain");
  BCSource bc(problem);
  Evaluator* evaluator = problem ? problem->evaluator : nullptr;
  domain_analysis2(evaluator);
  map_jumps2(bc.table, bc.nvars);
  if (review_requested()) {
    char caption[300];
    for (int r = 1; r <= regions->count; ++r) {
      const Region& region = (*regions)[r];
      if (region.kind != includereg) continue;
      const int n = shown_number(region);
      const bool named = region.name.length() > 0;
      if (named)
        snprintf(caption, sizeof caption, "Region %d %s", n, region.name.c_str());
      else
        snprintf(caption, sizeof caption, "Region %d", n);
      review_picture(r, caption);
      if (named) snprintf(caption, sizeof caption, "Region %d\n%s", n, region.name.c_str());
      problem->pause_quit(caption, 0);
    }
    review_picture(0, domain_boundaries_text);
    problem->pause_quit(domain_boundaries_text, 0);
  }
  check_history_points(evaluator);
  periodic_edges();
  fill_varactive();
  return 1;
}

int Domain::build_1d_domain() {
  TRACE_ROUTINE("Domain::build_1d_domain");
  BCSource bc(problem);
  split_edges();
  merge_edges(bc.table, bc.nvars);
  for (int r = 1; r <= regions->count; ++r) {
    const Region& region = (*regions)[r];
    if (region.kind != includereg) continue;
    for (int l = 1; l <= region.loops.length; ++l) {
      const LVector& list = (*loops)[std::abs(region.loops[l])].edges;
      for (int k = 1; k <= list.length; ++k) {
        Edge& e = (*edges)[std::abs(list[k])];
        e.left_region = e.right_region = r;
        e.regions.push_unique(r);
      }
    }
  }
  for (int j = 1; j <= joints->count; ++j) (*joints)[j].edges.resize(0, -1);
  for (int i = 1; i <= edges->count; ++i) {
    const Edge& e = (*edges)[i];
    for (int j : {e.start, e.end}) {
      if (j < 1 || j > joints->count) continue;
      Joint& joint = (*joints)[j];
      joint.edges.push_unique(i);
      for (int k = 1; k <= e.regions.length; ++k) joint.regions.push_unique(e.regions[k]);
    }
  }
  fill_varactive();
  map_jumps1(bc.table, bc.nvars);
  get_periodic_transforms(1, problem ? problem->evaluator : nullptr);
  periodic_joints();
  return 1;
}

void Domain::fill_varactive() const {
  if (!problem) return;
  const int nv = problem->variables.count();
  const int nr = regions ? regions->count : 0;
  problem->gvaractive.assign(static_cast<size_t>(std::max(0, problem->global_count)), 1);
  // varactive[v][r], both 1-based (row and column 0 unused); a region without activity
  // bytes has every variable active.
  problem->varactive.assign(static_cast<size_t>(nv) + 1,
                            std::vector<uint8_t>(static_cast<size_t>(nr) + 1, 1));
  for (int r = 1; r <= nr; ++r) {
    const BVector& bytes = (*regions)[r].varactive;
    for (int v = 1; v <= nv && v <= bytes.length; ++v)
      problem->varactive[static_cast<size_t>(v)][static_cast<size_t>(r)] = bytes[v];
  }
}

void Domain::tag_edges() {
  TRACE_ROUTINE("Domain::tag_edges");
  const bool ghosts = problem && problem->settings.GHOST_BOUNDARIES != 0;
  // The edges' x-y boxes, compact: the offset shrink looks at every other edge for every
  // edge, and reading the records themselves would dominate on large domains.
  std::vector<std::array<double, 4>> boxes(static_cast<size_t>(edges->count) + 1);
  for (int k = 1; k <= edges->count; ++k) {
    const double* b = (*edges)[k].box;
    boxes[static_cast<size_t>(k)] = {b[0], b[1], b[3], b[4]};
  }
  // The edges near a probe pair, found through a grid of their boxes: an edge whose box lies
  // farther than the offset allows from both probes cannot shrink it, so the grid's window,
  // the widest the offset ever allows, misses no edge that matters.
  EdgeBoxGrid grid(boxes);
  for (int i = 1; i <= edges->count; ++i) {
    Edge& e = (*edges)[i];
    e.flags |= edge_alive;
    e.regions.resize(0, -1);
    const double L = e.length;
    bool tagged = false;
    bool left_failed = false;
    DPoint3 first_left, first_right;
    for (int j = 1; j <= probe_attempts && !tagged; ++j) {
      double c = probe_offset * L;
      const DPoint3 p1 = e.point_at_length(probe_low * L - j * c);
      const DPoint3 p2 = e.point_at_length(probe_high * L + j * c);
      const double widest = c / probe_shrink;
      grid.near(std::min(p1.x, p2.x) - widest, std::min(p1.y, p2.y) - widest, std::max(p1.x, p2.x) + widest,
                std::max(p1.y, p2.y) + widest, [&](int k) {
        if (k == i) return;
        // A box farther than the offset allows cannot shrink it.
        const double bound = c / probe_shrink;
        const std::array<double, 4>& box = boxes[static_cast<size_t>(k)];
        auto box_far = [&](const DPoint3& p) {
          return p.x < box[0] - bound || p.x > box[2] + bound || p.y < box[1] - bound ||
                 p.y > box[3] + bound;
        };
        if (box_far(p1) && box_far(p2)) return;
        const Edge& other = (*edges)[k];
        DPoint3 q;
        const double d = std::min(other.distance(p1, q, tolerances.fuzz),
                                  other.distance(p2, q, tolerances.fuzz));
        c = std::min(c, probe_shrink * d);
      });
      double nx = -(p2.y - p1.y), ny = p2.x - p1.x;
      const double norm = std::hypot(nx, ny);
      if (norm > 0) {
        nx /= norm;
        ny /= norm;
      } else {
        nx = ny = 0;
      }
      const DPoint3 l1{p1.x + c * nx, p1.y + c * ny, p1.z}, l2{p2.x + c * nx, p2.y + c * ny, p2.z};
      const DPoint3 r1{p1.x - c * nx, p1.y - c * ny, p1.z}, r2{p2.x - c * nx, p2.y - c * ny, p2.z};
      if (j == 1) {
        first_left = l1;
        first_right = r1;
      }
      const int a = find_region(l1), b = find_region(l2);
      if (a != b) {
        if (FILE* log = thread_log()) fprintf(log, "Tag_Edge %d Left FAILS (%d,%d)\n", i, a, b);
        left_failed = true;
        continue;
      }
      const int c1 = find_region(r1), c2 = find_region(r2);
      if (c1 != c2) {
        if (FILE* log = thread_log()) fprintf(log, "Tag_Edge %d Right FAILS (%d,%d)\n", i, c1, c2);
        left_failed = false;
        continue;
      }
      tagged = true;
      e.left_region = a;
      e.right_region = c1;
      if (a > 0) e.regions.push_unique(a);
      if (c1 > 0) e.regions.push_unique(c1);
      if (a == 0 && c1 == 0) {
        e.flags &= ~static_cast<uint32_t>(edge_alive);
      } else if (a == c1) {
        if (ghosts)
          e.flags |= edge_feature;
        else if (!(e.flags & edge_feature))
          e.flags &= ~static_cast<uint32_t>(edge_alive);
      }
    }
    if (!tagged) {
      // Five disagreeing attempts: the edge's sides are unknown, and keeping it alive with
      // stale regions would mesh a wrong domain, so the build stops at the edge.
      show_marker(left_failed ? first_left : first_right, left_failed ? "x" : "o",
                  searches_disagree_text);
      Parse_Error(e.where, searches_disagree_text);
    }
  }
  for (int r = 1; r <= regions->count; ++r) {
    const Region& region = (*regions)[r];
    for (int l = 1; l <= region.loops.length; ++l) {
      const LVector& list = (*loops)[std::abs(region.loops[l])].edges;
      for (int k = 1; k <= list.length; ++k) {
        Edge& e = (*edges)[std::abs(list[k])];
        if (!(e.flags & edge_feature) && e.left_region == e.right_region && e.left_region != r)
          e.flags &= ~static_cast<uint32_t>(edge_alive);
      }
    }
  }
}

void Domain::check_history_points(Evaluator* evaluator) {
  TRACE_ROUTINE("Domain::check_history_points");
  if (!problem || !problem->plot_list || !evaluator) return;
  const PlotList& plots = *problem->plot_list;
  const double fuzz = tolerances.fuzz;
  for (int h = 1; h <= problem->histories.length; ++h) {
    const int index = problem->histories[h];
    if (index < 1 || index > plots.count || !plots[index]) continue;
    const Plot& plot = *plots[index];
    for (int k = 1; k <= plot.at_points.length; ++k) {
      DPoint3 p;
      evaluator->eval_point(p, plot.at_points[k], 2);
      if (find_region(p) || find_region(DPoint3{p.x, p.y + fuzz, p.z}) ||
          find_region(DPoint3{p.x, p.y - fuzz, p.z}))
        continue;
      double nearest = 1e300;
      for (int e = 1; e <= edges->count; ++e) {
        DPoint3 q;
        nearest = std::min(nearest, (*edges)[e].distance(p, q, fuzz));
      }
      if (nearest <= 0.01 * tolerances.bounds.largest) continue;
      char where[120];
      snprintf(where, sizeof where, "\n(%g,%g)", p.x, p.y);
      Parse_Error(plot.position, history_outside_text, where, review_text);
    }
  }
}

int Domain::get_face_reference(int face) const {
  if (regions)
    for (int r = 1; r <= regions->count; ++r) {
      const LVector& list = (*regions)[r].faces;
      for (int k = 1; k <= list.length; ++k)
        if (std::abs(list[k]) == face) return list[k];
    }
  Exec_Error(no_face_reference_text);
}

namespace {

// Whether the BC set fixes a moved coordinate by an expression that is not constant.
bool moves_by_expression(PDEData* problem, const BCTable& table, int set) {
  if (set <= 0) return false;
  const NVector& row = table.set(set);
  Modifier m(problem);
  for (int v = 1; v <= row.length; ++v) {
    if (row[v] == 0) continue;
    bool mover = false;
    for (int c = 1; c <= 3; ++c) mover = mover || problem->coordinate_mover[c] == v;
    if (!mover) continue;
    Tree* value = table.entry(row[v]).value;
    if (value && Classifier::classify_rhs(m, value) != 1) return true;
  }
  return false;
}

}  // namespace

void Domain::warp_edges() {
  TRACE_ROUTINE("Domain::warp_edges");
  if (!problem) return;
  BCSource bc(problem);
  for (int i = 1; i <= edges->count; ++i) {
    Edge& e = (*edges)[i];
    if (moves_by_expression(problem, bc.table, e.bcset)) e.flags |= edge_curve;
  }
}

void Domain::warp_faces() {
  TRACE_ROUTINE("Domain::warp_faces");
  if (!problem || !faces) return;
  BCSource bc(problem);
  for (int f = 1; f <= faces->count; ++f) {
    Face& face = (*faces)[f];
    if (!moves_by_expression(problem, bc.table, face.bcset)) continue;
    face.curved = 1;
    for (int l = 1; l <= face.loops.length; ++l) {
      const LVector& list = (*loops)[std::abs(face.loops[l])].edges;
      for (int k = 1; k <= list.length; ++k) (*edges)[std::abs(list[k])].flags |= edge_curve;
    }
  }
}
