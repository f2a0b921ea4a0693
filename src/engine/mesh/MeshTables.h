// Local numbering of the vertices, sides, faces and legs of a mesh cell, and the flag bits and
// kinds of the entity arrays. Neighbour matching, side and leg tables, refinement and the
// basis entries all read these; keep them in step with the basis descriptor entries.
#pragma once

#include <cstdint>

// Flag bits of `cellflags`.
struct CellFlag {
  enum : int { LIVE = 1, BOUNDING = 2, SPLITTED = 4, MERGED = 8, WARPED = 16, CONST = 32, SVAR = 64, BC = 128 };
};
// Flag bits of `nodeflags`.
struct NodeFlag {
  enum : int { LIVE = 1, VBC = 2, NBC = 4, JBC = 8, PBC = 16, FROZEN = 32 };
};
// Flag bits of `sideflags`.
struct SideFlag {
  enum : int { LIVE = 1, VBC = 2, NBC = 4, JBC = 8, PBC = 16, XBC = 32, WARPED = 64, FEATURE = 128 };
};
// Flag bits of `legflags`.
struct LegFlag {
  enum : int { LIVE = 1, VBC = 2, NBC = 4, DBC = 8, JBC = 16, PBC = 32, WARPED = 64 };
};
// Values of `nodekind`, `sidekind` and `legkind`.
struct EntityKind {
  enum : int { Interior = 0, Joint = 1, Edge = 2, Face = 3, External = 4, Pboundary = 5 };
};
// Bits of an entity mask: vertices 1-4 are bits 0-3, sides 1-4 bits 4-7, legs 1-6 bits 8-13.
constexpr int mask_interior = 0x4000;
constexpr int vertex_bit(int v) { return 1 << (v - 1); }
constexpr int side_bit(int s) { return 1 << (s + 3); }
constexpr int leg_bit(int l) { return 1 << (l + 7); }

namespace mesh_tables {

// Triangle side k joins these vertices (side k is opposite vertex k).
constexpr int side2[3][2] = {{2, 3}, {3, 1}, {1, 2}};
// Tetrahedron face k (opposite vertex k), oriented outward consistently.
constexpr int face3[4][3] = {{2, 4, 3}, {1, 3, 4}, {1, 4, 2}, {1, 2, 3}};
// Tetrahedron leg l joins these vertices; entered with leg - 1.
constexpr int leg3[6][2] = {{2, 3}, {3, 1}, {1, 2}, {4, 1}, {4, 2}, {4, 3}};
// Leg of a vertex pair (symmetric, 0 on the diagonal), indexed by vertex 1-4.
constexpr int pair_leg[5][5] = {
    {0, 0, 0, 0, 0}, {0, 0, 3, 2, 4}, {0, 3, 0, 1, 5}, {0, 2, 1, 0, 6}, {0, 4, 5, 6, 0}};
// The three legs of tetrahedron face k.
constexpr int face_legs[4][3] = {{6, 1, 5}, {6, 4, 2}, {5, 3, 4}, {1, 2, 3}};
// Vertices of the leg opposite leg l.
constexpr int opposite_leg[6][2] = {{1, 4}, {2, 4}, {3, 4}, {2, 3}, {1, 3}, {1, 2}};
// Rotations of the ten local positions of a cubic triangle.
constexpr int tri_rotation[3][10] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                     {2, 3, 1, 5, 6, 4, 8, 9, 7, 10},
                                     {3, 1, 2, 6, 4, 5, 9, 7, 8, 10}};
// In 2D, walking around vertex j crosses side next_side2[j-1].
constexpr int next_side2[3] = {2, 3, 1};

// Orientation-keeping permutations of the ten local positions of a tetrahedron (vertices
// 1-4, then legs 1-6 as positions 5-10) that bring vertex i to place 1 and j to place 2:
// row tet_rotation_row[i][j]; the first four entries are the vertices (i, j, k, l), the
// last six the legs in canonical order.
constexpr int tet_rotation[12][10] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 3, 4, 2, 10, 8, 6, 7, 5, 9}, {1, 4, 2, 3, 9, 7, 8, 6, 10, 5},
    {2, 1, 4, 3, 8, 9, 7, 5, 6, 10}, {2, 3, 1, 4, 6, 7, 5, 9, 10, 8}, {2, 4, 3, 1, 10, 5, 9, 7, 8, 6},
    {3, 1, 2, 4, 7, 5, 6, 10, 8, 9}, {3, 2, 4, 1, 9, 10, 5, 6, 7, 8}, {3, 4, 1, 2, 8, 6, 10, 5, 9, 7},
    {4, 1, 3, 2, 6, 10, 8, 9, 7, 5}, {4, 2, 1, 3, 7, 8, 9, 10, 5, 6}, {4, 3, 2, 1, 5, 9, 10, 8, 6, 7}};
// The row of tet_rotation for the ordered vertex pair (i, j), -1 for i = j.
constexpr int tet_rotation_row[5][5] = {
    {-1, -1, -1, -1, -1}, {-1, -1, 0, 1, 2}, {-1, 3, -1, 4, 5}, {-1, 6, 7, -1, 8}, {-1, 9, 10, 11, -1}};

}  // namespace mesh_tables
