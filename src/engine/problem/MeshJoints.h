// The mesh nodes of the domain's joints, as the analysis asks for them: the analysis sits
// below the mesh, so it reaches the mesh's joint-node lists through this declaration, whose
// body lives with the mesh (mesh/MeshJoints.cpp).
#pragma once

class PDEData;

namespace MeshJoints {
// The first (the joint's own) or the last mesh node the problem's mesh records for joint j;
// 0 when there is no mesh or it records none.
int joint_node(const PDEData& problem, int joint, bool last);
}  // namespace MeshJoints
