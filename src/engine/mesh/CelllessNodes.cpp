// Killing the live nodes that no cell uses.
#include "mesh/CelllessNodes.h"

#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"

bool drop_cellless_nodes(CompMesh& mesh) {
  bool dropped = false;
  for (int n = 1; n <= mesh.nnodes; ++n) {
    if (!mesh.node_live(n) || mesh.nodecells[n].length > 0) continue;
    mesh.nodeflags[n] &= static_cast<uint8_t>(~NodeFlag::LIVE);
    dropped = true;
  }
  return dropped;
}
