// The text dump of the cells around a node, written where a picture cannot be drawn.

#include "mesh/CoreMesh.h"
#include "mesh/DebugMesh.h"

void DebugMesh::dump_cells(CoreMesh* mesh, int node, const char* title, FILE* file) {
  if (!mesh || !file) return;
  fprintf(file, "\n%s\nCELLS AROUND NODE %d\n", title ? title : "", node);
  if (node < 1 || node > mesh->nnodes) {
    fprintf(file, "  node %d is not in the mesh (%d nodes)\n", node, mesh->nnodes);
    return;
  }
  LVector cells;
  for (int c = 1; c <= mesh->ncells; ++c) {
    if (!mesh->cell_live(c)) continue;
    for (int k = 1; k <= mesh->nvert; ++k)
      if (mesh->nodix(c, k) == node) {
        cells.push(c);
        break;
      }
  }
  if (cells.length == 0) {
    fprintf(file, "  no live cell holds node %d\n", node);
    mesh->print_node_list(file, {node});
    return;
  }
  mesh->print_neighbourhood(file, cells);
}
