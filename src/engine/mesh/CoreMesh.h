// The abstract unstructured simplex mesh on which every mesh of the system is built: cells
// (segments, triangles, tetrahedra), nodes, sides and legs held as parallel 1-based arrays per
// entity kind, with flag words, kinds, boundary identifiers and links. Entities are appended
// at the end and deleted by clearing their LIVE bit; numbers change only at a compaction,
// whose remap lists ("cellremap", ...) translate old numbers to new ones.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/BString.h"
#include "dense/LMatrix.h"
#include "dense/NMatrix.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/BoundarySplitList.h"
#include "mesh/BoxGrid.h"
#include "mesh/CellEnvironment.h"
#include "mesh/Finder.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "vector/BVector.h"
#include "vector/BitVector.h"
#include "vector/DVector.h"
#include "vector/LLVector.h"
#include "vector/LDVector.h"
#include "vector/LDVector2.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"
#include "vector/NVector2.h"

class BasisPoint;
class BorderTree;
struct Bounds;
class Drawing;
struct DRect2;
struct Viewpoint;
class DebugMesh;
class Evaluator;
struct DPlane;
class Tree;
// The cell workspace of the evaluation code (eval/CellElement.h); the mesh holds its own one
// by pointer, so this header stays below the evaluation layer.
class CellElement;
class CellElementArray;
class ServiceThreadVector;

// ((p1 - p0) x (p2 - p0)) . (p3 - p0) / 6.
double tet_volume(const DPoint3& p0, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3);
// The smallest of (N . p - D0) A over four planes.
double tet_face_min(const DPlane* planes, const DPoint3& p);
// Whether q, seen along the plane's normal, lies in the triangle p1 p2 p3.
bool point_in_triangle3(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, const DPoint3& q,
                        const DPlane& plane, double tolerance);

class CoreMesh {
public:
  // ---- Ownership and basis.
  Domain* domain = nullptr;
  PDEData* problem = nullptr;
  DebugMesh* debugmesh = nullptr;  // the console program leaves it empty
  int16_t thread = 0;
  int meshkind = 0;  // 0 here, 1 computational, 3 front mesh
  const BasisDescriptor* basis = nullptr;
  const BasisDescriptor* gbasis = nullptr;
  const BasisDescriptor* lbasis = nullptr;

  // ---- Counts and sizes.
  int nnodes = 0, ncells = 0, nsides = 0, nlegs = 0;
  int nvert = 0, ndof = 0, gndof = 0, dim = 0, maxdim = 0, nedges = 0, order = 0, gorder = 0;
  int nodelimit = 0, celllimit = 0, sidelimit = 0, leglimit = 0;
  int nodeinc = 16384, cellinc = 16384, sideinc = 16384, leginc = 16384;
  int deadcells = 0, deadnodes = 0, deadsides = 0, deadlegs = 0;
  DPoint3 bbox_lo, bbox_hi;
  // When set, the arrays that grow zero and copy their storage on this team (the job thread's
  // own, idle meanwhile); growth inside its services must not happen while it is set.
  ServiceThreadVector* grow_team = nullptr;

  // ---- Switches.
  uint8_t curvegrid = 0, curved = 0, curveall = 0, moving = 0, keepscale = 0, keephistory = 0;
  uint8_t resolved = 0, validsides = 0, validsiderefs = 0, validlegs = 0, validlegrefs = 0;
  uint8_t cylaxis = 0, keeptags = 0, keepdrawleg = 0, keepimages = 0, imaging = 0;

  // ---- Per-cell arrays.
  LMatrix nodix, nabor;  // dim + 1 columns; nabor < 0 is an image link
  NVector cellflags;
  LVector cellreg, cellmat;
  NVector2 splitnode;
  LMatrix sidix, legix;
  LVector2 cell_history;
  NMatrix sbdid_tags;

  // Displacement of a curved side (2D), leg (3D) or cell (1D) from its straight chord.
  DPoint3Vector bulge;

  // ---- Per-node arrays.
  LVector nodeimage;
  DPoint3Vector pos;
  BVector nodeflags, nodekind;
  LVector nbdid;
  LVector2 nodecells;
  DVector nodescale;
  LVector2 node_history;

  // ---- Per-side arrays.
  LMatrix sidecells;  // 2 columns; the first is never 0 while the second is not
  BVector sideflags, sidekind;
  LVector sbdid, srefnode;

