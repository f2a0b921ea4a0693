// Integral items over boundaries: 3D surface integrals over the selected domain faces, 2D
// boundary integrals over the selected edges (in path order for an edge distance) and 3D
// integrals along the cell legs of a selected path. A piece between two cells that are both
// evaluated counts half from each side, so that it counts once in total.
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Loop.h"
#include "domain/Region.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/FitSums.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"

namespace {

// The cell across local side k of cell c, 0 when none.
int across(const CoreMesh& m, int c, int k) {
  if (!m.validsides || k > m.sidix.J) return 0;
  const int s = m.sidix(c, k);
  if (s < 1 || s > m.nsides) return 0;
  const int a = m.sidecells(s, 1), b = m.sidecells(s, 2);
  return a == c ? b : a;
}

// Half weight for a piece whose far cell is live and evaluated too.
double side_factor(const FitItem& item, const CoreMesh& m, int c, int k) {
  const int other = across(m, c, k);
  return other > 0 && m.cell_live(other) && item.region_set.test(m.cellreg[other]) ? 0.5 : 1.0;
}

// Installs the item's tangent table on both evaluators for the scope.
struct Orientation {
  Evaluator& a;
  Evaluator& b;
  Orientation(Evaluator& a, Evaluator& b, const LVector* table) : a(a), b(b) {
    a.orientation = b.orientation = table;
  }
  ~Orientation() { a.orientation = b.orientation = nullptr; }
};

// One boundary piece of an edge distance, before the path is walked.
struct Piece {
  int edge, cell, side, from, to;
  double value;
};

// The vertex numbers (1..3) at the ends of side k of a triangle, in the order the side's
// running barycentric coordinate increases: side 1 from 2 to 3, side 2 from 3 to 1, side 3
// from 1 to 2.
void side_ends(int k, int& from, int& to) {
  static const int ends[4][2] = {{0, 0}, {2, 3}, {3, 1}, {1, 2}};
  from = ends[k][0];
  to = ends[k][1];
}

// The node of the pieces' end nodes nearest to p among those used by one piece only.
int end_node_near(const CoreMesh& m, const std::vector<const Piece*>& pieces, const DPoint3& p) {
  int best = 0;
  double d = 1e300;
  for (const Piece* q : pieces)
    for (int n : {q->from, q->to}) {
      int uses = 0;
      for (const Piece* r : pieces) uses += (r->from == n) + (r->to == n);
      if (uses != 1) continue;
      const DPoint3& a = m.pos[n];
      const double e = (a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y) + (a.z - p.z) * (a.z - p.z);
      if (e < d) d = e, best = n;
    }
  return best;
}

// Walks the path's edges in order, chaining each edge's pieces from its starting joint,
// and records the running sums and the pieces' codes. A piece walked against its side's
// running coordinate has a negative code.
void walk_path(FitItem& item, const PDEData& p, const CoreMesh& m, const std::vector<Piece>& pieces) {
  item.value = 0;
  item.values->path_sums.resize(0, 0);
  item.path_segments.length = 0;
  const Domain* d = p.domain;
  if (!item.tangent_table || !d || !d->edges || !d->joints) return;
  const LVector& path = *item.tangent_table;
  int last = 0;
  for (int i = 1; i <= path.length; ++i) {
    const int signed_edge = path[i], e = std::abs(signed_edge);
    if (e < 1 || e > d->edges->count) continue;
    std::vector<const Piece*> mine;
    for (const Piece& q : pieces)
      if (q.edge == e) mine.push_back(&q);
    if (mine.empty()) continue;
    const Edge& edge = (*d->edges)[e];
    const int joint = signed_edge > 0 ? edge.start : edge.end;
    int node = last;
    bool linked = false;
    for (const Piece* q : mine) linked = linked || q->from == node || q->to == node;
    if (!linked) node = joint >= 1 && joint <= d->joints->count ? end_node_near(m, mine, (*d->joints)[joint].position) : 0;
    std::vector<bool> used(mine.size(), false);
    for (size_t step = 0; step < mine.size(); ++step) {
      size_t k = 0;
      while (k < mine.size() && (used[k] || (mine[k]->from != node && mine[k]->to != node))) ++k;
      if (k == mine.size()) break;
      used[k] = true;
      const Piece& q = *mine[k];
      const bool forward = q.from == node;
      node = forward ? q.to : q.from;
      item.value += q.value;
      item.values->path_sums.push(item.value);
      const int code = q.cell * 256 + q.side;
      item.path_segments.push(forward ? code : -code);
    }
    last = node;
  }
}

}  // namespace

void Fit::surface_integral(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::surface_integral");
  FitSums::reset(item, p);
  CompMesh* m = p.mesh;
  if (!m) return;
  ev.set_mesh(*m);
  BorrowedEvaluator other(ev.thread, *m, ev.solution, ev.time);
  other->problem = ev.problem;
  ev.cell->point.neighbour = &other->cell->point;
  struct Unlink {
    Evaluator& e;
    ~Unlink() { e.cell->point.neighbour = nullptr; }
  } unlink{ev};
  const int sides = m->dim + 1;
  for (int c = 1, done = 0; c <= m->ncells; ++c) {
    if (!m->cell_live(c) || !item.region_set.test(m->cellreg[c])) continue;
    bool weighted = false;
    for (int k = 1; k <= sides; ++k) {
      if (!item.face_set.test(m->side_bdid(c, k))) continue;
      if (!weighted) {
        m->load_element(*ev.cell, c);
        ev.surface_weights();
        weighted = true;
      }
      const double f = side_factor(item, *m, c, k);
      FitSums::add(item, p, ev.cell->region, f, [&](const Tree* t) { return ev.side_integrate(t, k, true); });
    }
    if (++done % 256 == 0) p.test_interrupt(ev.thread);
  }
}

