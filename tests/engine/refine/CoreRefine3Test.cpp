// Tests of 3D leg splitting and merging: the rotation table agrees with the leg table; the
// split-nest stack holds twenty records; a leg split adds the cells, legs and faces it must
// around interior and boundary legs of a fixture table while the mesh stays consistent and
// conforming with its volume, Euler characteristic and an exactly carried field (a curved rim
// leg of a cylinder layer halves on its arc, a quarter bulge each half); a split
// merged at once gives the cells back; subdivision with propagation keeps all of this.
#include <gtest/gtest.h>

#include <random>

#include "base/RTException.h"
#include "problem/GlobalSettings.h"
#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshTets.h"
#include "support/CubeScript.h"
#include "support/DomainRecords.h"
#include "support/LogCapture.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

using mesh_tables::leg3;
using mesh_tables::pair_leg;

namespace {

double linear(const DPoint3& p) { return 1 + 2 * p.x - 3 * p.y + 0.5 * p.z; }
double quadratic(const DPoint3& p) { return p.x * p.x + p.y * p.z - 2 * p.z * p.z + p.x; }

TEST(CoreRefine3Test, RotationTableKeepsOrientationAndAgreesWithTheLegTable) {
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const int* r = CoreRefine::tet_rotation_of(i, j);
      if (i == j) {
        EXPECT_EQ(r, nullptr);
        continue;
      }
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r[0], i);
      EXPECT_EQ(r[1], j);
      int inversions = 0;
      for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) inversions += r[a] > r[b];
      EXPECT_EQ(inversions % 2, 0) << i << j;
      for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(r[3 + k] - 4, pair_leg[r[leg3[k - 1][0] - 1]][r[leg3[k - 1][1] - 1]]) << i << j << " leg " << k;
    }
}

TEST(CoreRefine3Test, SplitNestHoldsTwentyAndTheTwentyFirstOverflows) {
  PDEData pde;
  TestMesh m(&pde);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(&CoreRefine::push_splitnest(m, k), &m.splitnest.records[k]);
  EXPECT_EQ(m.splitnest.records[20].axis_leg, 20);
  std::string log;
  const std::string text = raised([&] { CoreRefine::push_splitnest(m, 21); }, &log);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error: SplitNest Overflow");
  char line[96];
  snprintf(line, sizeof line, "splitnest=20 splitstack=%p NESTLIMIT=20\n", static_cast<void*>(&m.splitnest));
  EXPECT_NE(log.find(line), std::string::npos) << log;
  for (int k = 1; k <= 20; ++k) CoreRefine::pop_splitnest(m);
  EXPECT_EQ(m.splitnest.depth, 0);
}

struct LegCase {
  const char* name;
  std::function<void(CoreMesh&)> fill;
  DPoint3 a, b;  // the leg to split
  int ring;      // leg_environment's result
  int cells;     // ring cells
  // A leg of the cylinder layer: its ends on the unit circle at z = 0, its bulge the arc's
  // (the arc's midpoint less the chord's), and the mesh volume once the new node sits on the arc.
  bool on_arc = false;
  double volume_after = 0;
};

// The five-cell ring's cylinder layer: its rim leg from angle 0 to 72 degrees halved on the arc
// turns the cell of volume sin(72)/3 into two of sin(36)/3.
constexpr double rim = 2 * M_PI / 5;
const double arc_volume = 5 * std::sin(rim) / 3 - std::sin(rim) / 3 + 2 * std::sin(rim / 2) / 3;

int node_at(const CoreMesh& m, const DPoint3& p) {
  for (int i = 1; i <= m.nnodes; ++i)
    if (m.node_live(i) && m.pos[i].x == p.x && m.pos[i].y == p.y && m.pos[i].z == p.z) return i;
  return 0;
}

