// The mesh drivers the grid stage calls by dimension: each prepares the domain, takes the
// problem's transfer mesh when one is set or generates the mesh, and returns the job state
// that follows a successful grid stage (6).
#pragma once

class CompMesh;

namespace MeshGeneration {
int grid1d(CompMesh& mesh);
int grid2d(CompMesh& mesh);
int grid3d(CompMesh& mesh);
// The texts the drivers fail with.
inline constexpr const char* generation_failed = "Mesh Generation Failed";
inline constexpr const char* import_failed = "Mesh Import Failed";
}  // namespace MeshGeneration
