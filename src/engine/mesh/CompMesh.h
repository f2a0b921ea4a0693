// The computational mesh: the core mesh with the numbering of the solution coefficients on
// its entities, the bookkeeping that keeps those numbers in step with every creation, copy,
// deletion and compaction of an entity, the conversion of solutions between bases, and the
// lists that tie mesh nodes, sides and legs to the domain's joints, edges and faces.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/TetraMeasure.h"
#include "geometry/TriangleMeasure.h"
#include "mesh/BorderTree.h"
#include "mesh/CellShape.h"
#include "mesh/CoreMesh.h"
#include "text/BStringVector.h"
#include "vector/DVector2.h"
#include "vector/LVector2.h"
#include "vector/PVector.h"

class Evaluator;
class Periodic;
class ServiceThreadVector;
class SplitTransfers;

class CompMesh : public CoreMesh {
public:
  // The record's mesh: node scales kept and periodic images carried (both 1 for the problem
  // record's own mesh).
  explicit CompMesh(PDEData* problem, int keep_scales = 1, int imaging = 1);
  ~CompMesh() override;
  void pause_quit(const char* message, int code) override;
  void test_interrupt() override;

  // ---- Basis and whole-mesh operations.
  // Order 0 takes the preferences' default order; a geometric order of 0 or less takes the
  // order below 3, else 2. Every element workspace of the mesh is bound again.
  void set_basis(int dim, int order, int geometric_order);
  // The structure, geometry and per-entity arrays of another mesh (not its coefficients);
  // a nonzero flag word runs check_mesh "MESH COPY" afterwards.
  std::string copy_mesh(const CompMesh& source, int check_flags);
  void clear_edge_lists();
  void print_sizes(const char* label);

  // ---- Coefficient numbering. Kinds: 1 node, 2 side, 3 leg, 4 cell.
  int new_coeff(int kind, int slot, int entity);
  // From here on new coefficients take their numbers at once and the rest of their state
  // (solution entries, flag word, carrier) waits for write_pending_coefficients, which makes
  // the state that new_coeff one by one would have made. Meanwhile nothing may read that
  // state of a new coefficient (killing one writes the held ones first).
  void hold_coefficients();
  // Writes the state of every coefficient numbered since hold_coefficients and ends the hold.
  void write_pending_coefficients();
  void kill_coeff(int coefficient);
  // Numbers every coefficient once: nodes, cells, sides, legs; nothing when already built.
  void build_coefficients();
  // Local coefficients whose entity is in the entity mask and whose level is at most `level`.
  int select_coefficients(LVector& list, int mask, int level) const;
  // The node record (five reals, coordinate k at [k]) of local coefficient a in the cell: the
  // alternate record when the cell sees the coefficient's side or leg reversed.
  const double* coefficient_descriptor(int a, int cell, const BasisDescriptor* of_basis,
                                       int* alternate = nullptr) const;
  void side_coefficients(LVector& list, int cell, int side);
  int leg_coefficients(LVector& list, int cell, int leg) const;
  // Entry `coefficient` of solution vector i becomes values[i] (1-based).
  void set_coefficient_values(int coefficient, const DVector& values);
  void add_elements(const LVector& cells, CellElementArray& array);
  void print_coefficients(FILE* file) const;
  void print_selection(FILE* file, int mask, int level) const;
  void print_cell_selections(FILE* file, const LVector& cells, const LVector& masks, int level) const;
  void selection_names(BStringVector& names, int mask, int level) const;
  // The kind word of a coefficient kind ("NULL", "Node", "Side", "Leg ", "Cell").
  static const char* kind_word(int kind);

  // The local number (1..dim+1) of a side within a cell, 0 when the cell does not hold it.
  int local_side(int cell, int side) const;
  // The coefficient pairs (from[i] on the side, to[i] on its mate) of every node, side and, in
  // 3D, leg layer. Nodes pair by position: through the map in either direction when one is
  // given, else coincident (a contact boundary). Raises image_mismatch when one finds none.
  void find_images(LVector& from, LVector& to, int side, int mate, const Periodic* map);
  static constexpr const char* image_mismatch = "Failed Periodic/Jump Image Match";
  // Whether the face of 3D side s maps under map (1-based) onto that of image side i within the
  // map's fuzz, the image face turned as needed. With link set the two become image neighbours
  // and side images, and the face legs not yet in `visited` (may be null) take paired reference
  // nodes; without, whether those links are already in place.
  bool match_3d_images(int s, int i, int map, bool link, BitVector* visited);
  // Whether a 3D side and its image side are linked through their faces' map.
  bool match_3d_side(int s, int i);
  // The diagnostic of a failed 3D match (direction 0: a to b) in the thread log.
  void bad_match3(int a, int b, int map, int direction);