  // ---- Per-leg arrays.
  LVector2 legcells;
  BVector legflags, legkind;
  LVector lbdid;
  BitVector drawleg;
  DPoint2Vector legpair;
  LVector lrefnode;

  // ---- Work members.
  double default_spacing = 0;
  LDVector2 borders;
  uint8_t borders_ready = 0;
  double meshtarget = 0;
  BoxGridArray boxgrids;
  Finder finder;
  LVector cellremap, noderemap, sideremap, legremap;  // old number -> new number, 0 removed
  LVector legring;  // the cells around a leg
  LVector leftix, rightix, lnab, rnab, noleft, noright, gklegs;
  LVector worklist1, worklist2;
  LMatrix sbdidsave, lbdidsave;
  std::unique_ptr<CellElement> element;  // the mesh's own workspace, bound at construction
  uint8_t trapping = 0, areatrap = 1;
  double totalmeasure = 0;
  int nodecell_limit = 0;
  int crowded_node = 0;
  LVector orderlcells;
  // The halved sides of the current split on periodic and jump boundaries.
  BoundarySplitList bsplits;
  int imagedepth = 0;  // nesting of image splits (3D)
  // The leg rings of nested 3D splits, merges and leg removals.
  SplitNest splitnest;
  // The end nodes of every leg that a leg removal took out, in order.
  LVector removedleg1{"removedleg1"}, removedleg2{"removedleg2"};
  // The (tag, tag) pairs of coinciding opposite faces removed from a front
  // (FrontMesh::check_facing_cells): the face boundaries that the owner ties together. A
  // front's pairs reach its target mesh when the front is activated from a surface.
  LLVector removedpairs;
  BitVector workbits1, workbits2, workbits3, didleg;
  BString reporttext1, reporttext2, reporttext3;

  // ---- Construction.
  explicit CoreMesh(PDEData* problem);
  CoreMesh(const CoreMesh&) = delete;
  CoreMesh& operator=(const CoreMesh&) = delete;
  virtual ~CoreMesh();

  // Sets dimension, basis order and geometric order (0: min(order, 2)) and reshapes what
  // depends on them.
  void set_dim_order(int dim, int order, int gorder);

