// The plot mesh: a copy, cut, trace or surface of the computational mesh on which plotted
// expressions are evaluated node by node. Beside the core mesh arrays it keeps a reference
// from every plot node and cell back into the source mesh, in step through every creation,
// copy, growth and compression of cells and nodes.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

#include "dense/LMatrix.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DRect2.h"
#include "mesh/CoreMesh.h"
#include "vector/BVector.h"
#include "vector/DVector.h"
#include "vector/LVector.h"

class Domain;
class Drawing;
class ServiceThreadVector;
struct SplitTable2;
struct SplitTable3;

class PlotMesh : public CoreMesh {
public:
  PlotMesh(PDEData* problem, int dim, Domain* domain);
  ~PlotMesh() override;

  // ---- Core mesh slots kept in step with the reference arrays.
  void mesh_summary(FILE* file, const char* title) override;
  void print_cell_extra(FILE* file, int cell, int* width) override;
  int print_node_extra(FILE* file, int node, int* width) override;
  void more_cells(int n, int capacity) override;
  void more_sides(int n, int capacity) override;
  void more_legs(int n, int capacity) override;
  int new_cell(int region) override;
  void copy_cell(int to, int from) override;
  void more_nodes(int n, int capacity) override;
  int new_node(const DPoint3& p, int bdid) override;
  void copy_node(int to, int from) override;
  // Sub-cells of linearization: row i of kcells lists the sub-cells of parent cell i.
  void after_linearize(const LMatrix& kcells) override;
  void after_split1(int cell, int newcell, int node) override;
  // A 2D split: the new cells d (of a) and db (of b) lie in their parents' source cells, the
  // new node is its own source point.
  void fix_split2(int a, int ra, int b, int rb, int db, int d) override;
  // A 3D leg split: the new cell L lies in u's source cell, the new node (L's second vertex)
  // is its own source point.
  void fix_split3(int u, const int* rotation, const int* legrot, int umask, int L, int lmask, int j) override;
  int cell_compress(int mask, int flag) override;
  int node_compress(int mask, int flag) override;
  // A mesh with nothing to remove keeps every number without the renumbering passes.
  int mesh_compress(int mask, int flag) override;
  void load_element(CellElement& e, int cell) override;
  void pause_quit(const char* message, int code) override;

  // ---- The plot mesh's own operations.
  // The boundary id two (or three) boundary nodes share; 0 when one is interior or they differ.
  int side_bdid_of_nodes(int first, int second) const;
  int face_bdid_of_nodes(int first, int second, int third) const;
  // The compressions with one flag, keeping the reference arrays at the new counts.
  int cell_compress(int flag) { return cell_compress(flag, 0); }
  int node_compress(int flag) { return node_compress(flag, 0); }
  // The integral over the mesh of the nodal field f, or of f*w when w is not empty, measured
  // on `refpos` (the source geometry).
  double integrate_product(const DVector& f, const DVector& w) const;

  // Gives every material its own copy of the nodes on material interfaces and turns the links
  // across interfaces into image links (source: the mesh this one was copied from).
  void replicate2(const CoreMesh* source);
  // Removes the straight triangles wholly outside the box (the caller compresses).
  void trimbox(const DRect2& box);

  // Replaces every cell by straight order-1 sub-cells on the lattice of the basis (the basis
  // of the source mesh); "BAD ORDER" for an unknown basis, the mesh unchanged.
  void linearize(const BasisDescriptor& basis);
  // Segments of order p (2 or 3) into p pieces.
  void linearize1(int p);
  // Triangles into the sub-triangles of the table.
  void linearize2(const SplitTable2& table);
  // The worker team the split of triangles runs on, null for the calling thread alone; the
  // caller must be free to use it (not one of its workers). Points, sides and sub-cells are
  // numbered as the serial loop numbers them either way.
  ServiceThreadVector* split_team = nullptr;
  // Tetrahedra into the sub-tetrahedra of the table.
  void linearize3(const SplitTable3& table);

  // The nodes, cells (with the node cell lists), neighbours and sides of copy_pmesh made on
  // the team into this new mesh, numbered as the serial copy numbers them; `nodemap` and
  // `cellmap` (zero, sized to the source) take the new numbers.
  void copy_on_team(ServiceThreadVector* team, const CoreMesh& source, bool all, const BitVector& nodemark,
                    const BitVector& cellmark, const BitVector& sidemark, LVector& nodemap, LVector& cellmap);

