// Growth of a 2D front: the front made from a region's boundary pieces, pinched nodes split
// so that every node has one segment in and one out, the check that no two boundary pieces
// cross, the sweeps of the moves (bounded by the region's area) and the closure report.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "domain/Domain.h"
#include "domain/DomainCheck.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "geometry/DGeom.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "problem/GlobalSettings.h"
#include "problem/PDEData.h"

namespace {

FILE* thread_log() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->log_file : nullptr;
}

void log_trace(const char* text) {
  ThreadRecord* r = find_thread_record(-1);
  if (!r || !r->log_file) return;
  fprintf(r->log_file, "%s\n", text);
  if (r->trace) fprintf(r->log_file, "%s\n", r->trace->chain_text(10));
  fflush(r->log_file);
}

}  // namespace

int NodeFront2d::shared_node(const DPoint3& p, double tol) {
  FrontMesh& f = *front;
  if (!(tol > 0) || !std::isfinite(tol)) return f.new_node(p, 0);
  if (point_cell_ != tol || point_covered_ > f.nnodes) {
    point_bins_.clear();
    point_cell_ = tol;
    point_covered_ = 0;
  }
  auto key = [&](double x, double y, int dx, int dy, bool& ok) -> uint64_t {
    const double kx = std::floor(x / tol) + dx, ky = std::floor(y / tol) + dy;
    ok = std::fabs(kx) < 2e9 && std::fabs(ky) < 2e9;
    return (static_cast<uint64_t>(static_cast<int64_t>(kx)) << 32) ^ static_cast<uint32_t>(static_cast<int64_t>(ky));
  };
  bool ok = true;
  for (; point_covered_ < f.nnodes; ++point_covered_) {
    const DPoint3& q = f.pos[point_covered_ + 1];
    const uint64_t k = key(q.x, q.y, 0, 0, ok);
    if (!ok) break;
    point_bins_[k].push_back(point_covered_ + 1);
  }
  if (!ok || point_covered_ < f.nnodes) {
    // Coordinates too large for the cells: the plain lowest-number search.
    point_bins_.clear();
    point_cell_ = 0;
    return f.make_node(p, 0, tol);
  }
  int best = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const auto it = point_bins_.find(key(p.x, p.y, dx, dy, ok));
      if (!ok || it == point_bins_.end()) continue;
      for (const int n : it->second) {
        if (best && n >= best) continue;
        if (!f.node_live(n)) continue;
        const DPoint3& q = f.pos[n];
        if (std::fabs(q.x - p.x) < tol && std::fabs(q.y - p.y) < tol && std::fabs(q.z - p.z) < tol) best = n;
      }
    }
  if (!ok) return f.make_node(p, 0, tol);
  return best ? best : f.new_node(p, 0);
}

void NodeFront2d::activate(int p, int q, int edge, double tol) {
  TRACE_ROUTINE("NodeFront2d::activate");
  FrontMesh& f = *front;
  const int before = f.nnodes;
  const int P = shared_node(target->pos[p], tol);
  const int Q = shared_node(target->pos[q], tol);
  nearcells.Resize(f.nnodes, std::max(f.nnodes, f.nodelimit));
  // A slot given again after a compaction may still hold an earlier list.
  for (int k = before + 1; k <= f.nnodes; ++k) nearcells[k].length = 0;
  f.nodescale[P] = target->nodescale[p];
  f.nodescale[Q] = target->nodescale[q];
  f.parent.name = "mf.parent";
  if (f.parent.length != f.nnodes) f.parent.resize(f.nnodes, std::max(f.nnodes, f.nodelimit));
  // A node met again keeps the target node it stands for: two target nodes within the
  // merge tolerance are one place, and only the first is meshed.
  if (P > before || f.parent[P] == 0) f.parent[P] = p;
  if (Q > before || f.parent[Q] == 0) f.parent[Q] = q;
  // A piece shorter than the merge tolerance would be a segment from a node to itself: it
  // is skipped, and its second target node (never meshed) leaves the mesh.
  if (P == Q) {
    const int kept = f.parent[P];
    for (const int t : {p, q})
      if (t != kept && target->node_live(t) && target->nodecells[t].length == 0) target->delete_node(t);
    return;
  }
  const int g = f.new_cell(edge);
  f.nodix(g, 1) = P;
  f.nodix(g, 2) = Q;
  nearcells[P].push_unique(g);
  nearcells[Q].push_unique(g);
}

