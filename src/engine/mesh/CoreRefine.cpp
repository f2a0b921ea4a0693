// The refinement stand-in: without the domain records there is nothing to look up.
#include "mesh/CoreRefine.h"

#include "mesh/CoreMesh.h"

void CoreRefine::fix_bflag3(CoreMesh& mesh, int cell) {
  if (!mesh.domain || cell <= 0) return;
  // The domain's common edges and faces are not available yet: leave the flags as built.
}

void CoreRefine::insert_node2(CoreMesh& m, int cell, int P) {
  if (!m.cell_live(cell) || P < 1 || P > m.nnodes || m.nvert != 3) return;
  const int a = m.nodix(cell, 1), b = m.nodix(cell, 2), c = m.nodix(cell, 3);
  const int region = m.cellreg[cell];
  m.nodix(cell, 3) = P;
  m.remove_nodecell(c, cell);
  m.new_nodecell(P, cell);
  const int second = m.make_triangle(b, c, P, region);
  const int third = m.make_triangle(c, a, P, region);
  (void)second;
  (void)third;
  for (int k = 1; k <= 3; ++k) m.nabor(cell, k) = 0;
  for (const int n : {a, b, c, P}) m.naborize2(n);
}