  // ---- Virtual operations, in the order of their slots.
  virtual void mesh_summary(FILE* file, const char* title);
  // Report hooks: with entity 0 and a width pointer they write their header columns and add
  // their width; with an entity number and no pointer they write that entity's columns.
  virtual void print_extra(FILE*, const char* /*title*/) {}
  virtual void print_cell_extra(FILE*, int /*cell*/, int* /*width*/) {}
  virtual int print_node_extra(FILE*, int /*node*/, int* /*width*/) { return 0; }
  virtual void print_nodes_extra(FILE*) {}
  virtual void print_side_extra(FILE*, int /*side*/, int* /*width*/) {}
  virtual void print_leg_extra(FILE*, int /*leg*/, int* /*width*/) {}
  virtual void more_cells(int n, int capacity);
  virtual int new_cell(int region);
  virtual void delete_cell(int cell);
  virtual void expunge(int cell);
  virtual void copy_cell(int to, int from);
  virtual double cell_size_ratio(int cell, double measure);
  virtual void more_nodes(int n, int capacity);
  virtual int new_node(const DPoint3& p, int bdid);
  virtual int make_node(const DPoint3& p, int count, double tolerance);
  virtual void delete_node(int node);
  virtual void copy_node(int to, int from);
  virtual void more_sides(int n, int capacity);
  virtual int new_side(int c1, int c2);
  virtual void delete_side(int side);
  virtual void copy_side(int to, int from);
  virtual void more_legs(int n, int capacity);
  virtual int new_leg(int c1, int c2);
  virtual void delete_leg(int leg);
  virtual void copy_leg(int to, int from);
  // Slots made ahead for threads that fill disjoint ones: append_cells (append_nodes,
  // append_sides) adds count entities, growing the arrays when they lack room, and
  // set_new_node (set_new_side) gives a slot what new_node (new_side) gives its new entity.
  void append_cells(int count);
  void append_nodes(int count);
  void set_new_node(int node, const DPoint3& p, int bdid);
  void append_sides(int count);
  void set_new_side(int side, int c1, int c2);
  // Element loading into an element array (the computational mesh fills them).
  virtual void add_element(int /*cell*/, CellElementArray& /*array*/) {}
  virtual void load_elements(const LVector& /*cells*/, CellElementArray& /*array*/) {}
  virtual void load_element1(int /*cell*/, CellElementArray& /*array*/) {}
  virtual void load_element_pair(int /*a*/, int /*b*/, CellElementArray& /*array*/) {}
  // Linearization made sub-cells: row i of kcells lists the sub-cells of parent cell i.
  virtual void after_linearize(const LMatrix& /*kcells*/) {}
  virtual int side_walk_stop(int /*side*/) { return 0; }
  virtual void before_split1(int /*cell*/) {}
  virtual void after_split1(int /*cell*/, int /*newcell*/, int /*node*/) {}
  virtual void before_merge1(int /*a*/, int /*b*/) {}
  virtual void after_merge1(int /*kept*/, int /*removed*/) {}
  virtual int make_triangle(int a, int b, int c, int region);
  virtual void spare_hook1() {}
  // Before a 2D split of a (with partner b, or b <= 0) changes anything.
  virtual void before_split2(int /*a*/, int /*b*/) {}
  // After a 2D split of a across side rotation ra (with partner b across rb, or b <= 0):
  // db and d are the new cells of b and a.
  virtual void fix_split2(int /*a*/, int /*ra*/, int /*b*/, int /*rb*/, int /*db*/, int /*d*/) {}
  // Links the halves of a cell and its image after both were split (the split-image list).
  virtual void fix_split_images2() {}
  // Before a 2D merge: the cells taking part (c2, c3 zero for the merge of a pair).
  virtual void before_merge2(int /*c1*/, int /*c2*/, int /*c3*/, int /*c4*/) {}
  // After a 2D merge at node P: k1 absorbed r1 and (k2 > 0) k2 absorbed r2; the rows are the
  // triangle rotations (1..3) that start at the kept cells' restored corners.
  virtual void after_merge2(int /*P*/, int /*k1*/, int /*row1*/, int /*k2*/, int /*row2*/, int /*r2*/, int /*r1*/) {}
  virtual int make_tet(int a, int b, int c, int d, int region);
  virtual double jacobian_ratio(int /*cell*/) { return 0.0; }
  // The local number of the cell's longest leg (a curved leg counts its bulge), its nodes and
  // length; with a partner P > 0, a leg joining P and Q longer than 0.8 times the longest wins.
  virtual int longest_leg(int cell, int& A, int& B, double& length, int P = 0, int Q = 0);
  virtual void spare_hook2() {}
  // After a 3D leg split halved ring cell u (its tetrahedron rotation row, ten entries, and
  // leg rotation row, six) into u and L at ring position j; the masks name what is new.
  virtual void fix_split3(int /*u*/, const int* /*rotation*/, const int* /*legrot*/, int /*umask*/, int /*L*/,
                          int /*lmask*/, int /*j*/) {}
  // After a split made by subdivide3 with images allowed: splits the leg's images.
  virtual void subdivide_image3(CellEnvironment& /*e*/) {}
  // Before and after a merge of 3D cell pairs: keep[i] absorbs partners[i].
  virtual void before_merge_pairs(const LVector& /*keep*/, const LVector& /*partners*/) {}
  virtual void after_merge_pairs(int /*merged*/, int /*mask*/, int /*removed*/, int /*pair*/) {}
  // The compactions take an entity mask (not used here) and a flag whose meaning belongs to
  // the derived meshes; each returns nonzero when any slot moved.
  virtual int mesh_compress(int mask, int flag);
  virtual int cell_compress(int mask, int flag);
  virtual int node_compress(int mask, int flag);
  virtual int side_compress(int mask, int flag);
  virtual int leg_compress(int mask, int flag);
  // cell_compress of a mesh whose cells 1..dead are dead and whose later cells are all live,
  // their node cell lists already holding the new numbers (cell - dead) and no cell history
  // kept: the same mesh, without searching the node lists for every moved cell.
  int drop_leading_cells(int dead);
  virtual void load_element(CellElement& e, int cell);
  virtual DPoint3 cell_point(int cell, CellElement& e);
  virtual double cell_area(int cell, CellElement& e);
  virtual void copy_structure(const CoreMesh& other);
  // Consistency check of the arrays, the tests selected by the flag word (0x01 shared
  // vertices of neighbours, 0x02 side table, 0x04 leg table, 0x08 cell measures, 0x10
  // neighbours, 0x20 curved marks, 0x80 duplicate nodes). Stops at the first failure and
  // returns its text (empty when everything agrees). The level is the computational mesh's
  // report level; the label names the check in the tag messages of the computational mesh.
  virtual std::string check_mesh(const char* label, int flags, int level);
  virtual void spare_hook3() {}
  virtual void test_interrupt() {}
  // Asks the user (interactive runs) or raises (quiet runs) through the problem record.
  virtual void pause_quit(const char* message, int code) = 0;
  virtual void spare_hook4() {}
  virtual void spare_hook5() {}

