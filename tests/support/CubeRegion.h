// Test and benchmark helper of the 3D front: the unit cube's six sides (CubeShells.h) at
// spacing 1/n activated as the shell of region 1 of an empty target mesh, ready to grow.
#pragma once

#include <memory>

#include "mesh/CompMesh.h"
#include "meshgen/NodeFront3d.h"
#include "problem/PDEData.h"
#include "support/CubeShells.h"

struct CubeRegion {
  PDEData pde;
  CompMesh target{&pde};
  std::unique_ptr<NodeFront3d> mesher;
  explicit CubeRegion(int n) {
    pde.quiet = true;
    target.set_dim_order(3, 1, 1);
    target.keepscale = 1;
    target.keeptags = 1;
    mesher = std::make_unique<NodeFront3d>(pde, &target, nullptr, 1.0 / n, 4.0);
    for (int f = 1; f <= 6; ++f) mesher->activate_face(*cube_face(pde, f, n), 0, f, 0);
    mesher->front->resolve_nabors2();
  }
};