void NodeFront2d::legangle2(double& c, double& s, int i, int h, int l) const {
  const int e = front->nodix(h, 1), f = front->nodix(l, 2);
  if (front->is_image_pair(e, f)) {
    c = -1;
    s = 0;
    return;
  }
  const DPoint3& pi = fpos(i);
  double ax = fpos(e).x - pi.x, ay = fpos(e).y - pi.y, bx = fpos(f).x - pi.x, by = fpos(f).y - pi.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la > 0) ax /= la, ay /= la;
  if (lb > 0) bx /= lb, by /= lb;
  c = ax * bx + ay * by;
  s = ay * bx - ax * by;
}

void NodeFront2d::region_label(int& number, BString& name) const {
  number = region;
  name = BString("(void)");
  if (target->domain && target->domain->regions && region >= 1 && region <= target->domain->regions->count) {
    const Region& r = (*target->domain->regions)[region];
    number = r.base_region;
    name = r.name;
  }
}

void NodeFront2d::region_failure(const char* text, const DPoint3& at) {
  log_trace(text);
  show_shell(&at, true);
  job.pause_quit(text, 0);
}

int NodeFront2d::broken_node(int first, int count) const {
  const FrontMesh& f = *front;
  if (!target->domain) return first;
  // A gap runs between two odd nodes; the script's open path names the end it stops at.
  const Domain& d = *target->domain;
  const int stop = DomainCheck::open_end(d, region);
  if (!stop) return first;
  const DPoint3& at = (*d.joints)[stop].position;
  for (int i = first; i <= count; ++i) {
    if (!f.node_live(i) || nearcells[i].length % 2 == 0) continue;
    const DPoint3& p = fpos(i);
    if (p.x == at.x && p.y == at.y) return i;
  }
  return first;
}

bool NodeFront2d::bifurcate(Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::bifurcate");
  FrontMesh& f = *front;
  int number;
  BString name;
  region_label(number, name);
  nearcells.Resize(f.nnodes, std::max(f.nnodes, f.nodelimit));
  const int count = f.nnodes;
  for (int i = 1; i <= count; ++i) {
    if (!f.node_live(i)) continue;
    LVector& near = nearcells[i];
    const int k = near.length;
    if (k == 0) {
      // Every piece at this node was too short to keep: the node is not on the front.
      f.kill_node(i);
      continue;
    }
    if (k == 2) {
      f.nodecells[i].copy(near);
      continue;
    }
    if (k % 2 == 1) {
      const int broken = broken_node(i, count);
      char text[200];
      snprintf(text, sizeof text, broken_boundary, number, fpos(broken).x, fpos(broken).y, fpos(broken).z);
      log_trace(text);
      show_shell(&fpos(broken), false);
      job.pause_quit(text, 0);
      return false;
    }
    const int P = parent_of(i);
    f.nodecells[i].length = 0;
    bool first = true;
    while (near.length > 0) {
      int h = 0;
      for (int j = 1; j <= near.length && !h; ++j)
        if (f.nodix(near[j], 2) == i) h = near[j];
      // Segments left over but none coming in (more out than in): no pair can be made.
      const int hstart = h ? parent_of(f.nodix(h, 1)) : 0;
      int l = 0;
      double best = -4;
      for (int j = 1; h && j <= near.length; ++j) {
        const int cand = near[j];
        if (f.nodix(cand, 1) != i || parent_of(f.nodix(cand, 1)) != P) continue;
        if (parent_of(f.nodix(cand, 2)) == hstart) continue;
        double c, s;
        legangle2(c, s, i, h, cand);
        const double m = s >= 0 ? c : -(c + 2);
        if (m > best) {
          best = m;
          l = cand;
        }
      }
      if (!l) {
        char text[400];
        snprintf(text, sizeof text, bifurcation_failure, number, name.c_str(), fpos(i).x, fpos(i).y, fpos(i).z);
        log_trace(text);
        show_shell(&fpos(i), true);
        job.pause_quit(text, 0);
        return false;
      }
      int node = i;
      if (!first) {
        node = f.new_node(target->pos[P], f.nbdid[i]);
        f.nodekind[node] = 2;
        f.nodescale[node] = f.nodescale[i];
        node_resize();
        nearcells.Resize(f.nnodes, std::max(f.nnodes, f.nodelimit));
        f.parent[node] = P;
        f.set_image_pair(node, i);
        f.nodix(h, 2) = node;
        f.nodix(l, 1) = node;
      }
      f.nodecells[node].length = 0;
      f.nodecells[node].push(h);
      f.nodecells[node].push(l);
      LVector& list = nearcells[i];
      list.remove_ordered(h);
      list.remove_ordered(l);
      // Move the node off its twins, into its own pair's corner: along g x (w - v).
      const int v = parent_of(f.nodix(h, 1)), w = parent_of(f.nodix(l, 2));
      const DPoint3 &pv = target->pos[v], &pw = target->pos[w];
      DPoint3 at = fpos(node), g;
      bool got = gradsheet && evaluator ? gradient(at, evaluator, g) : false;
      for (int tries = 0; !got && gradsheet && evaluator && tries < gradient_retries; ++tries) {
        at = 0.99 * at + 0.005 * pv + 0.005 * pw;
        got = gradient(at, evaluator, g);
      }
      if (!got) g = n;
      f.pos[node] = fpos(node) + 1e-9 * DPoint::cross(g, pw - pv);
      first = false;
    }
  }
  return true;
}