const LegCase leg_cases[] = {
    {"five-cell ring, interior leg", [](CoreMesh& m) { fill_leg_ring(m, 5); }, {0, 0, -1}, {0, 0, 1}, 1, 5},
    {"five-cell ring, outer leg", [](CoreMesh& m) { fill_leg_ring(m, 5); }, {0, 0, -1}, {1, 0, 0}, 0, 2},
    {"Kuhn cube, main diagonal", [](CoreMesh& m) { fill_kuhn_cube(m, 1); }, {0, 0, 0}, {1, 1, 1}, 1, 6},
    {"Kuhn cube, face diagonal", [](CoreMesh& m) { fill_kuhn_cube(m, 1); }, {0, 0, 0}, {1, 1, 0}, 0, 2},
    {"Kuhn cube, cube edge", [](CoreMesh& m) { fill_kuhn_cube(m, 1); }, {0, 0, 0}, {1, 0, 0}, 0, 2},
    {"Kuhn cube 2, inner leg", [](CoreMesh& m) { fill_kuhn_cube(m, 2); }, {0.5, 0.5, 0.5}, {1, 1, 1}, 1, 6},
    {"cylinder layer, curved rim leg", [](CoreMesh& m) { fill_leg_ring(m, 5); }, {1, 0, 0},
     {std::cos(rim), std::sin(rim), 0}, 0, 1, true, arc_volume},
};

int leg_between(const CoreMesh& m, int A, int B) {
  for (int l = 1; l <= m.nlegs; ++l) {
    if (!m.leg_live(l)) continue;
    int a = 0, b = 0;
    m.leg_endpoints(a, b, l);
    if ((a == A && b == B) || (a == B && b == A)) return l;
  }
  return 0;
}

TEST(CoreRefine3Test, LegSplitAddsTheEntitiesOfItsRingAndMergesBack) {
  for (int order : {1, 2}) {
    for (const LegCase& lc : leg_cases) {
      SCOPED_TRACE(std::string(lc.name) + (order == 1 ? " P1" : " P2"));
      NumberedTets s(lc.fill, order);
      CompMesh& m = s.mesh;
      const Field f = order == 1 ? Field(linear) : Field(quadratic);
      s.represent(f);
      const double volume = mesh_volume(m);
      expect_sound_tets(m, volume);
      const auto before = cell_set(m);
      const int cells = live_count(m, 3), legs = live_count(m, 1), faces = live_count(m, 2);
      const int A = node_at(m, lc.a), B = node_at(m, lc.b);
      ASSERT_TRUE(A && B);
      const int axis = lc.on_arc ? leg_between(m, A, B) : 0;
      DPoint3 sag;
      DomainRecords records;  // a domain without features, so that splits keep the bend flags
      if (lc.on_arc) {
        records.domain.dimension = 3;
        m.domain = &records.domain;
        m.curved = 1;
        m.more_legs(m.nlegs, m.leglimit);
        ASSERT_GT(axis, 0);
        ASSERT_GE(m.bulge.length, m.nlegs);
        const double mid = std::atan2(lc.a.y + lc.b.y, lc.a.x + lc.b.x);
        sag = DPoint3{std::cos(mid) - (lc.a.x + lc.b.x) / 2, std::sin(mid) - (lc.a.y + lc.b.y) / 2, 0};
        m.bulge[axis] = sag;
        m.legflags[axis] |= LegFlag::WARPED;
        // The cell and its two faces on the rim leg bend with it.
        for (int c = 1; c <= m.ncells; ++c)
          for (int k = 1; k <= 4; ++k)
            for (int i = 0; i < 3; ++i)
              if (m.legix(c, mesh_tables::face_legs[k - 1][i]) == axis) {
                m.sideflags[m.sidix(c, k)] |= SideFlag::WARPED;
                m.cellflags[c] |= CellFlag::WARPED;
              }
      }
      CellEnvironment& E = CoreRefine::push_splitnest(m, 0);
      const int r = CoreRefine::leg_environment(m, A, B, E);
      EXPECT_EQ(r, lc.ring);
      EXPECT_EQ(E.kcells.length, lc.cells);
      for (int c = 1; c <= m.ncells; ++c) m.measure[c] = 1;
      const int N = CoreRefine::split_cell3(m, A, B, E);
      const int n = lc.cells;
      EXPECT_EQ(live_count(m, 3), cells + n);
      EXPECT_EQ(live_count(m, 1), legs + n + (r == 1 ? 1 : 2));
      EXPECT_EQ(live_count(m, 2), faces + 2 * n + (r == 1 ? 0 : 1));
      EXPECT_EQ(m.nodecells[N].length, 2 * n);
      for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(m.measure[E.kcells[j]], 0.25);
        EXPECT_EQ(m.splitnode[E.lcells[j]][1], 0x12);
      }
      CoreRefine::pop_splitnest(m);
      expect_sound_tets(m, lc.on_arc ? lc.volume_after : volume);
      EXPECT_LT(s.field_error(f), 1e-12);
      if (lc.on_arc) {
        // N on the arc; each half of the rim leg sags a quarter as far as the whole.
        EXPECT_NEAR(std::hypot(m.pos[N].x, m.pos[N].y), 1.0, 1e-15);
        EXPECT_EQ(m.pos[N].z, 0.0);
        for (int end : {A, B}) {
          const int half = leg_between(m, end, N);
          ASSERT_GT(half, 0);
          EXPECT_TRUE(m.legflags[half] & LegFlag::WARPED);
          EXPECT_NEAR(m.bulge[half].x, sag.x / 4, 1e-15);
          EXPECT_NEAR(m.bulge[half].y, sag.y / 4, 1e-15);
        }
      }

      // Merge back at once from the first ring cell.
      for (int c = 1; c <= m.ncells; ++c) m.cellflags[c] &= static_cast<uint16_t>(~CellFlag::SPLITTED);
      const int first = E.kcells[1];
      EXPECT_EQ(m.merge_cell3(first, 10), n);
      EXPECT_EQ(m.splitnest.depth, 0);
      EXPECT_EQ(cell_set(m), before);
      EXPECT_EQ(live_count(m, 3), cells);
      EXPECT_EQ(live_count(m, 1), legs);
      EXPECT_EQ(live_count(m, 2), faces);
      EXPECT_FALSE(m.node_live(N));
      EXPECT_TRUE(m.cellflags[first] & CellFlag::MERGED);
      EXPECT_EQ(m.splitnode[first].length, 0);
      EXPECT_EQ(m.measure[first], 0.5);
      expect_sound_tets(m, volume);
      EXPECT_LT(s.field_error(f), 1e-12);
      if (lc.on_arc) {
        EXPECT_EQ(leg_between(m, A, B), axis);
        EXPECT_NEAR(m.bulge[axis].x, sag.x, 1e-15);
        EXPECT_NEAR(m.bulge[axis].y, sag.y, 1e-15);
      }
    }
  }
}