  // ---- Storage (plain).
  int make_joint_node(const DPoint3& p, int bdid, const DPoint3& box, int count);
  int make_edge_node(const DPoint3& p, int bdid, const DPoint3& box, int count);
  int make_face_node(const DPoint3& p, int bdid, const DPoint3& box, int count);
  void prune_mesh(int ncells_kept, int nsides_kept, int nlegs_kept);

  // ---- Node cell lists.
  void new_nodecell(int node, int cell);
  void new_nodecells(int node, int count, const int* cells);
  void patch_nodecell(int node, int old_cell, int new_cell);
  void remove_nodecell(int node, int cell);
  void copy_nodecells(LVector& list, int node) const;
  void add_nodecells(LVector& list, int node) const;
  void set_nodecells(int node, const LVector& list);
  // Moves the first cell of the node's list to its end.
  void rotate_nodecells(int node);
  void print_nodecells(FILE* file, int node) const;

  // ---- Side links.
  void set_sidecell(int side, int c1, int c2);
  void add_sidecell(int side, int cell);
  int fix_sidecell(int side, int old_cell, int new_cell);
  int side_bdid(int cell, int k) const;
  void set_side_bdid(int cell, int k, int bdid);

  // ---- Leg links.
  void add_legcell(int leg, int cell);
  void remove_legcell(int leg, int cell);
  void fix_legcell(int leg, int old_cell, int new_cell);
  void set_leg_bdid(int cell, int l, int kind, int bdid);

  // ---- Neighbour rows.
  void set_nabors(int cell, int a, int b, int c, int d);
  void set_all_nabors(int cell, int a, int b, int c, int d);
  void replace_nabor(int cell, int old_cell, int new_cell);
  void patch_nabor(int cell, int old_cell, int new_cell);

  // ---- Vertex, side and leg rows.
  int replace_vertex(int cell, int old_node, int new_node);
  int replace_leg(int cell, int old_leg, int new_leg);
  void set_nodix2(int cell, int a, int b);
  void set_nodix3(int cell, int a, int b, int c);
  void set_nodix4(int cell, int a, int b, int c, int d);
  void print_nodix(FILE* file, int cell, const char* title) const;

  // ---- Local index helpers (0 when nothing is found).
  int vertex_index(int cell, int node) const;
  int nabor_index(int cell, int nabor_cell) const;
  int nabor_side(int cell, int nabor_cell) const;
  int side_of_nodes(int cell, int a, int b) const;
  int side_of_pair(int cell, int a, int b) const;
  int side_between(int cell, int a, int b) const;
  int face_of_nodes(int cell, int a, int b, int c) const;
  int face_of_nodes_either(int cell, int a, int b, int c) const;
  int face_between(int cell, int a, int b, int c) const;
  int leg_index(int cell, int leg) const;
  int side_at_points(int cell, const DPoint3& p, const DPoint3& q, double tolerance) const;

  // ---- Nodes, legs and lengths of local entities.
  void side_nodes(LVector& list, int cell, int k) const;
  void side_nodes2(int& a, int& b, int cell, int k) const;
  void face_nodes3(int& a, int& b, int& c, int cell, int k) const;
  void face_legs(LVector& list, int cell, int k) const;
  void face_legs3(int& a, int& b, int& c, int cell, int k) const;
  int side_endpoints(int& a, int& b, int side) const;
  int side_cell_nodes(int side, int& a, int& b) const;
  void leg_nodes(int& a, int& b, int cell, int l) const;
  int leg_endpoints(int& a, int& b, int leg) const;
  double side_length(int cell, int k) const;
  double leg_length(int cell, int l) const;
  double tet_measure(int cell) const;
  // The local number of the cell's shortest leg, its nodes and length.
  int shortest_leg(int cell, int& A, int& B, double& length) const;
  int side_mask(int k) const;
  int leg_mask(int l) const;
  void bounding_box();
  static double signed_volume(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d);

