// Meshing a plane domain region by region: each include region's border list and front from
// its edges' node lists, pinched nodes split, crossings refused, the front grown to closure;
// then fixed points no front reached are split into the cell holding them, and every node's
// links are checked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "eval/BasisPoint.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "refine/CoreRefine.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront2d.h"
#include "plot/DoPlot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

FILE* thread_log() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->log_file : nullptr;
}

constexpr int finish_grid = 103;

// The run-status picture of region i once its front is closed, labelled "Region %d" and the
// region's name: the number is its tag, else its base region, else i. A desktop job run for
// its domain only then pauses on the region ("Region %d\n%s").
void show_region(PDEData& job, const CompMesh* target, const Region& reg, int i) {
  const int number = reg.tag > 0 ? reg.tag : reg.base_region > 0 ? reg.base_region : i;
  char label[200], message[200];
  if (!reg.name.empty()) {
    snprintf(label, sizeof label, "Region %d %s", number, reg.name.c_str());
    snprintf(message, sizeof message, "Region %d\n%s", number, reg.name.c_str());
  } else {
    snprintf(label, sizeof label, "Region %d", number);
    snprintf(message, sizeof message, "Region %d", number);
  }
  // Only the job's own mesh is remembered for redraws.
  if (job.mesh == target) DoPlot::status_region(job, target, i, label);
  if (!job.console && job.run_mode != 0) job.pause_quit(message, 0);
}

void raise_stop(PDEData& job) {
  int code = job.stop_code.load();
  while (code < finish_grid && !job.stop_code.compare_exchange_weak(code, finish_grid)) {
  }
}

bool is_zero_literal(const Tree* t) { return t && t->op == treeop::realzero; }

// The cells of a mesh binned by their boxes, for the cell that best holds a point.
class CellBins {
public:
  explicit CellBins(const CoreMesh& m) : m_(m) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    int live = 0;
    for (int c = 1; c <= m.ncells; ++c) {
      if (!m.cell_live(c)) continue;
      ++live;
      for (int k = 1; k <= 3; ++k) {
        const DPoint3& p = m.pos[m.nodix(c, k)];
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
    }
    if (!live) return;
    n_ = std::clamp(static_cast<int>(std::sqrt(live)), 1, 1024);
    x0_ = x0, y0_ = y0;
    wx_ = std::max((x1 - x0) / n_, 1e-300), wy_ = std::max((y1 - y0) / n_, 1e-300);
    bins_.assign(static_cast<size_t>(n_) * n_, {});
    for (int c = 1; c <= m.ncells; ++c) {
      if (!m.cell_live(c)) continue;
      double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
      for (int k = 1; k <= 3; ++k) {
        const DPoint3& p = m.pos[m.nodix(c, k)];
        bx0 = std::min(bx0, p.x), bx1 = std::max(bx1, p.x), by0 = std::min(by0, p.y), by1 = std::max(by1, p.y);
      }
      // A point just outside a cell still counts (its coordinates above -1e-6): widen.
      const double grow = 1e-5 * std::max(bx1 - bx0, by1 - by0);
      for (int j = at(by0 - grow, y0_, wy_); j <= at(by1 + grow, y0_, wy_); ++j)
        for (int i = at(bx0 - grow, x0_, wx_); i <= at(bx1 + grow, x0_, wx_); ++i) bins_[j * n_ + i].push_back(c);
    }
  }
  // The live cell with the largest smallest coordinate of p, the lowest number on ties,
  // among the cells that can hold p; 0 (and -1e37) when none.
  int best(const DPoint3& p, double& value) const {
    value = -1e37f;
    int cell = 0;
    if (bins_.empty()) return 0;
    const int i = at(p.x, x0_, wx_), j = at(p.y, y0_, wy_);
    for (const int c : bins_[j * n_ + i]) {
      double lambda[4];
      const double v = triangle_min_coordinate(lambda, m_.pos[m_.nodix(c, 1)], m_.pos[m_.nodix(c, 2)],
                                               m_.pos[m_.nodix(c, 3)], p);
      if (v > value || (v == value && c < cell)) {
        value = v;
        cell = c;
      }
    }
    return cell;
  }

private:
  int at(double x, double lo, double w) const {
    const double t = (x - lo) / w;
    return t > 0 ? std::min(static_cast<int>(std::min(t, 1e9)), n_ - 1) : 0;
  }
  const CoreMesh& m_;
  int n_ = 0;
  double x0_ = 0, y0_ = 0, wx_ = 1, wy_ = 1;
  std::vector<std::vector<int>> bins_;
};

}  // namespace

