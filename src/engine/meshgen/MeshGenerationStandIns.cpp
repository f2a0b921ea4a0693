// Stand-in for the 3D mesh driver until it is built: a 3D grid stage ends the run with a
// clear error instead of running on without a mesh. Delete it when the driver lands.
#include "meshgen/MeshGeneration.h"

#include "problem/NotBuilt.h"

namespace MeshGeneration {
int grid3d(CompMesh&) { NotBuilt::stop("The 3D mesh driver (grid3d)"); }
}  // namespace MeshGeneration
