// The repair that ends the growth of a 3D front: a tetrahedron left flat or inverted with one
// leg much shorter than the others is removed by joining that leg's two nodes.
#include <string>

#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"

int CompMesh::merge_check() {
  TRACE_ROUTINE("CompMesh::merge_check");
  CellElement e;
  e.attach_mesh(*this);
  LVector& cells = take_work();
  LVector& common = take_work();
  int merges = 0;
  for (int i = 1; i <= ncells; ++i) {
    if (!cell_live(i)) continue;
    if (cell_area(i, e) > 0) continue;
    int a = 0, b = 0, A = 0, B = 0;
    double s = 0, L = 0;
    shortest_leg(i, a, b, s);
    longest_leg(i, A, B, L);
    if (!(s < 0.1 * L)) continue;
    // Nodes of the domain boundary stay where they are: an interior end goes to a boundary
    // one, and two boundary ends are left alone.
    cells.length = 0;
    common.length = 0;
    merge_leg_nodes(a, b, cells, common);
    const std::string text = check_mesh("Merge_Check", 17, 0);
    if (!text.empty()) {
      give_work(common);
      give_work(cells);
      Exec_Error(text.c_str());
    }
    ++merges;
  }
  give_work(common);
  give_work(cells);
  if (merges > 0) mesh_compress(319, 0);
  return merges;
}