  // ---- Cells shared by nodes.
  int common_cell(int a, int b) const;
  int last_common_cell(int a, int b) const;
  int common_cell3(int a, int b, int c) const;
  int last_common_cell3(int a, int b, int c) const;
  void common_cells(LVector& list, int a, int b) const;
  int common_cells3(LVector& list, int a, int b, int c) const;

  // ---- Neighbourhoods.
  void node_nabors(LVector& list, int node) const;
  void node_sides(LVector& list, int node, const LVector* nabors) const;
  void node_sides2(LVector& list, int node) const;
  int edge_side_at_node(int node, int edge, LVector& list, int excluded_side) const;
  // A side at the node that lies on domain edge `edge` (side kind Edge, that boundary id),
  // other than `excluded_side`; 0 when none. Sides are met through the node's cells in order.
  int next_boundary_side(int node, int edge, int excluded_side) const;
  void node_faces3(LVector& faces, LVector& positions, int node) const;
  int load_node_element(CellElement& e, int node, int cell);

  // ---- Building cells.
  int make_segment(int a, int b, int region);

  // ---- Tables, resolution and merging.
  void build_side_lists(bool keep_references);
  void build_leg_lists(bool keep_references);
  void resolve_nabors1();
  void naborize2(int node);
  int resolve_nabors2();
  void naborize3_cell(int cell, LVector& work);
  void naborize3_node(int node);
  void resolve_nabors3(int region);
  int order_nodecells(int node);
  void collapse_side(int kept, int removed, int a, int b, LVector& cells);
  int merge_nodes(int kept, int removed, LVector& cells, LVector& common);
  void set_image_pair(int a, int b);
  int is_image_pair(int a, int b) const;

  // ---- Report printing (cell measure statistics of the last cell table).
  int printedcells = 0;
  double area_min = 1e300, area_max = -1e300, area_sumsq = 0, area_total = 0;
  int area_mincell = 0, area_maxcell = 0;
  void print_mesh(FILE* file, const char* title, int region);
  void print_nodes(FILE* file, int region);
  void print_cells(FILE* file, int region);
  void print_sides(FILE* file);
  void print_legs(FILE* file);
  int print_node_header(FILE* file);
  int print_cell_header(FILE* file);
  int print_side_header(FILE* file);
  int print_leg_header(FILE* file);
  void print_node(FILE* file, int node);
  // The node lies on a joint, edge or face the domain no longer holds (the report's '?').
  bool retired_feature(int node) const;
  // One cell row (a negative number prints that cell with its sign); returns its measure.
  double print_cell(FILE* file, int cell, int thread = -1);
  void print_side(FILE* file, int side);
  void print_leg(FILE* file, int leg, int reference_cell);
  void print_cell_links(FILE* file, int cell);
  void print_neighbourhood(FILE* file, const LVector& cells);
  void print_cells_of(FILE* file, const LVector& cells);
  void print_nodes_of(FILE* file, const LVector& nodes);
  void print_sides_of(FILE* file, const LVector& sides);
  void print_legs_of(FILE* file, const LVector& legs, int reference_cell);
  void print_cell_list(FILE* file, std::initializer_list<int> cells);
  void print_node_list(FILE* file, std::initializer_list<int> nodes);
  void print_side_list(FILE* file, std::initializer_list<int> sides);
  void print_leg_list(FILE* file, std::initializer_list<int> legs);
  void print_sides_of_row(FILE* file, const LMatrix& table, int row);
  void print_legs_of_row(FILE* file, const LMatrix& table, int row);
  static void print_nodeflags(FILE* file, int flags);
  static void print_cellflags(FILE* file, int flags);
  static void print_sideflags(FILE* file, int flags);
  static void print_legflags(FILE* file, int flags);
  static void print_kind_name(FILE* file, int kind);
  void print_node_bdry(FILE* file, int node) const;
  void print_side_bdry(FILE* file, int side) const;
  void print_leg_bdry(FILE* file, int leg) const;
  // The letter of a node, side or leg kind ('i', 'j', 'e', 'f', 'x', 'p').
  static char kind_letter(int kind);