TEST(CoreRefine3Test, ARingCellAboveTheMergeLimitBlocksTheRing) {
  NumberedTets s([](CoreMesh& m) { fill_leg_ring(m, 5); }, 1);
  CompMesh& m = s.mesh;
  CellEnvironment& E = CoreRefine::push_splitnest(m, 0);
  CoreRefine::leg_environment(m, 1, 2, E);
  CoreRefine::split_cell3(m, 1, 2, E);
  const int first = E.kcells[1], blocker = E.lcells[3];
  CoreRefine::pop_splitnest(m);
  for (int c = 1; c <= m.ncells; ++c) {
    m.measure[c] = 0.1;
    m.cellflags[c] &= static_cast<uint16_t>(~CellFlag::SPLITTED);
  }
  m.measure[blocker] = 2;
  const int cells = m.ncells, dead = m.deadcells;
  EXPECT_EQ(m.merge_cell3(first, 1), 0);
  EXPECT_EQ(m.ncells, cells);
  EXPECT_EQ(m.deadcells, dead);
  EXPECT_EQ(m.splitnode[first].length, 1);
  m.measure[blocker] = 0.1;
  EXPECT_EQ(m.merge_cell3(first, 1), 5);
}

TEST(CoreRefine3Test, SubdivisionKeepsTheMeshSoundAndTheFieldExact) {
  struct Case {
    int nest, order;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {4, 2}};
  const int saved = global_settings().SPLITNEST;
  for (const Case& c : cases) {
    SCOPED_TRACE("SPLITNEST " + std::to_string(c.nest) + " order " + std::to_string(c.order));
    global_settings().SPLITNEST = c.nest;
    NumberedTets s([](CoreMesh& m) { fill_kuhn_cube(m, 2); }, c.order);
    CompMesh& m = s.mesh;
    const Field f = c.order == 1 ? Field(linear) : Field(quadratic);
    s.represent(f);
    std::mt19937 random(7);
    int propagated = 0;
    for (int k = 0; k < 25; ++k) {
      int cell = 0;
      do cell = 1 + static_cast<int>(random() % m.ncells);
      while (!m.cell_live(cell));
      const int before = live_count(m, 3);
      int A = 0, B = 0;
      double length = 0;
      m.longest_leg(cell, A, B, length);
      const int ring = CoreRefine::leg_environment(m, A, B, CoreRefine::push_splitnest(m, 0)) >= 0
                           ? m.splitnest.records[1].kcells.length
                           : 0;
      CoreRefine::pop_splitnest(m);
      EXPECT_GT(CoreRefine::split_cell(m, cell), 0);
      EXPECT_GT(live_count(m, 3), before);
      if (c.nest <= 1) {
        EXPECT_EQ(live_count(m, 3) - before, ring);  // one ring, no propagation
      }
      propagated += live_count(m, 3) - before > ring;
      EXPECT_EQ(m.splitnest.depth, 0);
    }
    if (c.nest >= 2) {
      EXPECT_GT(propagated, 0);
    }
    expect_sound_tets(m, 1.0);
    EXPECT_LT(s.field_error(f), 1e-11);
  }
  global_settings().SPLITNEST = saved;
}