  // ---- Basis conversion and split interpolation.
  // Renumbers every coefficient for the mesh's new basis, carrying the values of the slots
  // both bases share.
  void convert_coefficients(const BasisDescriptor* old_basis, const BasisDescriptor* new_basis);
  // Values of the new coefficients of the listed cells from the old elements; 1 when every
  // point lay inside an old element (within tolerance).
  int interpolate_split(const LVector& cells, const LVector& masks, DVector& areas, CellElementArray& old,
                        int choice);
  // The per-cell step of interpolate_split: the listed coefficients of the loaded element e
  // from the old elements first..last (each point from the first holding it, else the one it
  // lies least outside), fitted, then written to the solution vectors: every coefficient of
  // the cell (`Write::all`), the fitted ones only, or none. 0 when a point lay too far outside.
  enum class Write : int { all = 0, fitted = 1, none = 2 };
  int transfer_cell(CellElement& e, CellElementArray& old, int first, int last, const LVector& selection,
                    DVector2& values, Write write);
  // ---- Cells as they were. A 2D cell's links as load_element reads them now; a warped
  // cell's side bulges go to the end of `bulges`.
  void take_shape(CellShape& shape, int cell, std::vector<DPoint3>& bulges) const;
  // load_element of the cell as the shape holds it (keep the two in step).
  void load_shape(CellElement& e, const CellShape& shape, const std::vector<DPoint3>& bulges);
  // add_element of the shape: appended to the array, loaded, its solution slices gathered.
  void add_shape(const CellShape& shape, const std::vector<DPoint3>& bulges, CellElementArray& array);
  // Element coefficients from per-coefficient point values, every shared entity taken from
  // the first cell that holds it; cells of one material when material >= 1.
  // Input and output hold one vector per field, indexed by coefficient; the output is sized
  // like the input and its entries not determined stay 0.
  // With a team of two or more workers a 2D mesh is fitted level by level on it (the same
  // values, CompMeshConvertTeam.cpp) when its levels hold enough cells.
  int convert_to_power_basis(CellElement& e, DVector2& output, const DVector2& input, int material,
                             ServiceThreadVector* team = nullptr);
  // The same cell by cell without sharing: local coefficient j of a cell takes its input from
  // coefficient tables[j][cell]; each field keeps its first counts[k] element coefficients.
  int element_to_power_basis(CellElement& e, DVector2& output, const DVector2& input, const LVector2& tables,
                             const LVector& counts);

  // ---- Modification list of contact splitting.
  void push_modlist(int cell, int side, int node1, int node2);
  void pop_modlist(int& cell, int& side, int& node1, int& node2);
  int next_modlist(int& cell, int& side, int& node1, int& node2);
  void clear_modlist();
  void print_modlist();

  // ---- Contact boundaries (bodies in CompMeshContact.cpp). A contact boundary gives each
  // side its own nodes, sides and legs; the cells facing each other across it become image
  // neighbours (negated numbers) and their sides each other's `sideimage`.
  // Clones every boundary node whose cells fall into two region groups, moves the second
  // group to the clone, turns the links between the groups into image links, then splits
  // the recorded sides (fix_jumps).
  void split_jumps();
  // The number of region groups around a node (0 or 1: nothing to split); fills the cells of
  // each region, the sorted regions and the group of each region.
  int group_cells(int node, LVector2& cells, LVector& regions, LVector& groupix);
  int group_cells1d(int node, LVector2& cells, LVector& regions, LVector& groupix);
  int group_cells2d(int node, LVector2& cells, LVector& regions, LVector& groupix);
  int group_cells3d(int node, LVector2& cells, LVector& regions, LVector& groupix);
  // The node's cells by the position of their region in `regions` (other regions dropped).
  void group(int node, LVector2& cells, const LVector& regions);
  // Regions joined by one of the pairs (first[k], second[k]) share a group; the group count.
  int assign_groups(const LVector& regions, LVector& groupix, const LVector& first, const LVector& second,
                    int pairs);
  // Splits every side recorded by split_jumps into two image sides.
  void fix_jumps();
  void fix_jumps1d();
  void fix_jumps2d();
  void fix_jumps3d();
  // A copy of `leg` between p and q for the cells sharing p and q (their list in `cells`); the
  // old leg ran from p0 to q0.
  int clone_leg(int p, int q, int p0, int q0, int leg, LVector& cells);
  LVector jumpsource, jumpclone;  // entry k: a split node and its clone
  static constexpr const char* intersecting_contacts = "Intersecting Contact boundaries are not supported.";

