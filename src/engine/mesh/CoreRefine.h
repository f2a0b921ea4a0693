// Stand-in for the refinement routines the mesh calls while it builds its tables. The
// refinement subsystem replaces it.
#pragma once

class CoreMesh;

class CoreRefine {
public:
  // Fixes the boundary kinds and curved marks of a tetrahedron's legs and faces from the
  // domain; a mesh without a domain has nothing to fix.
  static void fix_bflag3(CoreMesh& mesh, int cell);
  // Splits a triangle into three at a node inside it (the cell keeps its number for the
  // first part); node cell lists and neighbours follow.
  static void insert_node2(CoreMesh& mesh, int cell, int node);
};
