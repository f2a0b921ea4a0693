// Stand-in for the refinement routines the mesh calls while it builds its tables. The
// refinement subsystem replaces it.
#pragma once

class CoreMesh;

class CoreRefine {
public:
  // Fixes the boundary kinds and curved marks of a tetrahedron's legs and faces from the
  // domain; a mesh without a domain has nothing to fix.
  static void fix_bflag3(CoreMesh& mesh, int cell);
};
