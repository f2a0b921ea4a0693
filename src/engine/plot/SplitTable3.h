// The sub-cell tables of tetrahedron linearization: the lattice of a tetrahedron of order n,
// its sub-tetrahedra, and the sub-faces and sub-legs derived from them, numbered locally.
#pragma once

#include <array>
#include <map>
#include <vector>

// Lattice points (a, b, c) with a + b + c <= n, weights (a/n, b/n, c/n) on vertices 1-3 and
// the rest on vertex 4, ordered by a + b + c ascending, then a descending, then b descending.
// Face u lies opposite vertex u; its points are listed in the face's own triangle numbering
// (corners at positions 1, n(n+1)/2 + 1 and (n+1)(n+2)/2). Leg l joins the vertices of the
// core mesh's leg table; its points run from its first vertex to its second.
//
// Sub-faces and sub-legs are labelled here, from the sub-cells: sub-face f is the f-th
// distinct point triple met while the sub-cells' faces (face k opposite point k) are walked in
// table order, sub-leg g the g-th distinct point pair met along their six legs.
struct SplitTable3 {
  int n = 0;
  int cells = 0, points = 0;
  int vertex_point[4] = {};
  std::vector<std::array<int, 10>> face_points;  // 4 faces, (n+1)(n+2)/2 points each
  std::vector<std::array<int, 4>> leg_points;    // 6 legs, n + 1 points each
  std::vector<std::array<int, 4>> cell_points;   // per sub-cell: its four points

  // Derived.
  int faces = 0, legs = 0;                       // sub-faces and sub-legs per cell
  int legs_on_face = 0;                          // sub-legs lying on one face
  std::vector<std::array<int, 4>> cell_faces;    // per sub-cell: sub-face opposite point k
  std::vector<std::array<int, 6>> cell_legs;     // per sub-cell: sub-leg of its leg l
  std::vector<std::array<double, 5>> weights;    // per point: barycentric weights 1..4
  std::vector<std::array<int, 3>> face_of;       // per sub-face: its three points (sorted)
  std::vector<std::array<int, 2>> leg_of;        // per sub-leg: its two points (sorted)
  std::vector<int> parent_leg;                   // per sub-leg: the parent leg it lies on, 0
  std::map<std::array<int, 3>, int> face_index;  // sorted point triple -> sub-face
  std::map<std::array<int, 2>, int> leg_index;   // sorted point pair -> sub-leg
  std::vector<std::vector<int>> face_position;   // [face][point]: its position in the face, 0

  static const SplitTable3& quadratic();
  static const SplitTable3& cubic();
  // Points per face and the corner positions in a face list.
  int face_size() const { return (n + 1) * (n + 2) / 2; }
};
