// The time levels of a moving mesh after a reconnection: a quadratic mesh whose earlier levels
// bend (a smooth motion) is reconnected with the levels and rates carried along, and the
// straightening sets the motion variables back to straight sides on every level while a field
// linear in the moved coordinates stays exact on each, whether the mesh moves in both
// coordinates or in x alone. A tetrahedral mesh moving in x and y (z stays) is straightened
// the same way on its legs, faces and cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "eval/SolutionSet.h"
#include "refine/ReconnectTags.h"
#include "solve/TimeMotion.h"
#include "support/ReconnectFixtures.h"
#include "support/ReconnectTets.h"

namespace {

using namespace reconnect;

// The place of a node at level k (0 the current one, higher ones earlier): a swirl-like
// motion that bends the cells from one level to the next; with `both` off it moves x alone.
DPoint3 place(const DPoint3& p, int k, bool both) {
  const double s = 0.02 * k * std::sin(M_PI * p.x) * std::sin(M_PI * p.y);
  return DPoint3{p.x + s * std::cos(3 * p.y), both ? p.y - s * std::sin(2 * p.x) : p.y, 0};
}

double linear(double x, double y) { return 1 + 2 * x - 3 * y; }

// A P2 jittered square as the mesh of a time run: u, xm = MOVE(x) and, with `both`, ym =
// MOVE(y); four levels and two rate sets, all carried by the reconnection. On level k the
// motion variables hold place(node, k) at the vertices and straight sides; u holds the linear
// field of them (of xm and the nodes' y when y does not move).
struct LevelledMesh {
  ReconnectMesh f = ReconnectMesh::jittered(5, 11, 2);
  PDEData& p = f.pde;
  CompMesh& m = f.mesh;
  const bool both;
  const int movers;
  SolutionSet* levels[4] = {};
  explicit LevelledMesh(bool both_move) : both(both_move), movers(both_move ? 3 : 2) {
    p.mesh = &m;
    p.dimension = 2;
    for (int v = 1; v <= movers; ++v) p.variables.add(BString(v == 1 ? "u" : v == 2 ? "xm" : "ym"), 1);
    p.variable_count = movers;
    p.variables[2].moved_coordinate = 1;
    p.coordinate_mover[1] = 2;
    if (both) {
      p.variables[3].moved_coordinate = 2;
      p.coordinate_mover[2] = 3;
    }
    for (auto* set : {&p.uset, &p.usetn, &p.usetm, &p.usetl}) {
      set->reset(new SolutionSet(movers, 0, true));
      (*set)->resize_nodes(m.meshdof, m.meshdof);
    }
    levels[0] = p.uset.get(), levels[1] = p.usetn.get(), levels[2] = p.usetm.get(), levels[3] = p.usetl.get();
    for (int k = 0; k < 4; ++k) {
      DVector2& u = levels[k]->nodal;
      for (int v = 1; v <= movers; ++v) u[v].fill(0.0);
      for (int n = 1; n <= m.nnodes; ++n) {
        const int j = m.nodecoflist[1][n];
        const DPoint3 q = place(m.pos[n], k, both);
        u[1][j] = linear(q.x, q.y);
        u[2][j] = q.x;
        if (both) u[3][j] = q.y;
      }
    }
    // The rates: differences of the levels, u's the same combination of the movers'.
    for (int k = 0; k < 2; ++k) {
      DVector2& r = levels[k]->nodal_rates;
      const DVector2 &a = levels[k]->nodal, &b = levels[k + 1]->nodal;
      for (int v = 1; v <= movers; ++v)
        for (int j = 1; j <= m.meshdof; ++j) r[v][j] = (a[v][j] - b[v][j]) / 0.01;
    }
    m.ucoflist.length = m.ucofnum.length = 0;
    for (int v = 1; v <= movers; ++v) {
      for (int k = 0; k < 4; ++k) carry(&levels[k]->nodal[v]);
      for (int k = 0; k < 2; ++k) carry(&levels[k]->nodal_rates[v]);
    }
  }
  void carry(DVector* v) {
    m.ucoflist.push(v);
    m.ucofnum.push(m.basis->Ndof);
  }
  // The largest motion-variable coefficient above the vertices over the sets.
  double largest_bend() const {
    double worst = 0;
    for (int s = 1; s <= m.nsides; ++s) {
      if (!m.side_live(s)) continue;
      const int j = m.sidecoflist[1][s];
      for (int k = 0; k < 4; ++k)
        for (const DVector2* set : {&levels[k]->nodal, &levels[k]->nodal_rates})
          for (int v = 2; v <= movers && set->length >= movers; ++v) worst = std::max(worst, std::fabs((*set)[v][j]));
    }
    return worst;
  }
  // The largest departure of u from the linear field of the movers, every level and rate set:
  // vertex coefficients by the field, the others by its gradient alone (the y of a vertex
  // that does not move in y is its node's).
  double largest_departure() const {
    double worst = 0;
    std::vector<bool> vertex(m.meshdof + 1, false);
    std::vector<double> y(m.meshdof + 1, 0);
    for (int n = 1; n <= m.nnodes; ++n)
      if (m.node_live(n)) {
        vertex[m.nodecoflist[1][n]] = true;
        y[m.nodecoflist[1][n]] = m.pos[n].y;
      }
    for (int k = 0; k < 4; ++k) {
      const DVector2& u = levels[k]->nodal;
      for (int j = 1; j <= m.meshdof; ++j) {
        const double yj = both ? u[3][j] : vertex[j] ? y[j] : 0;
        const double want = vertex[j] ? linear(u[2][j], yj) : 2 * u[2][j] - 3 * (both ? u[3][j] : 0);
        worst = std::max(worst, std::fabs(u[1][j] - want));
      }
      if (k < 2) {
        const DVector2& r = levels[k]->nodal_rates;
        for (int j = 1; j <= m.meshdof; ++j)
          worst = std::max(worst, std::fabs(r[1][j] - 2 * r[2][j] + (both ? 3 * r[3][j] : 0)));
      }
    }
    return worst;
  }
};

}  // namespace

