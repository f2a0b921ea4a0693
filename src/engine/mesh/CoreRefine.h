// Stand-in for the refinement routines the mesh calls while it builds its tables and while
// its solution is carried across a split. The refinement subsystem replaces it.
#pragma once

class CoreMesh;

class CoreRefine {
public:
  // Fixes the boundary kinds and curved marks of a tetrahedron's legs and faces from the
  // domain; a mesh without a domain has nothing to fix.
  static void fix_bflag3(CoreMesh& mesh, int cell);
  // Halves a straight 2D cell across its longest side at the side's midpoint, and the
  // neighbour across that side with it, so that the mesh stays conforming. Every entity is
  // made through the mesh's own slots, so a computational mesh numbers the new coefficients.
  // The neighbour is not bisected first when it prefers another side, image links are not
  // split, and no refinement hook is called. Returns the new node (0 when nothing was split;
  // `allow` clear refuses a boundary side).
  static int bisect_cell2(CoreMesh& mesh, int cell, int allow);
  // Splits a triangle into three at a node inside it (the cell keeps its number for the
  // first part); node cell lists and neighbours follow.
  static void insert_node2(CoreMesh& mesh, int cell, int node);
};