  // ---- Contour lines and field lines on the straight triangles (ContourTrace.cpp,
  // ContourField.cpp). Cells are marked visited in `workbits1` so that no cell is traced
  // twice for one level or one field line.
  // Draws every line of one level (labelled curves; `placed` holds the label positions) and
  // writes each to `file` when given. Returns the number of lines drawn.
  // With `spans` (value_spans of the same values) the cells a level crosses are picked from
  // them in one pass over two arrays instead of the nodes' values.
  struct ValueSpans {
    std::vector<double> lo, hi;
  };
  // With `crossed` (level_crossings of the same values) the level's cells are those listed.
  int draw_contour(Drawing& drawing, const DVector& values, DPoint2Vector& placed, const char* label,
                   FILE* file, double level, const ValueSpans* spans = nullptr,
                   const std::vector<int>* crossed = nullptr);
  // The least and greatest node value of every cell, a NaN taken as +inf and a dead cell as
  // +inf throughout: a level crosses a cell (its corners not all below it, nor all not below)
  // exactly when lo < level and not hi < level.
  void value_spans(const DVector& values, ValueSpans& spans) const;
  // The cells every level crosses, by the spans' test, in cell order (entry i - 1 for level i),
  // found in one pass over the cells: with the levels in ascending order those a cell crosses
  // are a run of them, found by bisection. False, and nothing listed, when the levels are not
  // ascending or one is NaN.
  bool level_crossings(const ValueSpans& spans, const DVector& levels, std::vector<std::vector<int>>& lists) const;
  // Draws the field line from `start` in `cell` (which holds it), numbered `number`.
  void start_field(Drawing& drawing, const DVector& values, const DPoint2& start, int cell, int number,
                   FILE* file);
  // The lines of one level in the order draw_contour draws them, each with the scan that
  // started it (1 boundary, 2 image link, 3 interior); line i ends before points[ends[i]].
  struct TracedLevel {
    std::vector<DPoint2> points;
    std::vector<int> ends, scans;
  };
  // draw_contour in two steps: the level's lines traced with `visited` as the visited marks
  // (so that levels may be traced at once on several threads, each with its own marks),
  // then drawn and written in their order. Returns the number of lines drawn.
  void trace_level(TracedLevel& out, const DVector& values, double level, BitVector& visited,
                   const ValueSpans* spans = nullptr, const std::vector<int>* crossed = nullptr);
  int draw_traced(Drawing& drawing, const TracedLevel& traced, DPoint2Vector& placed, const char* label, FILE* file,
                  double level);
  // The tracers: a and b are the end nodes of the entry side of `cell` in side order; the
  // points go to `buffer` (emptied first).
  void trace_contour(DPoint2Vector& buffer, const DVector& values, int a, int b, int cell, double level,
                     int side);
  void trace_contour(DPoint2Vector& buffer, const DVector& values, int a, int b, int cell, double level,
                     int side, BitVector& visited);
  void trace_field(DPoint2Vector& buffer, const DVector& values, int a, int b, int cell, int side,
                   const DPoint2& start);
  // "\n        caption\n", then one "x  y" line per point (12 significant digits).
  static void print_trace(FILE* file, const char* caption, const DPoint2Vector& buffer, int count);

  // ---- Per node and per cell references into the source mesh.
  DPoint3Vector refpos;  // per node: the source point where its values are taken
  LVector refcell;       // per cell: the source cell holding it
  BVector refside;       // per cell lying on a side of its source cell: that side 1-3, else 0
  int refdim = 0;        // meaningful coordinates of `refpos` (the source dimension)
  BVector linemark;  // per node of a 1D plot mesh: 0 none, 1 inner, 2 first, 3 last of a chain
  bool dokmap = false;  // `kmap` and `rmap` follow the nodes
  LVector kmap;         // per node: the source cell holding it, 0 none
  LVector rmap;         // per node: that cell's region, 0 none
  uint8_t plotmesh_debug = 0;
  const CoreMesh* source_mesh = nullptr;  // the mesh this one was built from
  // Calls that grew the cell, node, side or leg arrays (a pass that sizes its arrays ahead
  // adds exactly its own sizing calls).
  int growths = 0;
  // Cell loops of the triangle split that ran on split_team.
  int team_splits = 0;
  // Removals of the parent cells after a split that ran on split_team.
  int team_drops = 0;
  // Deletions of the parents on split_team within those removals.
  int team_deletes = 0;
  // Removals of the parent sides after a split that ran on split_team.
  int team_side_drops = 0;
  // Compactions that found nothing to remove.
  int quick_compressions = 0;

private:
  void fit_cell_refs();
  // Every node, cell and side live, no legs, every reference in range: a compaction that
  // would renumber each entity to itself (PlotMeshCompress.cpp).
  bool compact() const;
  void fit_node_refs();
  // Linearization helpers (PlotMeshLinearizeLinks.cpp). A cell slot already counted in
  // ncells made what new_cell makes of a fresh one.
  void claim_cell(int cell, int region);
  // Appends every cell after `first` - 1, in cell order, to its vertices' node cell lists,
  // numbered cell - shift; lists already holding entries search them as new_nodecell does.
  void list_cells_at_nodes(int first, int shift);
  // Every cell's neighbours through the two cells of each of its sides, each pair checked
  // to meet with its nodes in opposite order; false (all neighbours cleared) when one does not,
  // for the caller to find them from the node cell lists instead.
  bool link_through_sides();
  // One cell's links, for both forms: false at its first side that does not check.
  bool link_cell(int p);
  // The same two on split_team: list_on_team for lists all empty (false, with nothing changed,
  // without a team or with a vertex outside the nodes), link_on_team for a team.
  bool list_on_team(int first, int shift);
  bool link_on_team();
  // The cell loop of linearize2 on split_team (PlotMeshLinearizeTeam.cpp), for parent cells
  // 1..parents all live whose sub-cells take the slots claimed after them, in order: false,
  // with nothing changed, when it does not apply. `weights` are the table's lattice weights.
  struct TeamSplit;
  bool split_on_team(const SplitTable2& table, int parents, const std::array<double, 5>* weights,
                     LMatrix& kcells, LMatrix& ksides, LMatrix& knodes);
  // after_linearize on split_team.
  void after_linearize_on_team(const LMatrix& kcells);
  // drop_leading_cells on split_team, with the reference arrays cut to the cells left
  // (PlotMeshDropTeam.cpp): false, with nothing changed, without a team of two or more, with
  // legs or cell histories kept, or with no cell left.
  bool drop_parents_on_team(int dead);
  // The deletions (delete_cell) of parents 1..dead on split_team, for drop_parents_on_team:
  // false, with nothing changed, unless the parents link only to one another and their
  // sides hold exactly the parents that hold them.
  bool delete_parents_on_team(int dead);
  // side_compress on split_team of sides whose first `dead` are dead and the rest live: false,
  // with nothing changed, when that does not hold or without a team of two or more.
  bool drop_parent_sides_on_team(int dead);
};