TEST(CoreRefine3Test, LongestLegTakesAPartnerLegAboveFourFifths) {
  PDEData pde;
  TestMesh m(&pde);
  fill_kuhn_cube(m, 1);
  // Cell 1 of the Kuhn cube holds the main diagonal (length sqrt 3) and unit legs.
  int A = 0, B = 0;
  double length = 0;
  const int k = m.longest_leg(1, A, B, length);
  EXPECT_NEAR(length, std::sqrt(3.0), 1e-15);
  const int n0 = m.nodix(1, leg3[k - 1][0]), n1 = m.nodix(1, leg3[k - 1][1]);
  EXPECT_EQ(std::set<int>({A, B}), std::set<int>({n0, n1}));
  // A face diagonal (sqrt 2 > 0.8 sqrt 3) as partner wins; a unit leg (< 0.8 sqrt 3) does not.
  for (int l = 1; l <= 6; ++l) {
    int P = 0, Q = 0;
    m.leg_nodes(P, Q, 1, l);
    const double d = m.leg_length(1, l);
    int a = 0, b = 0;
    const int got = m.longest_leg(1, a, b, length, Q, P);
    EXPECT_EQ(got, d > 0.8 * std::sqrt(3.0) ? l : k) << l;
  }
}

TEST(CoreRefine3Test, CorruptRingsAndBasesRaise) {
  NumberedTets s([](CoreMesh& m) { fill_leg_ring(m, 5); }, 1);
  CompMesh& m = s.mesh;
  CellEnvironment& E = CoreRefine::push_splitnest(m, 0);
  CoreRefine::leg_environment(m, 1, 2, E);
  E.llegs[2] = E.llegs[2] % 6 + 1;  // a leg that does not join A and B
  const std::string text = raised([&] { CoreRefine::split_cell3(m, 1, 2, E); });
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error: SPLIT_CELL3 ROTATION ERROR");
  CoreRefine::pop_splitnest(m);
  EXPECT_EQ(CoreRefine::leg_environment(m, 3, 5, CoreRefine::push_splitnest(m, 0)), -1);  // no common cell
  CoreRefine::pop_splitnest(m);

  NumberedTets t([](CoreMesh& m) { fill_leg_ring(m, 5); }, 1);
  t.mesh.dim = 4;
  const std::string basis = raised([&] { CoreRefine::split_cell(t.mesh, 1); });
  EXPECT_EQ(basis.substr(0, basis.find('\n')), "Error: BAD BASIS");
  t.mesh.dim = 3;

  // A pair whose codes do not describe one split.
  NumberedTets p([](CoreMesh& m) { fill_leg_ring(m, 5); }, 1);
  CellEnvironment& F = CoreRefine::push_splitnest(p.mesh, 0);
  CoreRefine::leg_environment(p.mesh, 1, 2, F);
  CoreRefine::split_cell3(p.mesh, 1, 2, F);
  LVector K, L;
  K.push(F.kcells[1]);
  L.push(F.lcells[2]);
  const std::string pairs = raised([&] { CoreRefine::merge_pairs3(p.mesh, K, L); });
  EXPECT_EQ(pairs.substr(0, pairs.find('\n')), "Error: Merge Pairs don't match");
  L[1] = F.kcells[1];
  K[1] = F.lcells[1];
  p.mesh.splitnode[L[1]][1] = 0x13;
  const std::string bad = raised([&] { CoreRefine::merge_pairs3(p.mesh, K, L); });
  EXPECT_EQ(bad.substr(0, bad.find('\n')), "Error: Bad Cell Pair");
  CoreRefine::pop_splitnest(p.mesh);
}

}  // namespace

