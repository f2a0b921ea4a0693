// Take-over of a mesh from a transfer file: the file's header, mesh controls and domain tables
// are compared with the present problem before its mesh replaces the generated one. The
// transfer reader that supplies the file's mesh is not built yet, so every import fails with
// its reason in the thread's log and the drivers treat it as they treat a mismatch.
#pragma once

class CompMesh;
class Transfer;

namespace MeshImport {
// True when the file's mesh was taken into the mesh; false (mesh unchanged) otherwise. With
// trap set a failure is also reported by a pause.
bool importmesh(CompMesh& mesh, const Transfer* file, bool trap);
inline constexpr const char* import_not_built = "Mesh transfer files cannot be read in this version\n";
}  // namespace MeshImport
