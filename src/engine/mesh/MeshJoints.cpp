// The mesh's answer to the analysis: the nodes recorded per domain joint in `jnodelist`.
#include "problem/MeshJoints.h"

#include "mesh/CompMesh.h"
#include "problem/PDEData.h"

int MeshJoints::joint_node(const PDEData& problem, int joint, bool last) {
  const CompMesh* mesh = problem.mesh;
  if (!mesh || joint < 1 || joint > mesh->jnodelist.length) return 0;
  const LVector& nodes = mesh->jnodelist[joint];
  if (nodes.length == 0) return 0;
  return last ? nodes[nodes.length] : nodes[1];
}