  // ---- Trap reports of the consistency check. Each writes to the calling thread's log and
  // returns its message; nothing is written or returned while `trapping` is 0 (but for the
  // first line of `traparea`). The single-entity traps end with the tangle report.
  std::string tangled_near(const char* text, const DPoint3& p);
  std::string trapnabor(int cell, int other, const char* extra);
  std::string trapnodix(int cell, int node, bool dead, const char* extra);
  std::string trapnodecell(int node, int cell, const char* extra);
  std::string trapdupnodecell(int node, int cell, const char* extra);
  std::string trapmidnode(int node, int midnode, const char* extra);
  std::string trapskewnode(int cell, int node, int node2, const char* extra);
  std::string trapdupnode(int node, int other);
  std::string trapbdid(const LVector& cells, const char* extra);
  std::string traparea(const LVector& cells, const char* extra);
  std::string trapbadside(const LVector& cells, const char* extra);
  std::string trapbowtie(const LVector& cells, const char* extra);
  // The list holds legs, or cells when `cell_list` is set (their link listings are printed).
  std::string trapbadleg(const LVector& list, const char* description, const char* extra,
                         bool cell_list = false);

  // ---- Boundary identifiers and the save tables of a local 3D rebuild.
  // The domain edge common to two nodes (without a domain: their common `nbdid` when both are
  // Edge nodes with equal identifiers); 0 when none.
  int common_edge(int a, int b) const;
  // The kinds and identifiers of the cell's boundary sides (joints in 1D, domain edges in 2D,
  // the handed-over face tags in 3D), with the BOUNDING and WARPED marks.
  void infer_sbdid(int cell);
  // The domain edge that side k (ends a, b) of a 2D cell runs along, or 0. A side between two
  // cells of one region takes an edge only when its midpoint lies on that edge's curve.
  int side_edge(int cell, int k, int a, int b) const;
  // Whether side k (ends a, b) of a 2D cell runs along domain edge e.
  bool side_on_edge(int cell, int k, int a, int b, int e) const;
  // Every domain edge both nodes lie on (all edges joining two joints), ascending.
  void shared_edges(int a, int b, LVector& edges) const;
  // The domain feature common to two nodes; 0 without a domain.
  int common_face(int a, int b) const;
  // The domain face of three nodes of a cell: 0 none, -1 ambiguous; 0 without a domain.
  int common_face3(int a, int b, int c, int cell);
  // Whether node n lies on domain face f (its own face, or one at its edge or joint).
  bool node_on_face(int n, int f) const;
  // Whether domain face f has one region on both sides (a sheet inside a region).
  bool face_within_region(int f) const;
  // The face that every listed node lies on; 0 without a domain.
  int common_face_of_nodes(const LVector& nodes) const;
  // Empties a save table for a rebuild of `cells` cells (4 face or 6 leg rows per cell).
  void reset_face_saves(int cells);
  void reset_leg_saves(int cells);
  int save_face(int a, int b, int c, int side, int nabor_cell, int mark);
  int save_leg(int a, int b, int leg, int mark);
  int find_saved_face(int a, int b, int c) const;
  int find_saved_leg(int a, int b) const;
  void save_face_bdids(int cell, int face);
  void save_cavity_bdids(const LVector& cells);
  void save_cell_faces(const LVector& cells);
  void restore_cell_tags(const LVector& cells);
  void restore_side_links(const LVector& cells, LVector* marks);