bool NodeFront2d::find_crossing(DPoint3& at) {
  TRACE_ROUTINE("NodeFront2d::find_crossing");
  FrontMesh& f = *front;
  const bool binned = !use_scans;
  if (binned) index_front();
  std::vector<int> near;
  for (int s = 1; s <= f.ncells; ++s) {
    if (!f.cell_live(s)) continue;
    const int a = f.nodix(s, 1), b = f.nodix(s, 2);
    const int pa = parent_of(a), pb = parent_of(b);
    auto check = [&](int t) {
      if (t <= s || !f.cell_live(t)) return false;
      const int c = f.nodix(t, 1), d = f.nodix(t, 2);
      const int pc = parent_of(c), pd = parent_of(d);
      // Pieces that meet at a node touch there; they do not cross.
      if (pc == pa || pc == pb || pd == pa || pd == pb) return false;
      DPoint2 x;
      if (!mapped_insect(fpos(a), fpos(b), fpos(c), fpos(d), -1e-12, x)) return false;
      const double t1 = DGeom::segment_param(x, mapped_point(fpos(a)), mapped_point(fpos(b)));
      at = fpos(a) + t1 * (fpos(b) - fpos(a));
      return true;
    };
    if (binned) {
      const DPoint2 ma = mapped_point(fpos(a)), mb = mapped_point(fpos(b));
      index.segments_in({std::min(ma.x, mb.x), std::min(ma.y, mb.y), std::max(ma.x, mb.x), std::max(ma.y, mb.y)}, near);
      for (const int t : near)
        if (check(t)) return true;
    } else {
      for (int t = s + 1; t <= f.ncells; ++t)
        if (check(t)) return true;
    }
  }
  return false;
}

bool NodeFront2d::find_overlap(DPoint3& at) {
  TRACE_ROUTINE("NodeFront2d::find_overlap");
  FrontMesh& f = *front;
  std::vector<uint8_t> seen(static_cast<size_t>(f.ncells) + 1, 0);
  for (int s = 1; s <= f.ncells; ++s) {
    if (!f.cell_live(s) || seen[s]) continue;
    // One loop: mark it, and test a point just left of its first segment.
    for (int t = s, steps = 0; t >= 1 && t <= f.ncells && !seen[t] && steps <= f.ncells; t = f.nabor(t, 1), ++steps)
      seen[t] = 1;
    const DPoint2 a = mapped_point(fpos(f.nodix(s, 1))), b = mapped_point(fpos(f.nodix(s, 2)));
    const DPoint2 d = b - a;
    const DPoint2 q = {0.5 * (a.x + b.x) - 1e-6 * d.y, 0.5 * (a.y + b.y) + 1e-6 * d.x};
    int winding = 0;
    for (int t = 1; t <= f.ncells; ++t) {
      if (!f.cell_live(t)) continue;
      const DPoint2 p0 = mapped_point(fpos(f.nodix(t, 1))), p1 = mapped_point(fpos(f.nodix(t, 2)));
      const double side = DPoint::cross(p1 - p0, q - p0);
      if (p0.y <= q.y && q.y < p1.y && side > 0) ++winding;
      if (p1.y <= q.y && q.y < p0.y && side < 0) --winding;
    }
    // Inside the region next to its boundary the front winds once around every point.
    if (winding != 1) {
      at = 0.5 * (fpos(f.nodix(s, 1)) + fpos(f.nodix(s, 2)));
      return true;
    }
  }
  return false;
}

