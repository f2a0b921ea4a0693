// The 3D advancing-front mesher of a layer region: a binned triangle front grown into
// tetrahedra of the target mesh. Here: the activation of the region's bounding faces, the
// growth loop with its attempts, the repairs that follow a grown region, which
// alternate the flat-cell and long-leg scans with node relaxation; the advance pass that moves
// the active nodes one at a time; and the coercion that loosens a stuck front.
#pragma once

#include <cstdint>
#include <vector>

#include "meshgen/NodeFront.h"
#include "vector/BitVector.h"

class NodeFront3d : public NodeFront {
public:
  NodeFront3d(PDEData& job, CompMesh* target, Domain* domain, double spacing_a, double spacing_b);
  // Copies the triangles of face mesh M into the front as the faces of face number f: every
  // cell with region s (every cell when s is 0), its vertex order kept (o = 0) or reversed
  // (o = 1). Each vertex becomes one front node whose parent is a target node: with s = 0
  // the joint, edge or face node found (or made) within a tenth of the triangle's shorter
  // edge at the vertex; with s >= 1 the target node surface_nodes records for it. Both nodes
  // take the vertex's spacing; the parent is marked in bordernodes. When the domain marks
  // feature edges, a node on a feature edge, or on a joint with a feature edge in face f's
  // layer, joins featurenodes. With s >= 1 the face becomes a sheet tag, coinciding opposite
  // faces are removed and the tag pairs of the removed faces join the target's removedpairs.
  void activate_face(const CoreMesh& M, int s, int f, int o);
  // Compacts the front (FrontMesh::front_compress3) and renumbers featurenodes with it,
  // dropping the nodes that died.
  void compress_front();
  // Separates the front where a face is meshed from both sides: every front cell (not of the
  // first sheet tag) facing a cell with the same nodes in the opposite order is matched with
  // it; with `vaporize_pairs` a pair on the second sheet tag is removed, otherwise the nodes
  // of matched cells are split so that each fan of cells around a node gets a node of its
  // own (the last fan keeps the node). The feature nodes are then split the same way without
  // the matches. A cell facing two cells raises "Error Bifurcating ..."; removed cells and
  // nodes stay dead until the front and the target are compacted. The number of nodes made.
  int bifurcate(bool vaporize_pairs);
  // Takes one fan of cells around g off `remaining` into `group`, walking from the first
  // remaining cell across the edges from g to the vertex before it (the cell of the
  // smallest dihedral angle first, never the match of the cell left); the number of cells
  // still remaining, 0 when the fan cannot be closed (logged).
  int group_nodecells(LVector& group, LVector& remaining, const LVector& matches, int g);
  // Removes a pair of coinciding opposite front cells; nodes left without cells die, and so
  // do their parents when no target cell holds them.
  void vaporize(int a, int b);
  static constexpr const char* bifurcation_error = "Error Bifurcating Cell %d Match %d\nand Cell %d Match %d";
  static constexpr const char* no_matching_cell = "NO MATCHING CELL FOR NODE %d!\n";
  static constexpr const char* hanging_edge = "Assume hanging edge and don't clone node!\n";
  // Grows the front of region r to closure in attempts (linkup, chopup, then coercion with
  // halved hitlimit and excluderange lowered by 0.1 while it stays above 0.11), then the
  // merge check. A front still open after the last attempt leaves holes: the failure text is
  // reported (code 1) and the result is false; otherwise true when no stop is pending.
  bool growfront3(const char* title, int r, int layer);
  // Link and advance passes until a pass changes nothing; the total number of changes.
  int linkup();
  // The advance flag of a linking pass: the TUNNELOBJ selector when the domain comes from an
  // OBJ import, else 0 (no tunnels are closed).
  uint8_t tunnel_flag() const;
  // Rebuilds region r's border list from bordernodes (unchanged when that is empty).
  void build_border_scales(int r);
  // Lays the front's box grid over region r (the domain region's box, or the front's own
  // bounding box without a domain) and bins every front node. An empty border list gives no
  // box side: the front is then binned in one box per spacing of the mesher.
  void build_border_boxes(int r);
  // Recounts nactive as the live front nodes after grouping the front into chains.
  void special_fixes();
  static constexpr const char* holes_text =
      "Mesh Construction Has Failed\nin Layer %d Region %d!\n(this will leave holes in the mesh)";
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
  // Front nodes found active by the last vertex pass of linkup; 0 when the front is closed.
  int nactive = 0;
  // Attempts made by the last growfront3.
  int attempts = 0;
  // Tunnels closed by do_advances since construction.
  int tunnels_closed = 0;
  // One bit per target node: the parents of activated face vertices.
  BitVector bordernodes;
  // Front nodes made on feature joints and edges (bifurcate separates them per sheet).
  LVector featurenodes;
  // For surface faces (s >= 1): the target node of each node of the surface mesh (1-based,
  // entry 0 unused); not owned.
  const std::vector<int32_t>* surface_nodes = nullptr;
};
