// The refinement stand-in: without the domain records there is nothing to look up.
#include "mesh/CoreRefine.h"

#include "mesh/CoreMesh.h"

void CoreRefine::fix_bflag3(CoreMesh& mesh, int cell) {
  if (!mesh.domain || cell <= 0) return;
  // The domain's common edges and faces are not available yet: leave the flags as built.
}