bool NodeFront2d::growth_exceeded(DPoint3& at) {
  // Cells cover the region once: more area than it holds, or far more cells than its area
  // holds at the spacings met, means cells are being laid over one another.
  if (area_made_ > region_area_ * (1 + 1e-9) + 1e-300) {
    at = target->pos[target->nnodes];
    return true;
  }
  return false;
}

void NodeFront2d::start_growth() {
  // The area the front encloses (in the mapped plane): the most the region's cells may cover.
  const FrontMesh& f = *front;
  region_area_ = 0;
  for (int s = 1; s <= f.ncells; ++s)
    if (f.cell_live(s))
      region_area_ += 0.5 * DPoint::cross(mapped_point(fpos(f.nodix(s, 1))), mapped_point(fpos(f.nodix(s, 2))));
  area_made_ = 0;
  growth_failed_ = false;
}

int NodeFront2d::linkup(Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::linkup");
  FrontMesh& f = *front;
  // A call of its own (not within a growth) bounds its moves by the present front.
  if (!growing_) start_growth();
  node_resize();
  int total = 0;
  const bool compress = global_settings().FRONTCOMPRESS != 0;
  const int first_cell = target->ncells;
  // Smallest spacing met so far in this call: with the region's area it bounds the count
  // of cells the growth may make.
  double smin = 1e300;
  for (int a = 1; a <= f.nnodes; ++a)
    if (f.node_live(a) && f.nodescale[a] > 0) smin = std::min(smin, f.nodescale[a]);
  const int boundary = std::max(f.livenodes, 1);
  while (!growth_failed_) {
    index_front();
    for (int a = 1; a <= f.nnodes; ++a) vertex_data(a, evaluator);
    int i = 0;
    double best;
    int live;
    for (int pick = pick_vertex(best, live); pick >= 1; pick = pick_vertex(best, live)) {
      linkable[pick] = 0;
      const bool moved = easy_links(pick, evaluator) || link_vertex(pick, evaluator) ||
                         close_link(pick, evaluator, 1.42) || advance2d(pick, evaluator, -0.999);
      if (moved) {
        ++i;
        show_progress();
        if (f.node_live(pick) && vscale[pick] > 0) smin = std::min(smin, vscale[pick]);
        const double cells = target->ncells - first_cell;
        const double room = cells_per_area_factor * region_area_ / (0.433 * smin * smin) + 4.0 * boundary + 16;
        DPoint3 at;
        if (growth_exceeded(at) || cells > room) {
          growth_failed_ = true;
          growth_at_ = f.node_live(pick) ? fpos(pick) : at;
          break;
        }
      }
      if (target->crowded_node > 0) {
        const DPoint3& p = target->pos[target->crowded_node];
        show_mesh(&p, 0);
        char text[300];
        snprintf(text, sizeof text, recursive_gridding, p.x, p.y);
        // A warning: growth goes on, also in unattended runs.
        job.pause_quit(text, 1);
        target->crowded_node = 0;
      }
      if (i % 256 == 0) job.test_interrupt(thread);
    }
    if (compress && f.nnodes / 2 > f.livenodes) f.front_compress2();
    total += i;
    if (i == 0) break;
  }
  return total;
}

bool NodeFront2d::growfront2(const char* name, int r, Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::growfront2");
  FrontMesh& f = *front;
  f.reporttext1 = BString(name ? name : "");
  region = r;
  for (int a = 1; a <= f.nnodes; ++a)
    if (f.node_live(a) && f.nodekind[a] == 0 && f.nbdid[a] == r) {
      double s = 0;
      fspace_feature2(s, fpos(a), evaluator);
      if (s > 0 && std::isfinite(s)) f.nodescale[a] = s;
    }
  lens_factor = 0.5;
  start_growth();
  growing_ = true;
  while (linkup(evaluator) > 0) {
  }
  f.front_compress2();
  if (f.livenodes > 0 && job.dimension == 2 && !growth_failed_) linkup(evaluator);
  growing_ = false;
  if (growth_failed_) {
    char text[300];
    snprintf(text, sizeof text, recursive_gridding, growth_at_.x, growth_at_.y);
    region_failure(text, growth_at_);
    return false;
  }
  if (f.livenodes > 0) {
    f.front_compress2();
    show_mesh(nullptr, 0);
    char text[200];
    snprintf(text, sizeof text, not_closed, f.nnodes, f.pos[1].x, f.pos[1].y);
    if (FILE* log = thread_log()) f.print_mesh(log, text, 0);
    job.pause_quit(text, 0);
  }
  return job.stop_code.load() == 0 && f.livenodes == 0;
}
