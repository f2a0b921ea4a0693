// Test helper: two plot meshes equal in every array a linearization or a copy writes (counts,
// positions and references, flags, kinds and boundary ids, node cell lists, corners,
// neighbours, sides and their cells, bulges), element for element, with the first difference
// of each array reported under the given name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plot/PlotMesh.h"

// Compares two meshes through three small loops for lists, points and matrices, which the mesh
// comparison calls array by array. Indices start at 1, so 0 is free to mean that no difference was
// found: a first mismatch at entry 7 fails as 7 against 0. Each loop stops at its first mismatch,
// and a NaN coordinate counts as different even from another NaN. Equality is exact, with no
// tolerance.
template <class V>
inline void expect_same(const V& a, const V& b, int length, const std::string& what) {
  int differ = 0;
  for (int i = 1; i <= length && differ == 0; ++i)
    if (!(a[i] == b[i])) differ = i;
  EXPECT_EQ(differ, 0) << what;
}

inline void expect_same_points(const DPoint3Vector& a, const DPoint3Vector& b, int length, const std::string& what) {
  int differ = 0;
  for (int i = 1; i <= length && differ == 0; ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) differ = i;
  EXPECT_EQ(differ, 0) << what;
}

// The number reported is the row of the first mismatch; the column is not kept. The inner loop
// runs on to the row's end, which leaves the result unchanged.
inline void expect_same_matrix(const LMatrix& a, const LMatrix& b, int rows, int columns, const std::string& what) {
  int differ = 0;
  for (int i = 1; i <= rows && differ == 0; ++i)
    for (int j = 1; j <= columns; ++j)
      if (a(i, j) != b(i, j)) differ = i;
  EXPECT_EQ(differ, 0) << what;
}

inline void expect_same_mesh(const PlotMesh& a, const PlotMesh& b, const std::string& what) {
  // These three counts bound the loops below for both meshes, so a mismatch must return here
  // before b is indexed with a's sizes. The return leaves only this function; the calling test
  // carries on.
  ASSERT_EQ(a.nnodes, b.nnodes) << what;
  ASSERT_EQ(a.ncells, b.ncells) << what;
  ASSERT_EQ(a.nsides, b.nsides) << what;
  EXPECT_EQ(a.validsides, b.validsides) << what;
  EXPECT_EQ(a.crowded_node, b.crowded_node) << what;
  EXPECT_EQ(a.order, b.order) << what;
  expect_same_points(a.pos, b.pos, a.nnodes, what + " pos");
  expect_same_points(a.refpos, b.refpos, a.nnodes, what + " refpos");
  expect_same(a.nodeflags, b.nodeflags, a.nnodes, what + " nodeflags");
  expect_same(a.nodekind, b.nodekind, a.nnodes, what + " nodekind");
  expect_same(a.nbdid, b.nbdid, a.nnodes, what + " nbdid");
  int lists = 0;
  for (int node = 1; node <= a.nnodes && lists == 0; ++node) {
    const LVector &p = a.nodecells[node], &q = b.nodecells[node];
    // Unequal lengths set lists first, which keeps the entry loop from starting and so from
    // reading past a shorter q.
    if (p.length != q.length) lists = node;
    for (int i = 1; i <= p.length && lists == 0; ++i)
      if (p[i] != q[i]) lists = node;
  }
  EXPECT_EQ(lists, 0) << what << " nodecells";
  expect_same_matrix(a.nodix, b.nodix, a.ncells, 3, what + " nodix");
  expect_same_matrix(a.nabor, b.nabor, a.ncells, 3, what + " nabor");
  expect_same_matrix(a.sidix, b.sidix, a.ncells, 3, what + " sidix");
  expect_same(a.cellflags, b.cellflags, a.ncells, what + " cellflags");
  expect_same(a.cellreg, b.cellreg, a.ncells, what + " cellreg");
  expect_same(a.cellmat, b.cellmat, a.ncells, what + " cellmat");
  expect_same(a.refcell, b.refcell, a.ncells, what + " refcell");
  expect_same(a.refside, b.refside, a.ncells, what + " refside");
  expect_same_matrix(a.sidecells, b.sidecells, a.nsides, 2, what + " sidecells");
  expect_same(a.sideflags, b.sideflags, a.nsides, what + " sideflags");
  expect_same(a.sidekind, b.sidekind, a.nsides, what + " sidekind");
  expect_same(a.sbdid, b.sbdid, a.nsides, what + " sbdid");
  EXPECT_EQ(a.bulge.length, b.bulge.length) << what;
  // Only the common part is compared, since the length check above does not return on failure.
  expect_same_points(a.bulge, b.bulge, std::min(a.bulge.length, b.bulge.length), what + " bulge");
}