  // ---- Node merging that keeps a boundary node.
  int merge_side_nodes(int keep, int drop, int cell1, int cell2, LVector& list);
  int merge_leg_nodes(int keep, int drop, LVector& list, LVector& list2);

  // ---- Trap reports: log lines always; messages (shown and returned) while `trapping`.
  std::string trapnodeimage(int node, int image);
  std::string trapcellimage(int cell, int image);
  std::string trapsideimage(int side, int image);
  std::string trapulist(int vector);
  std::string trapcoefref(int kind, int slot, int entity, int coefficient);
  std::string trapmeshdof(int live, int dead);
  // Always raises.
  [[noreturn]] void trapdeadcell(const char* label, int entity, int cell);
  // Consistency of the periodic image links (no text when they agree).
  std::string check_periodics();
  // The numbering invariants: vector lengths, references in range, one reference per live
  // coefficient, live references plus dead words equal to meshdof.
  std::string check_coefficients();

  // ---- Adaptive refinement (bodies in refine/). Merges cells whose error lies below the
  // merge limit and splits those above the split limit, largest first, in cycles; returns the
  // number of merges plus splits. The cell limit caps the live cells the split pass works on.
  int refine(int cell_limit, bool merge, double split_limit, double merge_limit);
  // The merge entries of the refine driver: 0 nothing merged, 1 a pair, 2 four cells or a
  // pair with its image pair.
  int merge_cell1(int cell, double merge_limit);
  int merge_cell2(int cell, double merge_limit);
  // Whether the cells at the node can be merged back along their split history (the 2D form
  // also puts the node's cell list in merge order).
  bool merge1_ready(int node, double merge_limit);
  bool merge2_ready(int node, double merge_limit);
  // Moves boundary triangles with an obtuse angle facing a periodic side across it; the
  // number moved.
  int reconnect_2d_periodics();
  // Cell a (side k on the master edge) moves across to image cell b (side m facing a)
  // through the map: its apex becomes a node of the master edge and the new node its image.
  // The new node and sides take the values of the apex and of the sides they image. False
  // (nothing changed) for a cell with a second boundary side.
  bool relink_2d_periodic(int a, int k, int b, int m, const Periodic& map);
  // ---- Mesh reconnection between time steps (bodies in refine/CompReconnect*.cpp).
  // Passes of swaps, side splits, node inserts, purges and recentrings in the script's order,
  // each applied to its candidates from the highest priority down; the number carried out.
  int do_reconnections(Evaluator* evaluator);
  // The evaluation loop of an operation code (1 swap .. 5 recenter): the candidate list
  // rebuilt from the changed entities; its length.
  int evaluate_reconnects(int code);
  int evaluate_swaps() { return evaluate_reconnects(1); }
  int evaluate_splits() { return evaluate_reconnects(2); }
  int evaluate_inserts() { return evaluate_reconnects(3); }
  int evaluate_purges() { return evaluate_reconnects(4); }
  int evaluate_recenters() { return evaluate_reconnects(5); }
  void add_candidate(int code, int entity, double priority);
  void add_candidate_if(int tag, int code, int entity, double priority);
  // The operation of a code on an entity; its rejection tag.
  int apply_reconnect(int code, int entity, Evaluator* evaluator);
  // Marks a rebuilt cell, its nodes and sides as changed in this pass and refreshes its data.
  void relink_cell(int cell, Evaluator* evaluator);
  void print_priorities(bool sorted, const char* title);
  static void print_rejects(FILE* file, int tag, int code, int count);
  void push_split_code(int cell, int a, int b);
  // Preparation: the per-region boundary spacing lists, every cell's reconnection data, one
  // cell's, and one node's target spacing.
  void border_spacing2(Evaluator* evaluator);
  void get_reconnect_data_2d(Evaluator* evaluator);
  void get_cell_reconnect_data_2d(int cell, Evaluator* evaluator);
  void update_nodescale(int node, Evaluator* evaluator);
  // The periodic relink that precedes a reconnection call (2D meshes only); the number of
  // cells moved across.
  int relink_periodics2();
  // The 2D evaluators: a rejection tag, the priority written only on acceptance.
  int evaluate_swapside(double& priority, int side);
  int evaluate_splitside(double& priority, int side);
  int evaluate_insert_2dnode(double& priority, int cell);
  int evaluate_purge_2dnode(double& priority, int node);
  int evaluate_recenter_2dnode(double& priority, int node);
  // The 2D operations: a rejection tag, the mesh unchanged on refusal.
  int swap_side(int side, Evaluator* evaluator);
  int split_edge_side(int side, Evaluator* evaluator);
  int purge_2dnode(int node, Evaluator* evaluator);
  int insert_2dnode(int cell, Evaluator* evaluator);
  int recenter_2dnode(int node, Evaluator* evaluator);
  // ---- 3D reconnection. Preparation: the per-region lists of the domain-face nodes with
  // their spacing limits (bulging face legs lower them) and their border boxes; every live
  // cell's measures and node spacings; one cell's.
  void border_spacing3(Evaluator* evaluator);
  void get_reconnect_data_3d(Evaluator* evaluator);
  void get_cell_reconnect_data_3d(int cell, Evaluator* evaluator);
  // The largest radius ratio of the listed cells; their longest leg into `longest`.
  double get_max_ratio(const LVector& cells, double& longest) const;
  // Whether a boundary node lies on a curved domain face or edge (a joint: any at it).
  bool on_curved_boundary(int node) const;
  // The smallest dihedral angle (radians) of the live tetrahedra; pi/2 for an empty mesh.
  double smallest_dihedral_angle() const;
  // The smallest of the six dihedral angles (radians) of tetrahedron a b c d; 0 when flat.
  static double least_dihedral(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d);
  // The 3D evaluators: a rejection tag, the priority written only on acceptance.
  int evaluate_splitleg(double& priority, int leg);
  int evaluate_swapleg(double& priority, int leg);
  int evaluate_insert_3dnode(double& priority, int cell);
  int evaluate_purge_3dnode(double& priority, int node);
  int evaluate_recenter_3dnode(double& priority, int node);
  // The 3D operations: a rejection tag, the mesh as it was on every refusal and exception.
  int swap_leg(int leg, Evaluator* evaluator);
  int purge_3dnode(int node, Evaluator* evaluator);
  int insert_3dnode(int cell, Evaluator* evaluator);
  int split_leg(int leg, Evaluator* evaluator);
  int recenter_3dnode(int node, Evaluator* evaluator);
  // A cavity of old cells re-meshed: the tetrahedra (node numbers, the new node of an
  // insertion as 0) a fresh front fills the cavity's boundary triangles with, checked against
  // the cavity (same boundary, same volume, positive, radius ratio at most 10, no dihedral
  // below the call's starting one); BADRECONNECT, nothing changed, when it fails. With
  // `advance` the front first places one node, returned in `placed`.
  int fill_cavity(const LVector& old, const std::vector<std::array<int, 3>>& faces, double size_factor,
                  int keep1, int keep2, bool advance, std::vector<std::array<int, 4>>& tets, DPoint3& placed);
  // Replaces the old cells by the tetrahedra: outer faces keep their sides, tags and
  // neighbours, shared legs are kept, the rest is made new; old inner faces and legs go, and
  // node `dropped` (0 none) with them. The solution is carried into the new cells; each is
  // handed to relink_cell. A node 0 in a tetrahedron stands for a new node at `placed`.
  void commit_cavity(const LVector& old, const std::vector<std::array<int, 4>>& tets, int dropped,
                     const DPoint3& placed, Evaluator* evaluator);
  static constexpr const char* dead_cell_reference = "%s %d References DEAD Cell %d";
  // The smallest angle of the live cells (radians; pi/3 for an empty mesh).
  double smallest_cell_angle() const;
  static constexpr const char* illegal_reconnect_tag = "ILLEGAL RECONNECT TAG";
  void before_split1(int cell) override;
  void after_split1(int cell, int newcell, int node) override;
  void before_merge1(int a, int b) override;
  void after_merge1(int kept, int removed) override;
  void fix_split2(int a, int ra, int b, int rb, int db, int d) override;
  void fix_split_images2() override;
  void before_split2(int a, int b) override;
  void fix_split3(int u, const int* rotation, const int* legrot, int umask, int L, int lmask, int j) override;
  void subdivide_image3(CellEnvironment& e) override;
  void before_merge2(int c1, int c2, int c3, int c4) override;
  void after_merge2(int P, int k1, int row1, int k2, int row2, int r2, int r1) override;
  void before_merge_pairs(const LVector& keep, const LVector& partners) override;
  void after_merge_pairs(int merged, int mask, int removed, int pair) override;
  // The 3D merge entry of the refine driver: the number of cell pairs merged back.
  int merge_cell3(int cell, double merge_limit);
  // Whether the ring around leg A-N (N made by an earlier split) can be merged back: its
  // cells into the record's kcells, their partners into lcells, the ring result to `ring`.
  bool merge3_ready(int A, int N, CellEnvironment& e, int& ring, double merge_limit);
  // On the periodic or jump image of the cell's face, the nodes matching nodes 1 and 2; 1 when
  // both are found.
  int match_image_nodes3(int n1, int n2, int& p, int& q, int cell, int face, int& map, int& direction);
  // Links the new halves recorded in the split-image list's records 1 and 2 across map m.
  void match_split_images(int map);
  // While a split pass of refine runs on a team: the transfers it defers (refine/).
  SplitTransfers* deferred = nullptr;
  // The record behind `deferred`, made by the first refine that defers and kept with the mesh,
  // so that later refines write into storage already in place. Made and deleted in refine/,
  // which gives the deleter.
  std::unique_ptr<SplitTransfers, void (*)(SplitTransfers*)> transfer_record{nullptr, nullptr};
  uint8_t splithistory = 0;  // split codes are kept (time-dependent runs), so cells can merge back
  static constexpr const char* garbled_images = "Garbled Periodic Images";
  static constexpr const char* unmatchable_image = "Unmatchable Split Image";
  static constexpr const char* axis_nodes_disagree = "Btrace axis nodes disagree!";
  static constexpr const char* interior_boundary_split = "Interior boundary split";
  static constexpr const char* periodic_mismatch = "PERIODIC MISMATCH(%d,%d)(%d,%d) IN RECONNECT_2D_PERIODICS";

