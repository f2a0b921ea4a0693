// Conforming refinement primitives on the bare mesh arrays: halving and joining 1D segments,
// longest-side bisection of triangles with propagation to the neighbours, and the split of a
// triangle at an inner node. They call the mesh's refinement hooks, through which the
// computational mesh carries its solution, errors and split images across every change.
#pragma once

class CoreMesh;
class DVector;

class CoreRefine {
public:
  // Fixes the boundary kinds and curved marks of a tetrahedron's legs and faces from the
  // domain; a mesh without a domain has nothing to fix.
  static void fix_bflag3(CoreMesh& mesh, int cell);

  // Halves a segment at its midpoint; returns the new node. The new cell is the right half.
  static int split_cell1(CoreMesh& mesh, int cell);
  // The split of the mesh's dimension: a segment halved, a triangle bisected (boundary sides
  // allowed). Returns the new node, 0 when nothing was split, -1 for a dimension without a
  // split of its own (tetrahedra).
  static int split_cell(CoreMesh& mesh, int cell);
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
  // Splits a triangle into three at a node that lies inside it (the cell keeps its number for
  // the first part); node cell lists and neighbours follow. No sides or hooks are touched.
  static void insert_node2(CoreMesh& mesh, int cell, int node);
  // The cell's BOUNDING and WARPED marks from its sides.
  static void fix_bflag2(CoreMesh& mesh, int cell);

  // Live cells a refine with these limits would touch: errors above the split limit, plus
  // errors not above it and below the merge limit.
  static int count_refine_cells(const CoreMesh& mesh, const DVector& error, double split_limit,
                                double merge_limit);

  static constexpr const char* garbled_images = "Garbled Periodic Images";
};