  // ---- Point location and cell geometry. Coordinates are written to lambda[1..d+1] and the
  // smallest is returned.
  // Live and (selector > 0) of that region or (selector < 0) of material -selector.
  bool cell_in_region(int cell, int selector) const;
  // The cell holding p, walking across neighbours from `start` (never across a periodic side);
  // minus the last cell when the point lies more than t outside every cell reached, 0 for a
  // start cell that is not a live cell.
  int search_point_cell(const DPoint3& p, int start, BasisPoint& point, double tolerance);
  // The same by testing up to four rings of neighbours around `start`.
  int walk_to_point(const DPoint3& p, int start, BasisPoint& point, double tolerance);
  // The coordinates of the record's physical point in the cell, by its geometric basis.
  double cell_coords(int cell, BasisPoint& point);
  void straight_cell_coords(int cell, const DPoint3& p);
  double in_line2(int cell, const DPoint3& p, double* lambda) const;
  double triangle_coords(int cell, double* lambda, const DPoint3& p) const;
  double tet_coords(int cell, const DPoint3& p, double* lambda) const;
  double curved_triangle_coords(int cell, BasisPoint& point);
  double curved_tet_coords(int cell, BasisPoint& point);
  double tet_volume(int a, int b, int c, int d) const;
  // Rotates the node's ordered cell list until it starts at a change of value.
  void rotate_node_ring(int node, const LVector& values);
  // 1 when the values around the node do not form contiguous runs.
  int node_ring_split(int node, const LVector& values);
  // Reorders the list into a chain of mesh-adjacent nodes from its first node through b.
  bool chain_nodes(LVector& list, int b);
  static constexpr const char* bad_cell_type = "Bad Cell Type (%s)";
  static constexpr const char* bad_cell_geometry = "Bad Cell Geometry (%s)";

  // ---- Drawing on a canvas.
  // Side k of a 2D cell, straight or through its curved midpoint.
  void draw_side_border(Drawing& d, int cell, int k);
  // The domain outline: region borders (2D; an interface is drawn from both sides), the
  // segments (1D) or the box (3D).
  void draw_outline(Drawing& d, Bounds& bounds, Viewpoint& view, const char* x_name, const char* y_name,
                    const char* z_name);
  // The triangles of a region (0 all), filled or outlined in the colours of their levels.
  void draw_mesh(Drawing& d, const DPoint3Vector& points, const LVector& levels, int region, bool filled, int n);
  void show_region_mesh(Drawing& d, int region, const DRect2& window, const DPoint3Vector& points,
                        const char* x_label, const char* y_label, const LVector& levels, bool filled);
  void show_mesh(Drawing& d, const DRect2& window, const char* x_label, const char* y_label, const LVector& levels,
                 bool filled);
  void show_dbmesh(Drawing& d, const DRect2& window, const char* x_label, const char* y_label, const LVector& levels,
                   bool filled, int frame_colour, bool numbers);
  void draw_node_boxes(Drawing& d, double size);
  // The physical point at t along the side from vertex a to vertex b, through the cell map.
  DPoint3 side_point(int cell, int a_vertex, int b_vertex, double t);
  static constexpr const char* zero_region = "ZERO REGION";

  // ---- Spacing queries.
  // Graded points along a segment of length L: spacing (start, general, end) growing at rate t
  // from both ends, at least `mincount` steps; n + 1 positions and spacings.
  void spreadout(DVector& dist, DVector& scal, const double spacing[3], int mincount, double L, double t);
  // The spacing the mesh controls ask for at a boundary node (at most `default_spacing`).
  double border_feature(int node, Evaluator* evaluator);
  // min(default spacing, GROW2D * distance + spacing over the border entries), lowered by the
  // listed mesh controls; `mean` receives the mean of the two smallest distances. With a
  // tree built over the same border list the answer is the same, found faster.
  double bspace_feature(const DPoint3& p, const LDVector& border, const NVector& controls, Evaluator* evaluator,
                        double* mean = nullptr, const BorderTree* tree = nullptr);
  // The same through the region's border boxes, with GROW3D.
  double boxed_bspace_feature(const DPoint3& p, const LDVector& border, BoxGrid& grid, const NVector& controls,
                              Evaluator* evaluator);
  // The border boxes of region r; the box size used, 0 when none were built.
  double build_border_boxes(int region);
  // Mesh control k's spacing at p; raises unless it is a positive number.
  double control_spacing(int k, const DPoint3& p) const;
  static constexpr const char* interior_border_node = "Interior Node in Border_Feature!";
  static constexpr const char* too_many_border_boxes = "Too Many Border Boxes";
  static constexpr const char* bad_control_spacing = "Mesh spacing %g is not positive at (%g,%g,%g)";
  static constexpr const char* bad_spread_spacing = "Bad Spacing for Graded Points";