namespace {

DPoint3 centre(const CoreMesh& m, int c) {
  DPoint3 p;
  for (int k = 1; k <= 4; ++k) {
    p.x += 0.25 * m.pos[m.nodix(c, k)].x;
    p.y += 0.25 * m.pos[m.nodix(c, k)].y;
    p.z += 0.25 * m.pos[m.nodix(c, k)].z;
  }
  return p;
}

// The cell's volume times 1000 exp(-r^2 / 0.02), r from the point (0.7, 0.3, 0.4).
void peak_measure(CompMesh& m) {
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const DPoint3 p = centre(m, c);
    const double r2 = (p.x - 0.7) * (p.x - 0.7) + (p.y - 0.3) * (p.y - 0.3) + (p.z - 0.4) * (p.z - 0.4);
    m.measure[c] = 1000 * mesh_volume_of(m, c) * std::exp(-r2 / 0.02);
  }
}

TEST(CoreRefine3Test, TheDriverRefinesAPeakAndMergesItBack) {
  NumberedTets s([](CoreMesh& m) { fill_kuhn_cube(m, 4); }, 2);
  CompMesh& m = s.mesh;
  s.represent(quadratic);
  const auto start = cell_set(m);
  peak_measure(m);
  const double S = 0.05;
  ASSERT_GT(CoreRefine::count_refine_cells(m, m.measure, S, 0), 0);
  const int changes = m.refine(100000, false, S, 0.01 * S);
  EXPECT_GT(changes, 0);
  EXPECT_GT(live_count(m, 3), 384 + changes);
  EXPECT_EQ(m.deadcells, 0) << "compressed at the end";
  expect_sound_tets(m, 1.0);
  EXPECT_LT(s.field_error(quadratic), 1e-11);
  // Near the peak the cells are small, far from it they are the starting ones.
  double near = 1, far = 0;
  for (int c = 1; c <= m.ncells; ++c) {
    const DPoint3 p = centre(m, c);
    const double r = std::sqrt((p.x - 0.7) * (p.x - 0.7) + (p.y - 0.3) * (p.y - 0.3) + (p.z - 0.4) * (p.z - 0.4));
    if (r < 0.1) near = std::min(near, mesh_volume_of(m, c));
    if (r > 0.6) far = std::max(far, mesh_volume_of(m, c));
  }
  EXPECT_NEAR(far, 1.0 / 384, 1e-15);
  EXPECT_LE(near, far / 8 * (1 + 1e-12));  // three halvings at least
  // All errors tiny now: merge passes take the mesh back to the start.
  for (int pass = 0; pass < 20; ++pass) {
    for (int c = 1; c <= m.ncells; ++c) m.measure[c] = 1e-9;
    if (m.refine(100000, true, S, 0.01 * S) == 0) break;
    expect_sound_tets(m, 1.0);
  }
  EXPECT_EQ(cell_set(m), start);
  EXPECT_LT(s.field_error(quadratic), 1e-11);
}

}  // namespace

namespace {

// A curved axis leg: the new node lies on the curve (chord midpoint plus the bulge), both
// halves sag a quarter as far, and the merge gives the whole bulge back.
TEST(CoreRefine3Test, ACurvedLegSplitsOnItsCurveAndMergesBack) {
  NumberedTets s([](CoreMesh& m) { fill_leg_ring(m, 5); }, 2);
  CompMesh& m = s.mesh;
  m.curved = 1;
  m.more_legs(m.nlegs, m.leglimit);
  ASSERT_GE(m.bulge.length, m.nlegs);
  int axis = 0;
  for (int l = 1; l <= 6 && !axis; ++l) {
    int a = 0, b = 0;
    m.leg_nodes(a, b, 1, l);
    if ((a == 1 && b == 2) || (a == 2 && b == 1)) axis = m.legix(1, l);
  }
  ASSERT_GT(axis, 0);
  const DPoint3 sag{0.1, -0.05, 0};
  m.bulge[axis] = sag;
  m.legflags[axis] |= LegFlag::WARPED;
  CellEnvironment& E = CoreRefine::push_splitnest(m, axis);
  CoreRefine::leg_environment(m, 1, 2, E);
  const int N = CoreRefine::split_cell3(m, 1, 2, E);
  const int first = E.kcells[1];
  CoreRefine::pop_splitnest(m);
  EXPECT_EQ(m.pos[N].x, 0.1);
  EXPECT_EQ(m.pos[N].y, -0.05);
  EXPECT_EQ(m.pos[N].z, 0.0);
  int halves = 0;
  for (int l = 1; l <= m.nlegs; ++l) {
    if (!m.leg_live(l) || !(m.legflags[l] & LegFlag::WARPED)) continue;
    int a = 0, b = 0;
    m.leg_endpoints(a, b, l);
    if (a != N && b != N) continue;
    if ((a == 1 || b == 1 || a == 2 || b == 2)) {
      ++halves;
      EXPECT_DOUBLE_EQ(m.bulge[l].x, 0.025);
      EXPECT_DOUBLE_EQ(m.bulge[l].y, -0.0125);
    }
  }
  EXPECT_EQ(halves, 2);
  for (int c = 1; c <= m.ncells; ++c) m.cellflags[c] &= static_cast<uint16_t>(~CellFlag::SPLITTED);
  ASSERT_EQ(m.merge_cell3(first, 100), 5);
  EXPECT_DOUBLE_EQ(m.bulge[axis].x, 0.1);
  EXPECT_DOUBLE_EQ(m.bulge[axis].y, -0.05);
}

}  // namespace

