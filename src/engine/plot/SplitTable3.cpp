// The quadratic (tet10) and cubic (tet20) tetrahedron split tables, with the sub-faces,
// sub-legs and lattice weights derived once from the sub-cells.
#include "plot/SplitTable3.h"

#include <algorithm>

#include "mesh/MeshTables.h"

namespace {

// Needs n, cells, points and the face, leg and cell point tables filled in, and a fresh table,
// because the index maps and legs_on_face accumulate. The order matters: parent_leg looks up
// leg_index, and legs_on_face reads face_position.
void derive(SplitTable3& t) {
  const int n = t.n;
  t.weights.assign(t.points + 1, {0, 0, 0, 0, 0});
  int number = 0;
  for (int sum = 0; sum <= n; ++sum)
    for (int a = sum; a >= 0; --a)
      for (int b = sum - a; b >= 0; --b) {
        const int c = sum - a - b;
        // Entry 0 stays unused at both levels. For n = 2, point 6 is a = 1, b = 1, c = 0 and gets
        // weights 1/2, 1/2, 0, 0: the midpoint of vertices 1 and 2.
        t.weights[++number] = {0, double(a) / n, double(b) / n, double(c) / n,
                               double(n - sum) / n};
      }
  // The placeholder at 0 makes size() the next free 1-based label.
  t.face_of.assign(1, {0, 0, 0});
  t.leg_of.assign(1, {0, 0});
  t.cell_faces.assign(t.cells, {0, 0, 0, 0});
  t.cell_legs.assign(t.cells, {0, 0, 0, 0, 0, 0});
  for (int q = 0; q < t.cells; ++q) {
    const auto& p = t.cell_points[q];
    for (int k = 0; k < 4; ++k) {
      std::array<int, 3> f{};
      for (int m = 0, j = 0; m < 4; ++m)
        if (m != k) f[j++] = p[m];
      // Sorting gives neighbouring sub-cells the same key for a shared face. emplace then keeps
      // the first label and it->second returns it. In the quadratic table, cell {2, 3, 4, 1}
      // without its first point gives {1, 3, 4}, sub-face 1.
      std::sort(f.begin(), f.end());
      auto [it, fresh] = t.face_index.emplace(f, static_cast<int>(t.face_of.size()));
      if (fresh) t.face_of.push_back(f);
      t.cell_faces[q][k] = it->second;
    }
    for (int l = 0; l < 6; ++l) {
      // The leg table counts vertices from 1, the point array from 0.
      std::array<int, 2> e{p[mesh_tables::leg3[l][0] - 1], p[mesh_tables::leg3[l][1] - 1]};
      std::sort(e.begin(), e.end());
      auto [it, fresh] = t.leg_index.emplace(e, static_cast<int>(t.leg_of.size()));
      if (fresh) t.leg_of.push_back(e);
      t.cell_legs[q][l] = it->second;
    }
  }
  t.faces = static_cast<int>(t.face_of.size()) - 1;
  t.legs = static_cast<int>(t.leg_of.size()) - 1;
  t.parent_leg.assign(t.legs + 1, 0);
  for (int l = 0; l < 6; ++l)
    for (int q = 0; q < n; ++q) {
      std::array<int, 2> e{t.leg_points[l][q], t.leg_points[l][q + 1]};
      std::sort(e.begin(), e.end());
      // at() throws if a leg table names a pair that no sub-cell has. Quadratic leg {8, 9, 10}
      // marks pairs 8-9 and 9-10 with 1; sub-legs off the parent legs keep 0.
      t.parent_leg[t.leg_index.at(e)] = l + 1;
    }
  t.face_position.assign(4, std::vector<int>(t.points + 1, 0));
  // Positions are stored from 1 so that 0 can mean the point is not on the face.
  for (int u = 0; u < 4; ++u)
    for (int m = 0; m < t.face_size(); ++m) t.face_position[u][t.face_points[u][m]] = m + 1;
  // Counts the sub-legs with both ends on face 0, which gives 9 for the quadratic table.
  for (int g = 1; g <= t.legs; ++g)
    t.legs_on_face += t.face_position[0][t.leg_of[g][0]] && t.face_position[0][t.leg_of[g][1]];
}

SplitTable3 make_quadratic() {
  SplitTable3 t;
  t.n = 2;
  t.cells = 8;
  t.points = 10;
  const int v[4] = {5, 8, 10, 1};
  std::copy(v, v + 4, t.vertex_point);
  t.face_points = {{1, 3, 4, 8, 9, 10}, {1, 4, 2, 10, 7, 5}, {1, 2, 3, 5, 6, 8}, {5, 7, 6, 10, 9, 8}};
  t.leg_points = {{8, 9, 10}, {10, 7, 5}, {5, 6, 8}, {1, 2, 5}, {1, 3, 8}, {1, 4, 10}};
  // Four sub-cells sit at the vertices; the other four fill the octahedron between them and share
  // its diagonal 4-6.
  t.cell_points = {{2, 3, 4, 1}, {5, 6, 7, 2}, {2, 6, 4, 3}, {2, 6, 7, 4},
                   {6, 8, 9, 3}, {6, 9, 4, 3}, {6, 9, 7, 4}, {7, 9, 10, 4}};
  derive(t);
  return t;
}

SplitTable3 make_cubic() {
  SplitTable3 t;
  t.n = 3;
  t.cells = 27;
  t.points = 20;
  const int v[4] = {11, 17, 20, 1};
  std::copy(v, v + 4, t.vertex_point);
  t.face_points = {{1, 3, 4, 8, 9, 10, 17, 18, 19, 20},
                   {1, 4, 2, 10, 7, 5, 20, 16, 13, 11},
                   {1, 2, 3, 5, 6, 8, 11, 12, 14, 17},
                   {11, 13, 12, 16, 15, 14, 20, 19, 18, 17}};
  t.leg_points = {{17, 18, 19, 20}, {20, 16, 13, 11}, {11, 12, 14, 17},
                  {1, 2, 5, 11},    {1, 3, 8, 17},    {1, 4, 10, 20}};
  // The first eight sub-cells repeat the quadratic list, as points 1 to 10 are numbered alike in
  // both orders. The other 19 fill the layer that reaches points 11 to 20.
  t.cell_points = {{2, 3, 4, 1},     {5, 6, 7, 2},     {2, 6, 4, 3},     {2, 6, 7, 4},
                   {6, 8, 9, 3},     {6, 9, 4, 3},     {6, 9, 7, 4},     {7, 9, 10, 4},
                   {11, 12, 13, 5},  {5, 12, 7, 6},    {5, 12, 13, 7},   {12, 14, 15, 6},
                   {12, 15, 7, 6},   {12, 15, 13, 7},  {13, 15, 16, 7},  {6, 14, 15, 8},
                   {6, 15, 9, 8},    {6, 15, 7, 9},    {7, 15, 16, 9},   {7, 9, 16, 10},
                   {14, 17, 18, 8},  {14, 18, 15, 8},  {15, 18, 9, 8},   {15, 18, 19, 9},
                   {15, 19, 16, 9},  {16, 19, 10, 9},  {16, 19, 20, 10}};
  derive(t);
  return t;
}

}  // namespace

const SplitTable3& SplitTable3::quadratic() {
  // Built on the first call, once even if several threads arrive together, and shared by reference
  // afterwards.
  static const SplitTable3 table = make_quadratic();
  return table;
}

const SplitTable3& SplitTable3::cubic() {
  static const SplitTable3 table = make_cubic();
  return table;
}
