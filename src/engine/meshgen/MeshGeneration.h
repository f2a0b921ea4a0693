// The grid stage's mesh drivers by dimension: each prepares the domain's features,
// takes the mesh over from a transfer file or generates it, checks it and reports it. A
// driver returns the job state that follows a successful grid stage; failures raise.
#pragma once

class CompMesh;

namespace MeshGeneration {
// Segments along the domain's edges.
int grid1d(CompMesh& mesh);
// Triangles of the 2D front mesher, smoothed, with basis, sides and domain lists.
int grid2d(CompMesh& mesh);
// Tetrahedra of a layered 3D domain (the problem's layered record and its 3D domain).
int grid3d(CompMesh& mesh);
// Tetrahedra of the volume an imported OBJ surface encloses (the problem's OBJ record).
int build_obj_mesh(CompMesh& mesh);

// True when the mesh was taken over from the problem's transfer files: a TRANSFERMESH file
// must fit (else the parse error `failure`); an auto-read file is imported into a scratch copy
// of the mesh, copied back only when it fits, and otherwise logged and dropped.
bool import_transfer(CompMesh& mesh, const char* failure);

inline constexpr const char* import_failed = "Mesh Import Failed\n";
// The TRANSFERMESH failure of the 3D driver (its text has no line break).
inline constexpr const char* import_failed_3d = "Mesh Import Failed";
inline constexpr const char* generation_failed = "Mesh Generation Failed";
inline constexpr const char* final_mesh = "Final Mesh";
inline constexpr const char* no_layered_domain = "No layered domain to mesh in 3D";
}  // namespace MeshGeneration