  // ---- Smoothing and subdivision passes. The surface lists hold per region its surface
  // function and gradient (empty: the plane); points are pushed onto the region's surface.
  // A skip list names regions whose cells take no part. No pass moves a node so that one of
  // its cells loses its positive measure (a move is halved, then given up).
  // Kind 1 stretch_mesh, 2 relax_mesh, 3 relax2 over all regions; other kinds do nothing.
  void run_relaxation(int kind, const DVector& scales, const treeVECTOR& surfaces, const treeVECTOR& gradients,
                      Evaluator* evaluator, double tolerance, const LVector& skip);
  // Each movable node goes halfway to the weighted mean of its cells' centroids (at most 40
  // passes); scales may be empty.
  void stretch_mesh(const DVector& scales, const treeVECTOR& surfaces, const treeVECTOR& gradients,
                    Evaluator* evaluator, const LVector& skip, double tolerance);
  // Each interior node goes halfway to the mean of the ideal apexes over its cells' opposite
  // sides (at most 40 passes); scales and surface lists are required.
  void relax_mesh(const DVector& scales, const treeVECTOR& surfaces, const treeVECTOR& gradients,
                  Evaluator* evaluator, double tolerance);
  // Adds weight times the ideal apex over A-B (height about the wanted spacing v) to the
  // accumulator; the weight, 0 when A = B. The damping shares are drawn from `shares`
  // (none: the mean share).
  double ortho2(DPoint3& accumulator, const DPoint3& A, const DPoint3& B, const Tree* surface,
                const Tree* gradient, double v, Evaluator* evaluator, RANTABLE* shares = nullptr);
  // Barrier-energy relaxation of the interior nodes of one region (0 all), at most 20 passes.
  void relax2(int region, const DVector& scales, double tolerance);
  // Splits triangles too large for their node scales and swaps diagonals of unbalanced
  // pairs; the number of cells changed.
  int scan_legs2(const LVector& skip);
  // A node made by a split of a boundary or interface side before the side tables exist:
  // kind Edge on the domain edge of the halved side, moved onto the edge's curve.
  void mark_split_boundary(int node);
  // Swaps the diagonal shared by cell a (opposite its place i) and cell b (opposite place k).
  void swap_diagonal2(int a, int i, int b, int k);
  // Centroid stretching of the interior nodes of a tetrahedron mesh (region below 1: all),
  // at most 101 passes; every cell keeps a positive volume.
  void stretch_mesh3(int region, const DVector& scales, double tolerance);
  // Whether every live cell around the node has a positive measure (2D: area in x-y).
  bool ring_positive(int node) const;
  // Moves the node by the displacement, halved after each try that leaves a cell of its ring
  // non-positive; false, node unmoved, when no try of `tries` does. A ring that is not
  // positive before the move takes the whole displacement.
  bool move_positive(int node, const DPoint3& displacement, int tries);
  uint8_t hookrelax = 0;  // set while the front mesher's hook relaxation runs

  // ---- Small readers.
  bool cell_live(int c) const { return c >= 1 && c <= ncells && (cellflags[c] & CellFlag::LIVE); }
  bool node_live(int n) const { return n >= 1 && n <= nnodes && (nodeflags[n] & NodeFlag::LIVE); }
  bool side_live(int s) const { return s >= 1 && s <= nsides && (sideflags[s] & SideFlag::LIVE); }
  bool leg_live(int l) const { return l >= 1 && l <= nlegs && (legflags[l] & LegFlag::LIVE); }

protected:
  // A line on the calling thread's log file (nothing when it has none).
  static void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // A work list from the problem record's pool, or the mesh's own when there is no problem.
  LVector& take_work();
  void give_work(LVector& list);
  // The cell renumbering of the links through cellremap: one cell's neighbours, and one
  // live side's two cells (true when neither is left, for the caller to delete the side).
  void renumber_cell_links(int c);
  bool renumber_side_cells(int s);

private:
  double lower_by_controls(double h, const DPoint3& p, const NVector& controls) const;
  double scan_border(const DPoint3& p, const LDVector& border, double grow, double h, double* mean) const;
  // A new cell of the region with these vertices, listed in their node cell lists.
  int make_cell(std::initializer_list<int> vertices, int region);
  int make_kind_node(const DPoint3& p, int kind, int bdid, const DPoint3& box, int count);
  void size_cell_arrays();
  void size_node_arrays();
  void size_side_arrays();
  void size_leg_arrays();
  void renumber_cells_in_links();
};