void NodeFront2d::on_side_swap(int P) {
  TRACE_ROUTINE("NodeFront2d::on_side_swap");
  // A point on a side of the cell it split leaves a cell of no area on that side: the side
  // is swapped with the cell beyond it, which splits that one at P as well.
  CompMesh& m = *target;
  const LVector& around = m.nodecells[P];
  for (int k = 1; k <= around.length; ++k) {
    const int z = around[k];
    const int place = m.nodix(z, 1) == P ? 1 : m.nodix(z, 2) == P ? 2 : 3;
    const DPoint3 &a = m.pos[m.nodix(z, 1)], &b = m.pos[m.nodix(z, 2)], &c = m.pos[m.nodix(z, 3)];
    if (DPoint::cross(b - a, c - a).z > 0) continue;
    const int o = m.nabor(z, place);
    const int back = o > 0 ? m.nabor_index(o, z) : 0;
    if (back >= 1) m.swap_diagonal2(z, place, o, back);
    return;
  }
}

double NodeFront2d::region_area(int r) const {
  double total = 0;
  if (!domain || !domain->edges) return 0;
  const EdgeList& edges = *domain->edges;
  for (int e = 1; e <= edges.count; ++e) {
    const Edge& edge = edges[e];
    if (!edge.alive() || e > target->enodelist.length) continue;
    const double sign = edge.left_region == r ? 1 : edge.right_region == r ? -1 : 0;
    if (sign == 0 || (edge.left_region == r && edge.right_region == r)) continue;
    const LVector& list = target->enodelist[e];
    for (int k = 1; k < list.length; ++k) {
      const DPoint3 &p = target->pos[list[k]], &q = target->pos[list[k + 1]];
      total += sign * 0.5 * (q.y - p.y) * (q.x + p.x);
    }
  }
  return total;
}

void NodeFront2d::mesh_area() {
  double total = 0;
  if (domain && domain->regions)
    for (int i = domain->regions->count; i >= 1; --i)
      if ((*domain->regions)[i].kind == includereg) total += region_area(i);
  target->meshtarget = total;
}

