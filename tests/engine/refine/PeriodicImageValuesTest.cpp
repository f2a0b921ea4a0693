// Tests of the values that the image entities of a periodic relink take: on the cubic square
// of a time run with variables a, b and the mover xm = MOVE(x), six vectors each (four levels,
// two rate sets), a node, a side and a cell take the values of their masters, weighted and
// crossed between variables as the map ties them, xm's positions through the map's affine
// form and its rates and bubbles through its linear part.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "domain/Periodic.h"
#include "refine/PeriodicImageValues.h"
#include "support/CompMeshFixtures.h"

namespace {

constexpr int variables = 3, mover = 3, per_variable = 6;
constexpr int vectors = variables * per_variable;

struct ImageSquare : NumberedSquare {
  std::array<DVector, vectors> u;
  Periodic map;
  ImageSquare() : NumberedSquare(2, 3) {
    pde.time_dependent = 1;
    pde.coordinate_mover[1] = mover;
    mesh.ucoflist.resize(0, 0);
    mesh.ucofnum.resize(0, 0);
    mesh.varno.resize(0, 0);
    mesh.firstu.resize(variables, variables);
    for (int k = 1; k <= vectors; ++k) {
      DVector& v = u[static_cast<size_t>(k - 1)];
      v.resize(mesh.meshdof, mesh.meshdof);
      for (int j = 1; j <= mesh.meshdof; ++j) v[j] = 100 * k + j;
      mesh.ucoflist.push(&v);
      mesh.ucofnum.push(mesh.basis->Ndof);
      mesh.varno.push((k - 1) / per_variable + 1);
    }
    for (int v = 1; v <= variables; ++v) mesh.firstu[v] = (v - 1) * per_variable + 1;
    map.perwate.resize(variables, variables);
    map.coefmap.resize(variables, variables);
    for (int v = 1; v <= variables; ++v) map.perwate[v] = 1, map.coefmap[v] = static_cast<uint16_t>(v);
    map.warp_to.identity();
  }
  // Entry j of variable v's vector at place l (0-3 the levels, 4-5 the rates).
  double value(int v, int l, int j) const { return u[static_cast<size_t>((v - 1) * per_variable + l)][j]; }
};

struct Case {
  const char* name;
  double weight[2];  // of a and b
  int image[2];      // the variable whose values are the image of a and of b
  double turn;       // quarter turns of the map about the origin before its shift
  double shift;      // in x
};

const Case cases[] = {
    {"periodic", {1, 1}, {1, 2}, 0, 2},
    {"a antiperiodic", {-1, 1}, {1, 2}, 0, 2},
    {"untied variables copied", {0, 0}, {1, 2}, 0, 2},
    {"a and b image each other", {2, -1}, {2, 1}, 0, 2},
    {"a turning map", {1, 1}, {1, 2}, 1, 3},
};

// The map of a case: x' = R x + (shift, 0, 0) with R the case's turn.
void set_map(Periodic& map, const Case& k) {
  map.warp_to.identity();
  map.warp_to.rotate_z(k.turn * M_PI / 2);
  map.warp_to.translate(-k.shift, 0, 0);
  for (int v = 1; v <= 2; ++v) {
    map.perwate[v] = k.weight[v - 1];
    map.coefmap[v] = static_cast<uint16_t>(k.image[v - 1]);
  }
}

// What image variable w at place l takes from master coefficient j: the weighted value of the
// variable that the map sends to w, and for xm the first row of the map applied to (xm, y, 0)
// (a position) or to (xm, 0, 0).
double expected(const ImageSquare& s, const DTransform& T, const Case& k, int w, int l, int j,
                const DPoint3* place) {
  if (w == mover) {
    const bool position = place && l < 4;
    return T.m[0][0] * s.value(mover, l, j) + (position ? T.m[0][1] * place->y + T.m[0][3] : 0);
  }
  for (int v = 1; v <= 2; ++v)
    if (k.image[v - 1] == w) return (k.weight[v - 1] != 0 ? k.weight[v - 1] : 1) * s.value(v, l, j);
  return 0;
}

}  // namespace

TEST(PeriodicImageValuesTest, ImageEntitiesTakeTheirMastersValuesAsTheMapTiesThem) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ImageSquare s;
    set_map(s.map, k);
    CompMesh& m = s.mesh;
    const ImageSquare before = ImageSquare();  // the starting values, for comparison
    PeriodicImageValues values(m, s.map);
    const int from = 5, to = 1;  // node 5 is (0.5, 0.5)
    const DPoint3 place = m.pos[from];
    const int jf = m.nodecoflist[1][from], jt = m.nodecoflist[1][to];
    values.copy_node(to, from);
    // Side 1 takes side 2's values the other way round, then cell 1 moves across.
    values.copy_side(1, 2, true);
    values.move_cell(1);
    const int slots = m.sidecoflist.length;
    ASSERT_EQ(slots, 2);
    const int jc = m.cellcoflist[1][1];
    for (int w = 1; w <= variables; ++w)
      for (int l = 0; l < per_variable; ++l) {
        SCOPED_TRACE(testing::Message() << "variable " << w << " place " << l);
        EXPECT_DOUBLE_EQ(s.value(w, l, jt), expected(before, s.map.warp_to, k, w, l, jf, &place));
        for (int slot = 1; slot <= slots; ++slot)
          EXPECT_DOUBLE_EQ(s.value(w, l, m.sidecoflist[slot][1]),
                           expected(before, s.map.warp_to, k, w, l, m.sidecoflist[slots + 1 - slot][2], nullptr));
        EXPECT_DOUBLE_EQ(s.value(w, l, jc), expected(before, s.map.warp_to, k, w, l, jc, nullptr));
        // The master entities keep theirs.
        EXPECT_EQ(s.value(w, l, jf), before.value(w, l, jf));
      }
  }
}

// A moving mesh's image node takes its master's velocity turned by the map (the quarter turn
// takes (1, 0) to (0, -1) and (0, 1) to (1, 0)), not shifted.
TEST(PeriodicImageValuesTest, TheImageNodeTakesTheTurnedVelocity) {
  ImageSquare s;
  set_map(s.map, cases[4]);
  CompMesh& m = s.mesh;
  m.moving = 1;
  m.nodevel.resize(m.nnodes, m.nnodes);
  m.nodevel[5] = DPoint3{0.5, 0.25, 0};
  PeriodicImageValues(m, s.map).copy_node(1, 5);
  EXPECT_NEAR(m.nodevel[1].x, 0.25, 1e-15);
  EXPECT_NEAR(m.nodevel[1].y, -0.5, 1e-15);
}