// A mesh moving in x and y, and one moving in x alone (its y the nodes' own on every level),
// after a recentring alone and after all four operations.
TEST(TimeStraightenTest, ReconnectedLevelsGetStraightSidesAndKeepALinearField) {
  for (const bool both : {true, false})
    for (const std::vector<int>& ops : std::vector<std::vector<int>>{{RECENTER}, {SWAP, PURGE, INSERT, RECENTER}}) {
      SCOPED_TRACE(std::string(both ? "x and y move, " : "x moves, ") + std::to_string(ops.size()) + " operations");
      LevelledMesh l(both);
      ASSERT_LT(l.largest_bend(), 1e-15);
      l.p.settings.adjust_passes = ops;
      ASSERT_GT(l.m.do_reconnections(nullptr), 0);
      l.p.uset->resize_nodes(l.m.meshdof, l.m.meshdof);
      for (SolutionSet* s : l.levels) s->resize_nodes(l.m.meshdof, l.m.meshdof);
      // The carried levels bend where the rebuilt cells cross the old ones.
      EXPECT_GT(l.largest_bend(), 1e-5);
      EXPECT_LT(l.largest_departure(), 1e-12);
      TimeSolve::straighten_levels(l.p);
      EXPECT_LT(l.largest_bend(), 1e-15);
      EXPECT_LT(l.largest_departure(), 1e-12);
    }
}

