// The plan extent of a mesh's live nodes.
#include "plot/MeshFrame.h"

#include <algorithm>

#include "mesh/CoreMesh.h"

DRect2 live_node_frame(const CoreMesh& mesh) {
  DRect2 box{1e300, 1e300, -1e300, -1e300};
  for (int n = 1; n <= mesh.nnodes && n <= mesh.pos.length; ++n) {
    if (!mesh.node_live(n)) continue;
    box.xmin = std::min(box.xmin, mesh.pos[n].x);
    box.xmax = std::max(box.xmax, mesh.pos[n].x);
    box.ymin = std::min(box.ymin, mesh.pos[n].y);
    box.ymax = std::max(box.ymax, mesh.pos[n].y);
  }
  return box;
}