bool NodeFront2d::meshgen(const char* name, int surface, Evaluator* evaluator) {
  TRACE_ROUTINE("NodeFront2d::meshgen");
  thread = static_cast<int16_t>(current_thread_index(-1));
  if (!domain || !domain->regions || !domain->edges) return false;
  const RegionList& regions = *domain->regions;
  const EdgeList& edges = *domain->edges;
  const int nregions = regions.count;
  target->borders.Resize(nregions, nregions);
  target->borderedges.Resize(nregions, nregions);
  target->default_spacing = domain->default_spacing;
  if (progress_display) {
    if (progress.statusplot) progress.statusplot->reset(2);
    char label[48];
    if (surface != 0)
      snprintf(label, sizeof label, "Surface %d Mesh", surface);
    else
      snprintf(label, sizeof label, "Mesh Generation");
    progress.progress.start(label, 100, true);
    mesh_area();
  }
  const double tol = std::max({domain->tolerances.jointx, domain->tolerances.jointy, 0.0});
  for (int i = 1; i <= nregions; ++i) {
    region = i;
    const Region& reg = regions[i];
    if (reg.kind != includereg) continue;
    sheetreg = i <= domain->sheetreg.length ? domain->sheetreg[i] : nullptr;
    gradsheet = i <= domain->gradsheet.length ? domain->gradsheet[i] : nullptr;
    curvsheet = i <= domain->curvsheet.length ? domain->curvsheet[i] : nullptr;
    featureparams.copy(reg.spaces);
    LDVector& border = target->borders[i];
    border.length = 0;
    target->borderedges[i].length = 0;
    nearcells.Resize(0, 0);
    for (int e = 1; e <= edges.count; ++e) {
      const Edge& edge = edges[e];
      if (!edge.alive() || (edge.left_region != i && edge.right_region != i)) continue;
      target->borderedges[i].push_unique(e);
      if (e > target->enodelist.length) continue;
      const LVector& list = target->enodelist[e];
      for (int k = 1; k <= list.length; ++k) border.put(list[k], target->nodescale[list[k]]);
    }
    // Only the region's own fixed points may be linked: one of a neighbouring region lies
    // inside the lens of a vertex on the interface as well.
    region_fixed.length = 0;
    region_fixed_set = true;
    for (int k = 1; k <= domain->free_joint_nodes.length; ++k) {
      const int fp = domain->free_joint_nodes[k];
      if (fp >= 1 && fp <= target->nnodes && domain->find_region(target->pos[fp]) == i) {
        border.put(fp, target->nodescale[fp]);
        region_fixed.push(fp);
      }
    }
    border_changed();
    curvature_limit = domain->sheetcount > 0 && gradsheet && curvsheet &&
                      !(curvsheet->op == treeop::vector && is_zero_literal(curvsheet->left) &&
                        is_zero_literal(curvsheet->extra));
    if (domain->reads_table()) curvature_limit = 0;
    // Activation, the region always on the left of its segments.
    point_bins_.clear();
    point_cell_ = 0;
    point_covered_ = 0;
    for (int e = 1; e <= edges.count; ++e) {
      const Edge& edge = edges[e];
      if (!edge.alive() || e > target->enodelist.length) continue;
      const LVector& list = target->enodelist[e];
      if (edge.left_region == i)
        for (int k = 1; k < list.length; ++k) activate(list[k], list[k + 1], e, tol);
      if (edge.right_region == i)
        for (int k = 1; k < list.length; ++k) activate(list[k + 1], list[k], e, tol);
    }
    for (int k = 1; k <= border.length; ++k) {
      border.values[k] = target->nodescale[border.keys[k]];
      largest_border_spacing = k == 1 ? border.values[k] : std::max(largest_border_spacing, border.values[k]);
    }
    border_changed();
    if (bifurcate(evaluator)) {
      front->resolve_nabors1();
      DPoint3 at;
      const bool crossing = find_crossing(at);
      if (crossing || find_overlap(at)) {
        int number;
        BString label;
        region_label(number, label);
        char text[200];
        snprintf(text, sizeof text, crossing ? boundaries_cross : boundaries_overlap, number, at.x, at.y, at.z);
        region_failure(text, at);
        raise_stop(job);
        return false;
      }
      target->bounding_box();
      if (!growfront2(name, i, evaluator)) {
        raise_stop(job);
        return false;
      }
    } else {
      // The region stays unmeshed; its front is dropped.
      for (int a = 1; a <= front->nnodes; ++a) front->kill_node(a);
      for (int s = 1; s <= front->ncells; ++s) front->cellflags[s] = 0;
      front->front_compress2();
    }
    if (surface == 0 && (job.stage <= 1 || job.STAGEGRID)) show_region(job, target, reg, i);
    if (job.stop_code.load() > 0) {
      raise_stop(job);
      return false;
    }
  }
  region_fixed_set = false;
  target->resolve_nabors2();
  check_nabors();
  if (job.stop_code.load() > 0) return false;
  // Fixed points no front reached: split the cell holding them.
  bool unlinked = false;
  for (int k = 1; k <= domain->free_joint_nodes.length; ++k) {
    const int P = domain->free_joint_nodes[k];
    if (P >= 1 && P <= target->nnodes && target->nodecells[P].length == 0) unlinked = true;
  }
  if (unlinked) {
    // A split changes the cells the bins hold: they are made again before the next search.
    std::unique_ptr<CellBins> bins;
    for (int k = 1; k <= domain->free_joint_nodes.length; ++k) {
      const int P = domain->free_joint_nodes[k];
      if (P < 1 || P > target->nnodes || target->nodecells[P].length != 0) continue;
      target->nodeflags[P] &= static_cast<uint8_t>(~NodeFlag::LIVE);
      if (!bins) bins = std::make_unique<CellBins>(*target);
      double value;
      const int cell = bins->best(target->pos[P], value);
      if (cell && value > -1e-6) {
        CoreRefine::insert_node2(*target, cell, P);
        target->nodeflags[P] |= NodeFlag::LIVE;
        on_side_swap(P);
        bins.reset();
        continue;
      }
      if (FILE* log = thread_log()) fprintf(log, "UNLINKED FIXED POINT! Node=%d \n ", P);
      if (domain->joints)
        for (int j = 1; j <= domain->joints->count && j <= target->jnodelist.length; ++j) {
          if (target->jnodelist[j].length < 1 || target->jnodelist[j][1] != P) continue;
          const Joint& joint = (*domain->joints)[j];
          char text[200];
          snprintf(text, sizeof text, unlinked_node, joint.position.x, joint.position.y);
          Parse_Error(joint.where, text);
        }
    }
  }
  // Every node linked, and none on top of another.
  LVector around;
  for (int j = 1; j <= target->nnodes; ++j) {
    if (!target->node_live(j)) continue;
    target->node_nabors(around, j);
    if (around.length == 0) {
      if (FILE* log = thread_log()) {
        fprintf(log, "NODE %d HAS NO LINKS!\n", j);
        target->print_mesh(log, "BAD LINKS", 0);
      }
      return false;
    }
    double mean = 0;
    for (int k = 1; k <= around.length; ++k) mean += DPoint::length(target->pos[around[k]] - target->pos[j]);
    mean /= around.length;
    for (int k = 1; k <= around.length; ++k) {
      const int other = around[k];
      if (DPoint::length(target->pos[other] - target->pos[j]) < 1e-6 * mean) {
        char text[200];
        snprintf(text, sizeof text, duplicates_node, surface, j, other);
        // A warning: generation goes on, also in unattended runs.
        job.pause_quit(text, 1);
      }
    }
  }
  return true;
}