  // ---- Overridden slots.
  void print_extra(FILE* file, const char* title) override;
  void print_cell_extra(FILE* file, int cell, int* width) override;
  int print_node_extra(FILE* file, int node, int* width) override;
  void print_side_extra(FILE* file, int side, int* width) override;
  void print_leg_extra(FILE* file, int leg, int* width) override;
  void more_cells(int n, int capacity) override;
  int new_cell(int region) override;
  void delete_cell(int cell) override;
  void copy_cell(int to, int from) override;
  void more_nodes(int n, int capacity) override;
  int new_node(const DPoint3& p, int bdid) override;
  void delete_node(int node) override;
  void copy_node(int to, int from) override;
  void more_sides(int n, int capacity) override;
  int new_side(int c1, int c2) override;
  void delete_side(int side) override;
  void copy_side(int to, int from) override;
  void more_legs(int n, int capacity) override;
  int new_leg(int c1, int c2) override;
  void delete_leg(int leg) override;
  void copy_leg(int to, int from) override;
  void add_element(int cell, CellElementArray& array) override;
  void load_elements(const LVector& cells, CellElementArray& array) override;
  void load_element1(int cell, CellElementArray& array) override;
  void load_element_pair(int a, int b, CellElementArray& array) override;
  int side_walk_stop(int side) override;
  // The verbose switch is the flag.
  int mesh_compress(int mask, int flag) override;
  int cell_compress(int mask, int flag) override;
  int node_compress(int mask, int flag) override;
  int side_compress(int mask, int flag) override;
  int leg_compress(int mask, int flag) override;
  void load_element(CellElement& e, int cell) override;
  // Flag words add 0x100 (coefficients) and 0x200 (periodic maps) to the core checks; the
  // report level is the largest of the argument and the PERIODICS and COMPMESH levels.
  std::string check_mesh(const char* label, int flags, int level) override;