void Fit::boundary_integral(FitItem& item, PDEData& p, Evaluator& ev, bool path_order) {
  TRACE_ROUTINE("Fit::boundary_integral");
  CompMesh* m = p.mesh;
  if (!m) return FitSums::reset(item, p);
  ev.set_mesh(*m);
  if (!path_order) {
    // Without the path's order the sides are independent: the selected sides are listed from
    // the mesh's side table (in side order) and shared by the team.
    std::vector<std::pair<int, int>> sides;
    if (m->validsides)
      for (int s = 1; s <= m->nsides; ++s) {
        const int id = m->sbdid[s];
        if (id <= 0 || !item.boundary_set.test(id) || !(m->sideflags[s] & SideFlag::LIVE)) continue;
        for (int j = 1; j <= 2; ++j) {
          const int c = m->sidecells(s, j);
          if (c < 1 || !m->cell_live(c) || !item.region_set.test(m->cellreg[c])) continue;
          const int k = m->local_side(c, s);
          if (k > 0) sides.emplace_back(c, k);
        }
      }
    FitSums::over_pieces(item, p, ev, static_cast<int>(sides.size()), [&](Evaluator& E, int i, FitSums::Part& part) {
      const int c = sides[static_cast<size_t>(i - 1)].first, k = sides[static_cast<size_t>(i - 1)].second;
      E.orientation = item.tangent_table;
      m->load_element(*E.cell, c);
      E.surface_weights();
      const double f = side_factor(item, *m, c, k);
      FitSums::add(part, item, p, E.cell->region, f, [&](const Tree* t) { return E.side_integrate(t, k, true); });
      E.orientation = nullptr;
    });
    return;
  }
  FitSums::reset(item, p);
  BorrowedEvaluator other(ev.thread, *m, ev.solution, ev.time);
  other->problem = ev.problem;
  Orientation oriented(ev, *other, item.tangent_table);
  std::vector<Piece> pieces;
  for (int c = 1, done = 0; c <= m->ncells; ++c) {
    if (!m->cell_live(c) || !item.region_set.test(m->cellreg[c])) continue;
    bool weighted = false;
    for (int k = 1; k <= 3; ++k) {
      const int id = m->side_bdid(c, k);
      if (!item.boundary_set.test(id)) continue;
      if (!weighted) {
        m->load_element(*ev.cell, c);
        ev.surface_weights();
        weighted = true;
      }
      const double f = side_factor(item, *m, c, k);
      const double before = item.value;
      FitSums::add(item, p, ev.cell->region, f, [&](const Tree* t) { return ev.side_integrate(t, k, true); });
      if (path_order) {
        int a = 0, b = 0;
        side_ends(k, a, b);
        pieces.push_back(Piece{id, c, k, m->nodix(c, a), m->nodix(c, b), item.value - before});
      }
    }
    if (++done % 256 == 0) p.test_interrupt(ev.thread);
  }
  if (path_order) walk_path(item, p, *m, pieces);
}

void Fit::leg_integral(FitItem& item, PDEData& p, Evaluator& ev) {
  TRACE_ROUTINE("Fit::leg_integral");
  FitSums::reset(item, p);
  CompMesh* m = p.mesh;
  if (!m || !m->validlegs) return;
  ev.set_mesh(*m);
  BorrowedEvaluator other(ev.thread, *m, ev.solution, ev.time);
  other->problem = ev.problem;
  Orientation oriented(ev, *other, item.tangent_table);
  const Domain* d = p.domain;
  // How many evaluated compartments border each selected boundary edge: a leg shared by g
  // of them is met g times and weighs 1/g each time.
  auto bordering = [&](int e) {
    if (!d || !d->edges || e < 1 || e > d->edges->count) return 1;
    const Edge& edge = (*d->edges)[e];
    BitVector seen(d->regions ? d->regions->count : 1);
    int g = 0;
    auto count = [&](int r) {
      if (r > 0 && item.region_set.test(r) && !seen.test(r)) seen.set(r), ++g;
    };
    count(edge.left_region);
    count(edge.right_region);
    for (int i = 1; i <= edge.regions.length; ++i) count(edge.regions[i]);
    return g > 0 ? g : 1;
  };
  // Each compartment takes a leg once, however many of its cells share it.
  std::vector<BitVector> done_legs(static_cast<size_t>(d && d->regions ? d->regions->count : 0) + 1);
  for (int c = 1, done = 0; c <= m->ncells; ++c) {
    const int r = m->cellreg[c];
    if (!m->cell_live(c) || !item.region_set.test(r)) continue;
    if (static_cast<size_t>(r) >= done_legs.size()) done_legs.resize(static_cast<size_t>(r) + 1);
    BitVector& taken = done_legs[static_cast<size_t>(r)];
    bool loaded = false;
    for (int l = 1; l <= 6 && l <= m->legix.J; ++l) {
      const int L = m->legix(c, l);
      if (L < 1 || L > m->nlegs || taken.test(L)) continue;
      if (m->legkind[L] != EntityKind::Edge || !item.boundary_set.test(m->lbdid[L])) continue;
      taken.set(L);
      if (!loaded) {
        m->load_element(*ev.cell, c);
        loaded = true;
      }
      ev.leg_weights(l);
      const double f = 1.0 / bordering(m->lbdid[L]);
      FitSums::add(item, p, ev.cell->region, f, [&](const Tree* t) { return ev.leg_integrate(t, l, true); });
    }
    if (++done % 256 == 0) p.test_interrupt(ev.thread);
  }
}
