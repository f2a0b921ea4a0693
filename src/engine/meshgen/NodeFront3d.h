// The 3D advancing-front mesher of a layer region: a binned triangle front grown into
// tetrahedra of the target mesh. Here: the repairs that follow a grown region, which
// alternate the flat-cell and long-leg scans with node relaxation; the advance pass that moves
// the active nodes one at a time; and the coercion that loosens a stuck front.
#pragma once

#include <cstdint>

#include "meshgen/NodeFront.h"

class NodeFront3d : public NodeFront {
public:
  NodeFront3d(PDEData& job, CompMesh* target, Domain* domain, double spacing_a, double spacing_b);
  // Up to ten passes over region r: fresh interior spacings, the flat-cell scan and the
  // long-leg scan (ratio 1.4 - 0.025 per pass), each followed by relaxation when it changed
  // the mesh, while a pass changes anything; the target is compacted after repairs. The
  // number of repairs, 0 when a stop is pending.
  int relax_hooks3(int r);
  // The long-leg ratio of pass k (from 0).
  static double leg_ratio(int pass) { return 1.4 - 0.025 * pass; }
  // Advances the linkable front nodes one at a time, smallest solid angle times spacing first
  // (ties to the lower node); a closed tunnel clears `tunnels` for the rest of the call. The
  // number of advances.
  int do_advances(uint8_t& tunnels);
  // Merges front nodes of one parent, stretches the region's interior nodes, copies the
  // positions back to the front and lowers every front spacing by a tenth.
  void coerce_mesh();
  // The advance distance from b along the unit direction d for spacing x: the geometric mean
  // of x and the spacing settled half way along (at most 200 queries); p the point reached.
  double iterate_scale(DPoint3& p, const DPoint3& b, const DPoint3& d, double x);
  // Every front node whose parent is an interior node with linked nodes moves, with its
  // parent, half way to the centroid of the parent's linked nodes (rebinned).
  void pull_apart();
  // The spacing the target mesh asks for at p in the current region.
  double spacing_at(const DPoint3& p);
  // Passes made by the last relax_hooks3.
  int hook_passes = 0;
};