  // ---- Coefficient bookkeeping: entry [slot][entity] of a kind's list is a coefficient.
  LVector2 nodecoflist, cellcoflist, sidecoflist, legcoflist;
  int meshdof = 0;
  int cofcapacity = 0;
  int cofstep = 16384;
  // The solution vectors ("ucof", entries DVector*, owned by the problem record), their names,
  // the coefficients of an element each takes, the first vector of each variable, the
  // variable of each vector and one real per variable.
  PVector ucoflist;
  BStringVector ucofid;
  LVector ucofnum, firstu, varno;
  DVector uav;
  NVector ucofflags;  // kind bits 0-2, slot 6-7, level 8-9, 0x1000 duplicated data; 0 dead
  LVector ucofindex;  // the entity that carries the coefficient, 0 once killed
  uint8_t built = 0;
  // While held: the coefficients numbered after `held_from`, each its kind, slot and carrier.
  struct HeldCoefficient {
    uint8_t kind, slot;
    int entity;
  };
  bool holding = false;
  int held_from = 0;
  std::vector<HeldCoefficient> held;

  // ---- Per-entity arrays.
  DVector measure;  // per cell: its error from the last error measure (read by refinement)
  double rms_measure = 0;  // the RMS cell size that error measure found
  DPoint3Vector nodevel;  // while `moving`
  LVector sideimage;      // while `imaging`: the image side, 0 none
  // Relinking data of refinement and mesh motion (only while `relinking`).
  uint8_t relinking = 0;
  DVector refarea;
  TriangleMeasureVector circles, xcircles;
  TetraMeasureVector spheres;
  // The work lists of a reconnection call: the entities changed by the previous pass (to be
  // evaluated in this one) and those changed so far in this pass. The link lists hold sides
  // in 2D and legs in 3D.
  BitVector revalcells, revalnodes, revallinks, relinkedcells, relinkednodes, relinkedlegs;
  // The candidate list of one operation: priority, operation code and entity per candidate,
  // and the candidate indices by ascending priority.
  DVector cand_priority;
  LVector cand_code, cand_entity, cand_order;
  // The smallest cell angle (radians) when the current reconnection call began: no operation
  // makes a cell with a smaller one.
  double reconnect_angle = 0;
  // Per region, the search tree over its boundary spacing list, built with the list at the
  // start of every reconnection call (the node spacings of the call read it).
  std::vector<BorderTree> border_trees;

