// Conforming refinement primitives on the bare mesh arrays: halving and joining 1D segments,
// longest-side bisection of triangles with propagation to the neighbours, and the split of a
// triangle at an inner node. They call the mesh's refinement hooks, through which the
// computational mesh carries its solution, errors and split images across every change.
#pragma once

class CoreMesh;
class DVector;
class LVector;
struct CellEnvironment;

class CoreRefine {
public:

  // Halves a segment at its midpoint; returns the new node. The new cell is the right half.
  static int split_cell1(CoreMesh& mesh, int cell);
  // The split of the mesh's dimension: a segment halved, a triangle bisected (boundary sides
  // allowed), a tetrahedron subdivided at its longest leg (images split too). Returns the new
  // node, 0 when nothing was split; another dimension raises bad_basis.
  static int split_cell(CoreMesh& mesh, int cell);
  // Nodes from `first` on that lie on a boundary side of a 2D computational mesh join the
  // node list of their domain edge between the two nodes they split (kind Edge, the edge's
  // number as boundary id); split_cell calls it.
  static void enlist_edge_nodes(CoreMesh& mesh, int first);
  // Joins the two segments that meet at the node and deletes it; returns 1.
  static int merge_cell1(CoreMesh& mesh, int node, double merge_limit);

  // The side of the triangle to halve (0 none): the longest, boundary sides only when
  // allowed; with a partner, the side shared with it when that is nearly as long (0.8).
  static int choose_split_side(CoreMesh& mesh, int cell, int partner, int allow);
  // Halves cell a across its side s, and partner b (b < 1: none) across its side t, at one
  // new node, which is returned. The new cells of b and a go to the out arguments.
  static int split_cell2(CoreMesh& mesh, int a, int s, int b, int t, int* new_b = nullptr, int* new_a = nullptr);
  // Halves the two cells that share the side between the nodes; 0 for a boundary side.
  static int split_side2(CoreMesh& mesh, int p1, int p2);
  // Conforming bisection: a neighbour that prefers another side is bisected first; a side on
  // a periodic or jump boundary halves the image cell too. Returns the new node, or 0 when
  // nothing could be split.
  static int bisect_cell2(CoreMesh& mesh, int cell, int allow);
  // The four triangles at inner split node P become the two the split halved; returns 2.
  static int merge_quad2(CoreMesh& mesh, int P);
  // The two triangles at boundary split node P become one; returns 1.
  static int merge_pair2(CoreMesh& mesh, int P);
  // Splits a triangle into three at a node that lies inside it (the cell keeps its number for
  // the first part); node cell lists and neighbours follow. No sides or hooks are touched.
  static void insert_node2(CoreMesh& mesh, int cell, int node);
  // The cell's BOUNDING and WARPED marks from its sides.
  static void fix_bflag2(CoreMesh& mesh, int cell);

  // Live cells a refine with these limits would touch: errors above the split limit, plus
  // errors not above it and below the merge limit.
  static int count_refine_cells(const CoreMesh& mesh, const DVector& error, double split_limit,
                                double merge_limit);

  // ---- 3D.
  // The next split-nest record (emptied, axis leg set) and its release.
  static CellEnvironment& push_splitnest(CoreMesh& mesh, int axis_leg);
  static void pop_splitnest(CoreMesh& mesh);
  // The rotation row that brings local vertex i to place 1 and j to place 2 (null for i = j).
  static const int* tet_rotation_of(int i, int j);
  // The cells around leg A-B in ring order into the record: 1 a closed ring (an interior leg),
  // 0 one open chain, 1 - k for k chains, -1 when no cell holds both nodes.
  static int leg_environment(CoreMesh& mesh, int A, int B, CellEnvironment& E);
  // Halves every ring cell of the record at the midpoint of leg A-B; returns the new node.
  static int split_cell3(CoreMesh& mesh, int A, int B, CellEnvironment& E);
  // leg_environment and split_cell3 in one; 0 when the ring cannot be gathered.
  static int split_leg3(CoreMesh& mesh, int A, int B, CellEnvironment& E);
  // Splits the cell's longest leg, first subdividing ring cells that prefer another leg (to
  // the SPLITNEST depth); with the image flag the leg's periodic images are split too.
  static int subdivide3(CoreMesh& mesh, int cell, int image);
  // Splits a tetrahedron into four at a node inside it; their volumes add to the sum.
  static void insert_node3(CoreMesh& mesh, int cell, int node, double& volume_sum);
  // The boundary kinds and curved marks of a tetrahedron's legs and faces from the domain,
  // and its BOUNDING and WARPED bits; a mesh without a domain has nothing to fix.
  static void fix_bflag3(CoreMesh& mesh, int cell);
  // Joins every kept cell K[i] with its partner L[i], the two halves of one earlier leg split,
  // and deletes what that split made; returns the number of pairs.
  static int merge_pairs3(CoreMesh& mesh, const LVector& K, const LVector& L);
  // Removes the interior leg A-B when the best triangulation of its node ring has diagonals
  // no longer than ratio times the mean node scale and cells of at least volume_factor times
  // the regular tetrahedron of that scale; false, nothing changed, otherwise.
  static bool remove_leg3(CoreMesh& mesh, int A, int B, double ratio, double volume_factor);
  // The node ring of a leg from its ring cells and their local axis legs; its length.
  static int leg_node_ring(CoreMesh& mesh, LVector& ring, int A, int B, const LVector& cells, const LVector& legs);
  // Pairs of ring places (p * 256 + q, q >= p + 2, not (1, last)) whose nodes share a domain face.
  static void face_pairs(CoreMesh& mesh, LVector& pairs, const LVector& ring);
  // Links every two listed cells across faces that are open on both and hold the same nodes.
  static void link_cells3(CoreMesh& mesh, const LVector& cells);
  static void log_split_disagreement(CoreMesh& mesh, int N, int A, int B, int F, int G, int L0, int L2);

  static constexpr const char* garbled_images = "Garbled Periodic Images";
  static constexpr const char* rotation_error = "SPLIT_CELL3 ROTATION ERROR";
  static constexpr const char* face_node_disagrees = "FACE NODE DISAGREES WITH LEG KIND";
  static constexpr const char* bad_basis = "BAD BASIS";
  static constexpr const char* pairs_dont_match = "Merge Pairs don't match";
  static constexpr const char* bad_cell_pair = "Bad Cell Pair";
  static constexpr const char* cant_orient_node_ring = "Can't Orient Node Ring!";
  static constexpr const char* broken_node_ring = "Broken Node Ring!";
  static constexpr const char* bad_node_ring = "Bad Node Ring";
};
