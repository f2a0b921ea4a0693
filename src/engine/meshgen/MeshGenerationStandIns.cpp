// Stand-ins for the mesh drivers until they are built: a grid stage that reaches one ends the
// run with a clear error instead of running on without a mesh. Delete each body here when its
// driver lands.
#include "meshgen/MeshGeneration.h"

#include "problem/FrontEnd.h"

namespace MeshGeneration {
int grid1d(CompMesh&) { Exec_Error("The 1D mesh driver (grid1d) is not built in this version."); }
int grid2d(CompMesh&) { Exec_Error("The 2D mesh driver (grid2d) is not built in this version."); }
int grid3d(CompMesh&) { Exec_Error("The 3D mesh driver (grid3d) is not built in this version."); }
}  // namespace MeshGeneration