  // ---- Work lists.
  LVector snodes, slegs;
  DVector2 vslices;
  LVector selection;
  LVector klist, flist;
  DVector Alist;
  LVector modcells, modsides, modnode1, modnode2;
  std::unique_ptr<CellElementArray> elements;  // the mesh's element array
  uint8_t solving = 0;  // set by the run stage when the solution starts
  // Set by the stages: the script asked for reconnection (RECONNECT), the problem is
  // time-dependent.
  uint8_t reconnect = 0, time_dependent = 0;
  int import_count = 0, import_reported = 0, import_step = 0, import_total = 0;
  uint8_t debug_compmesh = 0, debug_refine = 0, debug_coefficients = 0;

  static constexpr const char* coefficient_mismatch = "Coefficient list mismatch";
  static constexpr const char* bad_alternate = "Bad alternate coefficient type";
  static constexpr const char* corrupt_image_map = "Corrupt Periodic Image  Map";

  // ---- Boundary node layout of one live edge.
  // Ordinary placement from the domain's sampling of the edge: every interval holds the same
  // share of the edge length divided by the local spacing (stretched by the surface slope).
  // Expects the joint nodes in `jnodelist` and an empty `enodelist` entry; fills the entry
  // from the start joint's node to the end joint's node.
  void edge_layout(int edge, Evaluator* evaluator);
  // Placement on a data-table surface: nodes where the edge crosses the table's grid lines,
  // one node where it passes through a grid vertex.
  void edge_table(int edge);

  // ---- The domain lists.
  // One node per live joint, in `jnodelist` and the domain's free joint-node list.
  void assign_joint_nodes();
  void build_jnodelist();
  void build_enodelist();
  // The chain of nodes along edge e from a node of its start joint to one of its end joint.
  void one_enodelist(int edge);
  // Entry `edge` only, or every entry when it is 0.
  void build_esidelist(int edge);
  void build_fnodelist();
  void build_fsidelist();
  void build_fleglist();
  // Lays out every live edge (surface: the 1-based surface of a layered domain, 0 otherwise).
  void grid_edges(int surface, Evaluator* evaluator);
  // Takes the nodes of `edge` from edge `source_edge` of another surface's mesh.
  void copy_enodelist(int edge, const CompMesh& source, int source_edge, Evaluator* evaluator);
  // Sorts one edge's node list from its start joint; the second form does every edge.
  void order_bnodes(int edge, LVector& nodes);
  void order_bnodes(LVector2& lists);
  // A 1D mesh of segments along the edge node lists.
  void oned_cells();
  // Projects the Edge nodes numbered above `first` onto their edge and surface.
  void fix_boundaries(int first, Evaluator* evaluator);
  void print_edgenodes(FILE* file, int edge, const char* title);
  // The image edges of periodic maps take their nodes from their source edges: mapped copies,
  // node for node, in the image's own direction, each copy the source node's image pair.
  void copy_periodics();