namespace {

// The place of a node at level k in the unit cube: x and y turn with a motion that vanishes
// on the walls and depends on z, so that the cells bend from one level to the next.
DPoint3 place3(const DPoint3& p, int k) {
  const double s = 0.02 * k * std::sin(M_PI * p.x) * std::sin(M_PI * p.y) * std::sin(M_PI * p.z);
  return DPoint3{p.x + s * std::cos(3 * p.y + p.z), p.y - s * std::sin(2 * p.x), p.z};
}

double linear3(double x, double y, double z) { return 1 + 2 * x - 3 * y + z; }

// A jittered tetrahedral cube of the given order as the mesh of a time run: u, xm = MOVE(x)
// and ym = MOVE(y) on four levels and two rate sets, all carried by the reconnection; on
// level k the motion variables hold place3(node, k) at the vertices and straight legs, u the
// linear field of them and the nodes' z.
struct LevelledTets {
  reconnect_tets::CubeTets t;
  PDEData& p = t.pde;
  CompMesh& m = t.mesh;
  SolutionSet* levels[4] = {};
  explicit LevelledTets(int order) : t(3, 0.3, 14, false, order) {
    m.moving = 1;
    m.set_basis(3, order, 0);
    m.nodevel.resize(m.nnodes, m.nnodes);
    for (int n = 1; n <= m.nnodes; ++n) m.nodevel[n] = DPoint3{};
    p.mesh = &m;
    p.dimension = 3;
    for (const char* name : {"u", "xm", "ym"}) p.variables.add(BString(name), 1);
    p.variable_count = 3;
    p.variables[2].moved_coordinate = 1;
    p.variables[3].moved_coordinate = 2;
    p.coordinate_mover[1] = 2;
    p.coordinate_mover[2] = 3;
    for (auto* set : {&p.uset, &p.usetn, &p.usetm, &p.usetl}) {
      set->reset(new SolutionSet(3, 0, true));
      (*set)->resize_nodes(m.meshdof, m.meshdof);
    }
    levels[0] = p.uset.get(), levels[1] = p.usetn.get(), levels[2] = p.usetm.get(), levels[3] = p.usetl.get();
    for (int k = 0; k < 4; ++k) {
      DVector2& u = levels[k]->nodal;
      for (int v = 1; v <= 3; ++v) u[v].fill(0.0);
      for (int n = 1; n <= m.nnodes; ++n) {
        const int j = m.nodecoflist[1][n];
        const DPoint3 q = place3(m.pos[n], k);
        u[1][j] = linear3(q.x, q.y, q.z);
        u[2][j] = q.x;
        u[3][j] = q.y;
      }
    }
    for (int k = 0; k < 2; ++k) {
      DVector2& r = levels[k]->nodal_rates;
      const DVector2 &a = levels[k]->nodal, &b = levels[k + 1]->nodal;
      for (int v = 1; v <= 3; ++v)
        for (int j = 1; j <= m.meshdof; ++j) r[v][j] = (a[v][j] - b[v][j]) / 0.01;
    }
    m.ucoflist.length = m.ucofnum.length = 0;
    for (int v = 1; v <= 3; ++v) {
      for (int k = 0; k < 4; ++k) carry(&levels[k]->nodal[v]);
      for (int k = 0; k < 2; ++k) carry(&levels[k]->nodal_rates[v]);
    }
  }
  void carry(DVector* v) {
    m.ucoflist.push(v);
    m.ucofnum.push(m.basis->Ndof);
  }
  // The largest motion-variable coefficient above the vertices over the sets.
  double largest_bend() const {
    std::vector<bool> vertex(m.meshdof + 1, false);
    for (int n = 1; n <= m.nnodes; ++n)
      if (m.node_live(n)) vertex[m.nodecoflist[1][n]] = true;
    double worst = 0;
    for (int k = 0; k < 4; ++k)
      for (const DVector2* set : {&levels[k]->nodal, &levels[k]->nodal_rates})
        for (int v = 2; v <= 3 && set->length >= 3; ++v)
          for (int j = 1; j <= m.meshdof && j <= (*set)[v].length; ++j)
            if (!vertex[j]) worst = std::max(worst, std::fabs((*set)[v][j]));
    return worst;
  }
  // The largest departure of u from the linear field of the movers and the nodes' z, every
  // level and rate set (z's coefficients above the vertices are 0 on straight cells).
  double largest_departure() const {
    double worst = 0;
    std::vector<bool> vertex(m.meshdof + 1, false);
    std::vector<double> z(m.meshdof + 1, 0);
    for (int n = 1; n <= m.nnodes; ++n)
      if (m.node_live(n)) {
        vertex[m.nodecoflist[1][n]] = true;
        z[m.nodecoflist[1][n]] = m.pos[n].z;
      }
    for (int k = 0; k < 4; ++k) {
      const DVector2& u = levels[k]->nodal;
      for (int j = 1; j <= m.meshdof; ++j) {
        const double want = vertex[j] ? linear3(u[2][j], u[3][j], z[j]) : 2 * u[2][j] - 3 * u[3][j];
        worst = std::max(worst, std::fabs(u[1][j] - want));
      }
      if (k < 2) {
        const DVector2& r = levels[k]->nodal_rates;
        for (int j = 1; j <= m.meshdof; ++j) worst = std::max(worst, std::fabs(r[1][j] - 2 * r[2][j] + 3 * r[3][j]));
      }
    }
    return worst;
  }
};

}  // namespace

// Purges on a quadratic and a cubic tetrahedral mesh bend the carried levels; the
// straightening takes every bend out and keeps u linear on every level.
TEST(TimeStraightenTest, ReconnectedTetrahedralLevelsGetStraightLegsAndKeepALinearField) {
  for (const int order : {2, 3}) {
    SCOPED_TRACE(order);
    LevelledTets l(order);
    ASSERT_LT(l.largest_bend(), 1e-15);
    l.p.settings.adjust_passes = {PURGE};
    l.m.default_spacing = 1.0;
    l.m.get_reconnect_data_3d(nullptr);
    ASSERT_GT(l.m.do_reconnections(nullptr), 0);
    for (SolutionSet* s : l.levels) s->resize_nodes(l.m.meshdof, l.m.meshdof);
    EXPECT_GT(l.largest_bend(), 1e-5);
    EXPECT_LT(l.largest_departure(), 1e-12);
    TimeSolve::straighten_levels(l.p);
    EXPECT_LT(l.largest_bend(), 1e-15);
    EXPECT_LT(l.largest_departure(), 1e-12);
  }
}