namespace {

const char* const cube_text =
    "COORDINATES CARTESIAN3\nVARIABLES u\nEQUATIONS u: -div(grad(u)) = 0\nEXTRUSION z = 0, 1\nBOUNDARIES\n"
    "SURFACE 1 VALUE(u) = 0\nSURFACE 2 VALUE(u) = 0\n"
    "REGION 1 START(0,0) VALUE(u) = 0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

cube_script::Conditions zero_faces() {
  cube_script::Conditions c;
  for (int f = 1; f <= 6; ++f) c.faces[f] = 1;
  return c;
}

// On the cube of the domain's faces and edges: splits keep every boundary face on its domain
// face and give new nodes their leg's kind; a face leg marked interior puts the new node off
// the face its ends share, which is refused.
TEST(CoreRefine3Test, SplitsKeepFaceIdsAndAWrongLegKindIsRefused) {
  auto s = std::make_unique<PoissonScript>(cube_text, 1, cube_script::kuhn_cube(2, zero_faces()));
  ASSERT_EQ(s->error, "");
  CompMesh& m = *s->mesh;
  m.measure.resize(m.ncells, m.ncells);
  std::mt19937 random(11);
  for (int k = 0; k < 20; ++k) {
    int cell = 0;
    do cell = 1 + static_cast<int>(random() % m.ncells);
    while (!m.cell_live(cell));
    ASSERT_GT(CoreRefine::split_cell(m, cell), 0);
  }
  expect_sound_tets(m, 1.0);
  // Every face on the cube's surface names the domain face it lies on.
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    for (int f = 1; f <= 4; ++f) {
      if (m.nabor(c, f) != 0) continue;
      int a = 0, b = 0, q = 0;
      m.face_nodes3(a, b, q, c, f);
      const int common = cube_script::faces_of(m.pos[a]) & cube_script::faces_of(m.pos[b]) &
                         cube_script::faces_of(m.pos[q]);
      const int s_ = m.sidix(c, f);
      EXPECT_EQ(m.sidekind[s_], EntityKind::Face);
      EXPECT_TRUE(common & (1 << m.sbdid[s_])) << "face " << s_ << " id " << m.sbdid[s_];
    }
  }
  for (int n = 1; n <= m.nnodes; ++n) {
    const int bits = cube_script::faces_of(m.pos[n]);
    if (bits != 0 && (bits & (bits - 1)) == 0) {
      EXPECT_EQ(m.nodekind[n], EntityKind::Face) << n;
      EXPECT_EQ(1 << m.nbdid[n], bits) << n;
    }
  }
  // A leg inside face z = 0 that claims to be interior.
  int A = 0, B = 0, leg = 0;
  for (int l = 1; l <= m.nlegs && !leg; ++l) {
    if (!m.leg_live(l) || m.legkind[l] != EntityKind::Face) continue;
    m.leg_endpoints(A, B, l);
    if (m.nodekind[A] == EntityKind::Face && m.nodekind[B] == EntityKind::Face) leg = l;
  }
  ASSERT_GT(leg, 0);
  m.legkind[leg] = EntityKind::Interior;
  m.lbdid[leg] = 0;
  CellEnvironment& E = CoreRefine::push_splitnest(m, leg);
  std::string log;
  const std::string text = raised([&] { CoreRefine::split_leg3(m, A, B, E); }, &log);
  CoreRefine::pop_splitnest(m);
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error: FACE NODE DISAGREES WITH LEG KIND");
  EXPECT_NE(log.find("Split node "), std::string::npos) << log;
}

}  // namespace