  LVector2 jnodelist;  // per joint: its mesh nodes, the first the joint's own
  LVector2 enodelist;  // per edge: its nodes in order from start joint to end joint
  LVector2 esidelist;  // per edge: the sides between consecutive nodes of `enodelist`
  LVector2 fnodelist;  // per face: the nodes of its bounding edges, then its face nodes
  LVector2 fsidelist;  // per face: its sides of kind Face
  LVector2 fleglist;   // per face: its legs, those of its bounding edges included
  LVector2 borderedges;  // per region: the domain edges of its border, as the 2D mesher found them
  int lastpercent = 0;  // the meshing progress last reported, in whole percent of `meshtarget`
  // The mesh of a surface of a layered domain by number (null when there is none).
  std::function<const CompMesh*(int surface)> surface_mesh;
  // The sheet function S of a region at a point with its z-derivative; null gives the flat
  // plane S = z.
  std::function<void(int region, const DPoint3& p, double& S, double& Sz)> sheet_root;
  // Moves a point onto an edge's curve; null leaves lines and circle arcs to the edge's own
  // geometry and other points unmoved.
  std::function<void(int edge, DPoint3& p)> project_to_curve;

  // ---- Clean-up of a tetrahedral mesh and the Jacobians of curved cells.
  // Removes, around every live interior node (of the region, 0 all), the leg to its farthest
  // linked node in units of their scales when that exceeds `ratio` and the two share no
  // domain face; the number of legs removed.
  int scan_legs_3d(int region, double ratio);
  // Removes a leg of every inverted or flat cell (0.4 times its shortest leg above the least
  // distance between opposite legs), longest first, never one on a domain face; the number
  // of repairs.
  int scan_flat_cells(int region);
  // Barrier-energy relaxation of the interior nodes (at most 20 passes); no move leaves a
  // cell of the node's ring without positive volume.
  void relax3(int region, double tolerance, double factor);
  // relax3 when the relaxation mode is 6.
  void do_relax3(int mode, int region, double tolerance, double factor);
  // The bulge of every live warped leg: its midpoint moved onto its domain edge or face.
  void midsides3(Evaluator* evaluator);
  // Splits every cell that is its own periodic image across two faces at the leg joining
  // the vertices opposite them; raises when the splits stop making progress.
  void split_self_images3();
  // The Jacobian determinant of the straight tetrahedron (place 0, six times its signed
  // volume) or of the curved one at vertex `place`, from the cell's leg bulges.
  double nodal_jacobian(int cell, int place) const;
  // J0 over the least vertex Jacobian of a warped cell (100 when one is not positive), 1 for
  // a cell that is not warped.
  double jacobian_ratio(int cell) override;
  // The worst ratio over the warped cells around leg `leg` from node a to node b.
  double leg_jacobian_ratio(int a, int b, int leg);
  // The largest ratio over the warped cells of the list (1 without any); true when the
  // list held a warped cell.
  bool max_jacobian_ratio(const LVector& cells, double& ratio);
  // Collapses the shortest leg of every tetrahedron without positive measure whose shortest
  // leg is below a tenth of its longest (a boundary node is kept; two boundary ends stay),
  // checks the mesh after each and compacts it when any was found; the number found.
  int merge_check();
  // The smallest barycentric coordinate of p in straight tetrahedron `cell` (1e-6 below 0
  // still counts as inside); -1e30 for a flat cell.
  double tet_coordinate(int cell, const DPoint3& p) const;
  // Splits tetrahedron `cell` at `node` into four: node takes the place of vertex k in the
  // k-th part (the cell itself for k = 1, three new cells of its region for k = 2..4), so
  // that part k holds face k of the cell and keeps its side tag; the faces through node are
  // untagged. Neighbour links are left to the next resolution. The first new cell.
  int insert_node_in_cell(int node, int cell);
  static constexpr const char* relax3_needs_scales = "RELAX3 needs a scale for every node";
  static constexpr const char* self_images_stuck = "Self-image cells remain after %d splits";

  // ---- The 2D mesh driver.
  // Meshes the domain (front mesher or surface table), smooths with the relaxation kind,
  // sets the basis, builds sides, bulges, images and the joint and edge node lists; false
  // when the mesher failed or the mesh it left does not pass its check (the log holds why).
  // Surface 0 is a plane domain, else the surface of a layered domain.
  bool newmesh2(const char* title, int kind, int flag, int surface, Evaluator* evaluator);
  // newmesh2 of one surface with kind 1; the domain's bounds take in every node.
  bool grid_surface(int surface, Evaluator* evaluator);
  // The cells of a data-table surface: two triangles per grid cell inside the domain.
  void tablemesh();
  // Bulges of the boundary sides on curved edges: the side midpoint's offset to the curve.
  void midsides2();
  // Eight points from node a to node b along edge e and their cumulative distances.
  void trace_path(int a, int b, int e, DVector& dist, DPoint3Vector& px, Evaluator* evaluator);
  // The point half way along trace_path's polyline (3D meshes only).
  DPoint3 push_to_edge_3d(int a, int b, int e, DVector& dist, DPoint3Vector& px, Evaluator* evaluator);
  // Diagnostics: the mesh in a square window about nodes a and b and the cells linked to
  // either (2.5 times the box's larger size from its centre), then the whole domain.
  void show_near_nodes(Drawing& d, int a, int b, const char* x_label, const char* y_label);
  // The problem's boundary-condition sets, as the grid reports end.
  void print_bc_sets(FILE* file) const;
  // Every cell's material from its region through the domain's region-to-material table.
  void set_materials();
  // Links the boundary sides along every pair of periodic edges (image neighbours as negated
  // cells, mutual side images); raises when an image edge's nodes are not its source's mapped.
  void map_2d_periodics();
  // Rebuilds the edge and face lists and links the sides of every pair of periodic faces.
  void map_3d_periodics();
  static constexpr const char* meshgen_failed = "\n\nMESHGEN FAILED!!\n";
  static constexpr const char* after_relax_hooks = "AFTER RELAX_HOOKS";
  static constexpr const char* push_not_3d = "call to push_to_edge_3d is not 3D!";
  static constexpr const char* no_mesh_domain = "The mesh has no domain to mesh";
  static constexpr const char* image_list_mismatch = "IMAGE LIST MISMATCH";
  static constexpr const char* dead_image_source = "Edge %d Images Dead Edge %d";
  static constexpr const char* face_mesh_mismatch = "Periodic Face meshes don't match. Try a larger NGRID.";

  static constexpr const char* no_region = "No Region Attached to Edge";
  static constexpr const char* bad_spacing = "Bad Mesh Spacing on Edge %d";
  static constexpr const char* too_many_edge_nodes = "Too Many Nodes on Edge %d";
  static constexpr const char* no_joint_node = "Joint Without Mesh Node on Edge %d";
  static constexpr const char* no_domain_edges = "Mesh Has No Domain Edges";
  static constexpr const char* illegal_unification = "Illegal Sheet Unification";
  static constexpr const char* no_surface_table = "Surface Table Missing on Edge %d";
  static constexpr const char* no_surface_table_grid = "Surface Table Is Not Two-Dimensional";

private:
  // The common end of the traps: the trace chain to the log, then (while `trapping`) the
  // message shown and returned.
  std::string shown_trap(const std::string& text);
  // The computational mesh's per-entity arrays brought to the core counts and capacities.
  void fit_cell_arrays();
  void fit_node_arrays();
  void fit_side_arrays();
  void fit_leg_arrays();
  // The node of a joint taken out of the free joint-node list for an edge's end.
  int take_joint_node(int edge, int joint);
  // Edge e's region check with its log line; the region the edge is laid out on.
  int layout_region(int edge);
  // convert_to_power_basis on the team, its output sized and zeroed; false when the mesh is
  // left to the serial loop (too few cells per level, shared coefficient numbers, 3D) or a
  // cell failed (the output then partly written).
  bool team_power_basis(DVector2& output, const DVector2& input, int material, ServiceThreadVector* team);
};
