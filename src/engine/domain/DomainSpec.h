// The problem domain of a 3D script as the script states it: the base domain in the x-y plane
// (the BOUNDARIES section's regions, loops, edges and joints, held in the Domain base), the
// extrusion surfaces that divide it into layers, and the tables the BOUNDARIES section fills
// while it reads regions and paths: in which layers and surfaces each region exists, its
// spacing controls, inactive and explicit variables, and the per-layer and per-surface BCs
// and spacing of every edge. Rows k are layer or surface numbers 1..S (row 0 unused),
// columns region or edge numbers; a 1D or 2D problem has one row.
//
// From these the layered build derives a sheet domain per surface and a layer domain per
// layer (sheet_funs, domain_inclusions, domain_copy), each a 2D sub-domain of the base with
// per-region surface functions. The 3D domain is built from them afterwards (build_3d_domain
// belongs with the sidewall and brick build, which reads sheetdomains, layerdomains and fills
// the sheet*map / layer*map tables below).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/DomainList.h"

class CompMesh;
class Drawing;
class Edge;
class Face;
class Evaluator;
class Modifier;
struct DPoint2;
struct DPoint3;
class PDEData;
class Tree;
struct Viewpoint;

class DomainSpec : public Domain {
public:
  explicit DomainSpec(PDEData* owner = nullptr);
  // Clears align_mesh, has_merges, zperiodic and the sheet meshes (deleting the driver's),
  // then releases the members.
  ~DomainSpec() override;

  template <class T>
  using Rows = std::vector<std::vector<T>>;
  template <class T>
  using Lists = std::vector<std::vector<std::vector<T>>>;

  // Sizes every per-row table to rows 0..surfaces (nothing shrinks).
  void size_rows(int surfaces);
  // Grows the per-region tables of every row to regions 0..count.
  void size_regions(int count);
  // Grows the per-edge tables of every row to edges 0..count.
  void size_edges(int count);
  // Appends value to list unless it is there already.
  static void add_once(std::vector<int32_t>& list, int32_t value);

  int32_t rows = 0;
  // [region][k]: 1 when the region exists in layer k (layermap) or on surface k (sheetmap).
  Rows<uint8_t> layermap, sheetmap;
  // [region]: spacing controls, inactive and explicit variable numbers of the region.
  Rows<int32_t> regspaces, reginactive, regexplicit;
  // [k][region]: the same per layer or surface.
  Lists<int32_t> layerregspaces, sheetregspaces, layerreginactive, layerregexplicit;
  Rows<int32_t> sheetregbc;  // [surface][region]: BC set of the region's face there
  Rows<int32_t> layervoid, layermerge, layeralign;  // [layer]: region lists
  Rows<int32_t> layerspaces, sheetspaces;            // [k]: controls before the first region
  Lists<int32_t> layeredgespaces, sheetedgespaces;   // [k][edge]: spacing controls
  Rows<int32_t> layeredgebc, sheetedgebc;            // [k][edge]: BC sets
  Rows<uint8_t> bmerge;                              // [layer][edge]: merged there
  std::vector<int32_t> sheetbc;                      // [surface]: BC set of the whole sheet
  // [layer][region]: the RECONNECT passes of the region within a layer (one byte each).
  Rows<uint8_t> layerregswap, layerregsplit, layerreginsert, layerregpurge, layerregrecenter;
  // The table of a pass by its code (1 swap, 2 split, 3 insert, 4 purge, 5 recenter; the
  // problem's mesh-adjustment codes); null for any other code.
  Rows<uint8_t>* reconnect_table(int pass);
  uint8_t align_mesh = 0;  // ALIGN_MESH: every region's surface mesh follows the one below
  uint8_t has_merges = 0;
  // [surface]: the surface meshes of the layered mesh build (0 unused). The mesh driver
  // makes them in sheetmesh_store; tests may point the slots at meshes of their own.
  std::vector<CompMesh*> sheetmeshes;
  // The sheet domains (surface b at b) and the layer domains (layer k between surfaces k and
  // k + 1 at k), made by sheet_funs.
  DomainList sheetdomains, layerdomains;
  // [k][entity]: the 3D joint, edge, loop and face numbers of every sheet domain's joints,
  // edges, loops and regions, the 3D region of every layer region and the sidewall face of
  // every layer edge (0 none); filled by the 3D build.
  Rows<int32_t> sheetjointmap, sheetedgemap, sheetloopmap, sheetfacemap, layeregmap, edgefacemap;
  // [layer][layer joint]: the vertical 3D edge above the joint (0 where the bottom and top
  // joints are one); [layer][layer edge]: the sidewall face along the edge (0 none).
  Rows<int32_t> vedge, vface;
  // [base joint]: the surface whose sheet domain took the 3D fixed point (0 not yet). The
  // base joints keep their "fixpoint3" flag, so a rebuild without a new parse places them
  // again.
  std::vector<int32_t> fixpoint3_sheet;

  // ---- The sheet and layer domains (the 3D mesh driver calls these in this order).
  // Runs the steps below in their order on the parsed layered record: the periodic
  // transforms, sheet_funs, domain_inclusions for s = 1..S, mix_domains up and down, and
  // sheet_continuity once the sheet joints carry their heights (the 3D build's surface step
  // sits between mix_domains and sheet_continuity, then build_3d_domain follows).
  void prepare_sheets(Modifier& m, Evaluator& evaluator);
  // A sheet domain per surface and a layer domain per layer, with every base region's
  // surface function, gradient and curvature trees as that region defines its parameters; a
  // region MERGE in layer k takes surface k's function on surface k + 1 as well.
  void sheet_funs(Modifier& m);
  // Which base regions, loops, edges and joints belong to sheet domain s and layer domain
  // s - 1 (the regions are copied there); fixed points go to both, a 3D fixed point to the
  // lowest surface it lies on.
  void domain_inclusions(int s, Evaluator& evaluator);
  // Adds the base edge to the target's edgeselect and its joints to its jointselect (once).
  void select_edge(Domain& target, int edge) const;
  // Copies the selected joints, edges and loops and the periodic maps of the base into the
  // target, renumbered; layer > 0 for a layer domain, else surface > 0 for a sheet domain.
  void domain_copy(Domain& target, int layer, int surface);
  // Looks every base joint up in the joint selections of sheet domains s and s + 1 and
  // changes nothing (the sidewall build matches them); the count of joints both hold.
  int mix_domains(int s) const;
  // Every sheet joint's height against every region function meeting there: a difference
  // above 0.001 of the z extent is reported by discontinuous. Returns 0.
  int sheet_continuity(Evaluator& evaluator);
  // "Surface %d is discontinuous at (%g,%g) Z=%g <> %g, Err=%g\n" in the thread's log, the
  // status view marked at p and a pause; in quiet and batch runs it is a parse error at the
  // surface's statement.
  void discontinuous(int s, const DPoint3& p, double z) const;
  static constexpr const char* discontinuity_report = "Surface %d is discontinuous at (%g,%g) Z=%g <> %g, Err=%g\n";
  // The domain summary with an empty suffix.
  void print(FILE* file, const char* label) const;

  // The regions of a sheet domain (its own numbers) whose loops meet its joint j.
  static void joint_regions(const Domain& sheet, int j, LVector& out);

  // Surfaces k and k + 1 meet wrongly at p ("are crossed", ...): the report
  // "Surfaces %d and %d %s at (%g,%g)\n" (with advice, "%s\n" more) in the thread's log and
  // on layer domain k with an "X" at p, whose pause lets the user stop; the build goes on.
  void cross_layers(int k, const DPoint2& p, const char* what, const char* advice = nullptr) const;
  static constexpr const char* crossing_report = "Surfaces %d and %d %s at (%g,%g)\n";
  static constexpr const char* are_crossed = "are crossed";
  static constexpr const char* mid_segment = "merge mid-segment";
  static constexpr const char* split_advice = "You should split this region into merged and unmerged subregions";
  // cross_layers, then the run's answer: crossed surfaces leave no valid mesh, so "are
  // crossed" is a parse error at surface k + 1's statement; any other report is one only in
  // quiet and batch runs (elsewhere the pause let the user go on).
  void layer_crossing(int k, const DPoint2& p, const char* what, const char* advice = nullptr) const;

  // ---- The 3D mesh driver: the problem's 3D mesh of this layered domain.
  // Counts every surface's meshed regions and builds its features, exchanges edge spacings
  // up and down (the common table grid under REGULAR_MESH), makes and binds the sheet
  // meshes, grids their edges, aligns the shared edges (not axial), meshes every surface
  // that has regions (bend refinement of surface 1 under ALIGN_MESH with curved cells),
  // turns a revolved domain's sheets to cartesian, tests for emptiness, pinches layers out up
  // and down, keeps sheets apart (PROXIMITY, not under ALIGN_MESH, not axial), copies the
  // sheet nodes into the 3D mesh, orders the edge nodes, passes the bounds and tolerances to
  // D3 (so far mesh_sheets3), then fills every layer (grid_layer) and completes the mesh. Returns 1, or 0 when a stop request ended the layers; failures raise.
  int newmesh3();
  // The steps of newmesh3 before the layers are filled: every sheet meshed and its nodes in
  // the problem's 3D mesh, D3's bounds, tolerances and spacing, the border tables sized.
  void mesh_sheets3();
  static constexpr const char* domain_empty = "Domain is Empty!";
  // The regions of sheet s that are meshed (surface_density), by surface; 0 none.
  std::vector<int32_t> regioncount;
  // The sheet meshes the driver made (slot s for surface s), kept until the next build or
  // the record's end so that a stopped build leaves them to be examined.
  std::vector<std::unique_ptr<CompMesh>> sheetmesh_store;
  // New sheet meshes for surfaces 1..S alike to mesh3 (2D, linear, cartesian-3 nodes), each
  // with the hooks the surface layout reads: the mesh of another surface, and the region's
  // surface function. The sheet domains take their height look-up too.
  void make_sheet_meshes(const CompMesh& mesh3);
  // Deletes the sheet meshes and clears their slots.
  void release_sheet_meshes();
  // The volume of layer k between its sheet meshes: over every live cell of the top sheet
  // whose centroid lies in an include brick of the layer, the cell's plan area times the
  // thickness there (a revolved layer: the centroid's revolved-frame length times the
  // angle between its surfaces).
  double layer_volume(int k, Evaluator& ev);
  // The 3D region of region r of layer k (layeregmap), 0 when there is none.
  int layer_brick(int k, int r) const;
  // Whether region r of layer k is to be filled: an include region, not void, with a brick.
  bool fills(int k, int r) const;
  // A revolved domain's sheet mesh moved from the revolved frame to cartesian coordinates.
  void rotate_surface_nodes(CompMesh& sheet);
  // D3's surface functions and surface faces rewritten in the revolved geometry's frame.
  void rotate_sheetfuns(Domain& domain3);
  // Layer k of mesh3: its vertical edges (grid_vedges), its sidewall faces and their
  // periodic images (grid_layer_faces), then the tetrahedra of every include region.
  void grid_layer(CompMesh& mesh3, int k, Evaluator& ev);
  // The tetrahedra of region r of layer k: the region's shell from the sheet meshes (through
  // nodeassign) and sidewall meshes, separated where a face is meshed from both sides and
  // checked closed; the front grown in it, the free nodes (vertical edges standing inside
  // the region, fixed points) inserted, the region's neighbours resolved and its hooks
  // relaxed (RELAX3). A front left open is the parse error "Mesh Construction Has Failed".
  void grid_layer_region(CompMesh& mesh3, int k, int r, Evaluator& ev);
  static constexpr const char* incomplete_shell = "Incomplete Bounding Mesh";
  // The surface above layer k: k + 1, or 1 where a revolution closes the full circle.
  int top_surface(int k) const;
  // "Layer %d '%s'" for a named layer, else "Layer %d  ".
  std::string layer_label(int k) const;
  // The larger of the DEBUG DOMAIN level and the 3D mesh's debug display flag.
  int layer_debug(const CompMesh& mesh3) const;
  // The filled 3D mesh finished: the sheet and face meshes deleted, nodes without cells
  // dropped and the mesh compressed, "EMPTY CELL" offered for coincident neighbours, cell
  // materials from D3's matmap, the problem's basis with its side and leg lists, periodic
  // side pairs, mid-leg nodes on curved faces, the "MESHER3" print on request and the final
  // status picture.
  void complete_mesh3(CompMesh& mesh3, Evaluator& ev);

  // ---- The spacing of the sheet meshes (the 3D mesh driver, per surface, once D3 is built).
  // Sheet domain s takes this record's bounds and tolerances; each of its regions takes the
  // global control, its face's controls and those of the include bricks beside the face, and
  // counts when one of those bricks is an include region; the others become void regions.
  // When any counted, every sheet edge takes the controls of its base edges on the surface
  // and in the layers above and below, and passes them to its 3D edge. The count.
  int surface_density(int s);
  // Lowers a's feature spacings to g times the distance to every feature point of b plus
  // that point's spacing; edges of one base edge also to the grown spacing of b's table at
  // the point nearest along b. With g = 0 a's spacings are capped by b's smallest.
  void infer_edge_scale(Edge& a, Edge& b, double g);
  // Exchanges spacings both ways between the live edges of sheets s and s + 1 (grown by
  // GROW2D), and between each edge of sheet s + 1 and the edge of sheet s it is unified with
  // (not grown).
  void mix_edge_scale(int s);

  // Binds sheet mesh s (when made) to sheet domain s, which takes this record's bounds and
  // tolerances; sheet edges and joints bordering no include region of the sheet die. From
  // surface 2 up, every live edge beside a region aligned or merged with the surface below is
  // unified with the edge there between the same joints (its surface region the merged side,
  // the right one deciding, and each such region's match its region below); an edge that
  // finds none, and under ALIGN_MESH every edge left without one, is cant_align_edge.
  void surface_domain(int s);
  // The report cant_align (the edge's last base edge, the layer and its end joints) in the
  // thread's log; a parse error at the edge's surface statement in quiet and batch runs,
  // else the sheets shown with the start joint marked and the pause.
  void cant_align_edge(Edge& E, int layer);
  static constexpr const char* cant_align =
      "Can't Align Edge %d in Layer %d\n(%g,%g) to (%g,%g)\nClick 'Domain' to examine boundaries.";

  // The gridded edges of sheet meshes s and s + 1 that are one 3D edge are made to carry
  // equally many nodes at equal positions: the shorter node list gets the longer one's inner
  // positions and spacings and new edge nodes for the rest (its end node kept last); equally
  // long lists copy their inner nodes upwards (s to s + 1) or downwards.
  void align_edges(int s, bool upward);
  // The pairs of gridded sheet edges that are one 3D edge, for both forms of align_edges:
  // visit(lower, i, Ls, upper, j, Lu) for each live edge i of sheet s and j of sheet s + 1
  // mapped to the same 3D edge, Ls and Lu their node lists in meshes s and s + 1, both
  // non-empty. False, visiting nothing, when either mesh is missing.
  using SharedEdgeVisit = std::function<void(CompMesh& lower, int i, LVector& Ls, CompMesh& upper, int j, LVector& Lu)>;
  bool for_shared_sheet_edges(int s, const SharedEdgeVisit& visit);

  // ---- The vertical edges of layer k (the first steps of the layer gridding).
  // Rebuilds vertical edge e's feature table ("fdist", "fpoint", "fscale"): at least 32 points
  // (Lg / the finer joint spacing + 1 when more, at most vedge_table_limit), each spacing h
  // lowered by the edge's controls and by the growth GROW2D from either joint's node.
  void vedge_scale(CompMesh& mesh3, int e, Evaluator& ev, double h);
  // Lowers e's spacings from the live edges around it: its periodic partner's spacing at the
  // same distance, else every other edge of its layer or its two surfaces grown by GROW2D
  // (capped by SIDEFACTOR times e's larger end spacing). The largest change / length.
  double mix_vedge_scale(CompMesh& mesh3, int e);
  // The inner nodes of e from the cumulative node count of its table (none when the count
  // rounds to 1 or less), appended to its node list, which is then ordered along the edge.
  void grid_vedge(CompMesh& mesh3, int e);
  // Layer k's vertical edges: tables (the default spacing capped by ASPECT times the length
  // of every layer edge at the joint, and by GRIDARC on arcs), balancing passes until the
  // largest change is at most 0.01 (at most vedge_mix_passes, then a log line), the nodes,
  // and periodic vertical edges moved node by node onto their partners' images.
  void grid_vedges(CompMesh& mesh3, int k, Evaluator& ev);
  static constexpr int vedge_table_limit = 100000;
  int vedge_mix_passes = 100;  // the balancing pass limit
  int vedge_passes = 0;        // the balancing passes of the last grid_vedges
  static constexpr const char* vedge_mix_unsettled =
      "Layer %d: vertical edge spacings still changing after %d passes (largest change %g)\n";
  static constexpr const char* vedge_lengths = "Enodelists (%d,%d) Lengths (%d,%d)\n";
  static constexpr const char* vedge_mismatch = "Periodic vertical edge mismatch!";

  // ---- Sidewall face meshes (each face's own mesh, made by grid_layer_faces).
  // The structured mesh of sidewall face F of layer k: a column of nodes graded by spreadout
  // (growth 1.2, at least one interval) from each bottom edge node to the matching top edge
  // node, neighbouring columns zipped into triangles (equal heights advance the right one).
  // A loop whose sides do not meet the bottom, and top and bottom edges carrying different
  // node counts, are parse errors at surface k + 1's statement. Returns 1.
  int table_face(Face& F, CompMesh& mesh3, int k);
  static constexpr const char* sidewall_not_closed = "SIDEWALL LOOP IS NOT CLOSED!";
  static constexpr const char* table_face_mismatch =
      "Sidewall face %d of Layer %d: %d bottom edge nodes but %d top edge nodes\n"
      "A regular sidewall mesh needs the surfaces meshed alike";
  // The unstructured mesh of sidewall face F: the 3D nodes of its loops' edges (in loop
  // order, merged within fuzz) bound a 2D front grown in the plane fitted to the face's
  // gradients at the edge ends (second axis z), with the face's and its regions' controls.
  // The front's result.
  int mesh_face(Face& F, CompMesh& mesh3, Evaluator& ev);
  // Adds the gradient vector at `at` to sum.
  static void avg_normal(DPoint3& sum, Tree* gradient, const DPoint3& at, Evaluator& ev);
  // The mesh of periodic image face F: its master's mesh through the map's transform, pushed
  // onto F, with partner joint and edge ids, reversed when both faces are referenced with one
  // sign. A push that moves a node by more than gridlock and 1e-4 of its reach is the parse
  // error periodic_faces_mismatch at the map's statement.
  void mirror_face_mesh(Face& F, Domain& domain3, CompMesh& mesh3, Evaluator& ev);
  static constexpr const char* periodic_faces_mismatch = "Periodic faces don't match!";
  static constexpr const char* no_master_mesh = "Periodic image face without a master mesh";
  // Layer k's sidewall faces: each live face without a master gets its mesh (table_face
  // under REGULAR_MESH, else mesh_face); then the periodic images are mirrored.
  void grid_layer_faces(CompMesh& mesh3, int k, Evaluator& ev);
  // The node of face mesh Mf at 3D node `node` (merged within fuzz), with its spacing, kind
  // and boundary id.
  int face_node(CompMesh& Mf, const CompMesh& mesh3, int node) const;
  // A parse error at surface s's statement (without a position when it has none).
  [[noreturn]] void surface_error(int s, const char* text) const;

  // The second form, after the sheets were refined apart: along every pair of coincident
  // edges of sheet meshes s and s + 1 the mesh with the longer next segment is split there
  // until the next nodes agree within 0.01 of the segment (a new node within 0.1 of it moved
  // onto its partner). A pair that does not agree within a bounded number of splits is
  // cant_align_edge.
  void align_edges(int s);
  // One pair of the second form; false when the lists cannot be made to agree.
  static bool align_edge_pair(CompMesh& lower, LVector& Ls, CompMesh& upper, LVector& Lu);

  // ---- Proximity refinement (PROXIMITY, without ALIGN_MESH or an axial domain).
  // Rounds of proximity_pass over every pair of neighbouring sheets, the new edge nodes put
  // back onto their edges, until a round splits nothing (at most proximity_rounds); the
  // rounds run.
  int proximity(int S, Evaluator& ev, double g);
  static constexpr int proximity_rounds = 5;
  // One pass over sheet meshes s and s + 1: every interior node is lifted to its surface and
  // its spacing capped by g times the distance to the nearest node of the other sheet plus
  // that node's spacing; cells of area above 0.866 times their mean spacing squared are
  // split. A node where the upper surface lies below the lower one by more than fuzz,
  // outside a pinched layer region, is logged and is layer_crossing "are crossed". The
  // number of cells split.
  int proximity_pass(int s, Evaluator& ev, double g);
  // One sheet's half of the pass (the upper sheet when upper).
  int proximity_sweep(int s, bool upper, Evaluator& ev, double g);
  static constexpr const char* proximity_node = "NODE %d (%g,%g,%g) Z2=%g DZ=%g\n";
  static constexpr const char* proximity_region1 = "D1.REG=%d DLAYER.REG=%d DLAYER.KIND=%d\n";
  static constexpr const char* proximity_region2 = "D2.REG=%d DLAYER.REG=%d DLAYER.KIND=%d\n";

  // ---- Bend refinement (ALIGN_MESH with curved geometry, after surface 1 is meshed).
  // Bisects the cells of sheet mesh 1 whose bend measure exceeds BEND_FRACTION (passes until
  // none or twice the entry node count), then caps every spacing by the root mean square of
  // its links, smooths the spacings by GROW2D, splits sides longer than 1.5 times their ends'
  // mean spacing (to the same node cap), and remakes every other sheet's edge node lists
  // from sheet 1's at that sheet's heights. The number of cells bisected for bending (0:
  // nothing changed).
  int broken_sheets(Evaluator& ev);
  // The largest ratio, over the layers above the cell, of a surface's sag across the cell
  // (its centroid height against its corners' mean) to the layer's thickness there.
  double bend_measure(const CompMesh& M, int cell, Evaluator& ev) const;
  static constexpr int bend_smoothing_sweeps = 100;

  // Sheet mesh s's nodes into mesh3 (after the earlier surfaces'): a node within 0.001 of
  // its local cell size of an earlier 3D node becomes that node (taking its spacing), else a
  // new 3D node of the mapped kind and id (a sheet joint a 3D joint, in its edges' node lists;
  // a sheet edge node a 3D edge node; an interior node a face node). A pinched sheet joint
  // marks the vertical edges of layer s above it "hour" and D3's hourglass. A region with
  // both new and coinciding interior nodes is partially merged: the report, then a parse
  // error at surface s's statement. The 3D edges take the sheet edges' feature tables,
  // capped by GROW3D times the distance to each of their nodes plus its spacing.
  void copy_surface_nodes(CompMesh& mesh3, int s);
  static constexpr const char* partially_merged = "are partially merged";
  // [surface][sheet node]: the 3D node the sheet node became (copy_surface_nodes).
  Rows<int32_t> nodeassign;

  // ---- Sheet tables (REGULAR_MESH): every surface tabulated on one common grid.
  // The grid: the plan's bounds, the lines of the surfaces' own linear tables inside them,
  // gaps over 1.2 steps split evenly, crowded lines thinned (the steps are the plan's extent
  // over max(NGRID, NGRIDX) and max(NGRID, NGRIDY)). Each sheet domain's table holds its
  // surface's heights there (a point in no region: the surface's own function, or 0); the
  // problem's table list gets an entry "%s_sheet%d.tbl" (problem name, surface) reading x and
  // y that borrows the sheet's table, and every region function of the sheet becomes
  // Z - that table. Upper heights less than gridlock above the lower ones become the lower
  // ones, so no surfaces cross on the grid. A spline surface table gives the message
  // not_linear_table and adds no lines.
  void table_sheets(Evaluator& evaluator);
  static constexpr const char* not_linear_table = "NOT A LINEAR TABLE!";
  static constexpr const char* sheet_table_name = "%s_sheet%d.tbl";

  // ---- Layer thickness before the volume mesh.
  // Surfaces k + 1 and k cross where the top sheet's interior node lies more than fuzz below
  // the surface beneath it, outside a pinched region of layer k: layer_crossing "are
  // crossed", a parse error at surface k + 1. A revolved layer is not tested (its sheets
  // stand at angles). Whatever PROXIMITY says, no layer is filled over crossed surfaces.
  void check_thickness(int k, Evaluator& evaluator);

  // ---- Pinch-outs: layer regions of no thickness.
  // Every include region of layer k's domain that sheet_pinchout finds pinched becomes
  // "pinchedreg". Returns how many did.
  int check_pinchouts(int k, Evaluator& evaluator);
  // Whether region N of layer k's domain is pinched out: its top and bottom sheet regions
  // have the same boundary (every top edge coincides with one below, the boundary nodes pair
  // by position, within gridlock or snapped within 5 % of both spacings) and their surfaces
  // agree within gridlock at every top interior node. Then the top sheet mesh over the region
  // becomes a node-for-node copy of the bottom's (top nodes and cells made or killed as
  // needed, the mesh compressed), and in D3 the old top face merges into the bottom face:
  // every reference to it goes to the bottom face (sign kept), the bottom face takes its
  // region above and their BC sets combine. A boundary node without a partner is the
  // mismatch report (a pause; in quiet runs a parse error at the top surface's statement).
  // Nothing changes when 0 is returned.
  int sheet_pinchout(int k, int N, Evaluator& evaluator);
  static constexpr const char* pinchout_mismatch =
      "Boundary Node Pinchout Mismatch in Layer %d\n(%g, %g, %g) cannot merge with (%g, %g, %g)\nBoundary "
      "nodes must appear in both surfaces %d and %d\n";
  // [bottom node] its top node, [top node] its bottom node, [bottom cell] its top cell and
  // [top cell] its bottom cell, of the last pinch-out (0 where none).
  LVector mapnode1, mapnode2, mapcell1, mapcell2;

  // ---- The 3D domain: D3, built from the sheet and layer domains.
  // The surface step of sheet s (after prepare_sheets made the copies): the layer domain
  // below and the sheet go through the 2D analysis and the periodic edge pairing (shown for
  // review when asked), every live sheet joint takes its region's height (a merged region
  // the surface below's), edge midpoints take theirs, the bounds widen, and the aligned and
  // merged region lists of the sheet are filled.
  void domain_surface(int s, Evaluator& evaluator);
  // Keeps alive the edges of sheet s that the sides of layer k (a neighbour of the sheet)
  // need: a live layer edge that no chain of live sheet edges covers is covered by edges
  // the sheet's analysis killed because one sheet region lies on both their sides, when
  // that region has volume in a layer beside the sheet (the corner of a stepped body). The
  // kept edges become feature lines of the sheet and their joints come alive. Returns them.
  LVector keep_layer_boundaries(int s, int k);
  // The height of sheet domain Q's surface over (x, y) in its region r (0 without one).
  static double sheet_height(const Domain& Q, int r, double x, double y, Evaluator& evaluator);
  // Joint j of sheet s at its region's height (a merged region's: the surface below's).
  void lift_joint(int s, int j, Evaluator& evaluator);
  // Edge e of sheet s: its midpoint's height from either side, a disagreement reported.
  void lift_edge(int s, int e, Evaluator& evaluator);
  // Builds D3 (joints, edges, loops, faces, bricks, alive flags, BC maps, materials, the
  // z pairing, the transforms and the variable activity). D3's records live in the problem
  // record; PDEData::domain becomes D3 while layered_domain stays this record.
  Domain& build_3d_domain(Evaluator& evaluator);
  // A revolved record's box (axial position, radius, angle) as the cartesian box of the body
  // it turns out; D3's bounds in a revolved geometry.
  void turned_bounds(Bounds& box) const;
  // The 3D domain of the last build (null before one).
  Domain* d3() const;
  // The layered domain as a 3D picture seen from the viewpoint, before or after meshing: the
  // box of every surface's edges with the problem's coordinate names, each surface's live
  // edges in its style colour (the node chain of the surface's mesh where it holds one, else
  // the edge's curve) labelled "e<n>" by their 3D edge numbers, and, between two meshed
  // surfaces, the vertical edges labelled "e<n>" at their middle and "j<n>" at their joints.
  void draw_surfaces3d(Drawing& drawing, Viewpoint& view) const;

  // The first joint of the list within fuzz of j in x-y (given coordinates when axial), or 0.
  int match_joint(const JointList& list, const Joint& j) const;
  // The first edge of the list whose ends match e's ends (in order) in target, or 0.
  int match_edge(const EdgeList& list, const Edge& e, const JointList& target) const;
  // The first region of the list with the region's base region, or 0.
  static int match_region(const RegionList& list, const Region& r);
  // Whether A's first edge a1->a2 and B's first edge b1->b2 carry one positive merge number.
  static bool same_edge(const Domain& A, int a1, int a2, const Domain& B, int b1, int b2);
  // The 3D joint a joint of merged sheet s shares with the sheet below (it takes that
  // joint's position), or 0.
  int test_merge_joint(int s, int j);
  // The 3D edge of the sheet below that edge e of sheet s coincides with, or 0; sampled at
  // 31 points where the surfaces differ.
  int find_edge_replica(int s, int e, Evaluator& evaluator);
  // A chain of signed edges of D covering layer edge e of L (+ forwards), found by a depth
  // first search over the edges of D carrying every base edge of it.
  // Edges of D marked in extra (by D's edge number) are candidates too, alive or not.
  bool list_fragments(LVector& path, const Domain& D, const Domain& L, int e,
                      const std::vector<uint8_t>* extra = nullptr) const;
  static bool wander(LVector& path, int from, int to, const Domain& D, const LVector& candidates);
  // Face f on the 3D edges of the chain (through the map row) and on their end joints.
  static void face_tags(Domain& D3, const LVector& path, const std::vector<int32_t>& map, int f);
  // Vertical edges above the joints and sidewall faces along the edges of layer k.
  void sidewalls(int k, Modifier& m);
  [[noreturn]] void sidewall_failure(int k, int s, int e) const;
  static constexpr const char* trace_failure = "Failed Tracing Boundary of Sidewall\non Layer %d Surface %d Segment %d\n";
  // The bricks of layer k (one 3D region per include region of the layer domain), their
  // faces below, above and at the sides.
  void find_bricks(int k);
  static constexpr const char* multi_loop = "Multi-loop Sidewall";
  // Links the faces of sheet s to the bricks of layer k beside them (probes at 0.001 of
  // each edge's length either side of its middle, the + side first).
  void face_patches(int s, int k, Evaluator* evaluator);
  // Whether a listed region of D3 is an include region; a number beyond the region count is
  // the parse error illegal_region at where.
  static bool test_reglist(const Domain& D3, const LVector& list, const char* what, int number,
                           const TextLoc& where);
  static constexpr const char* illegal_region =
      "%s %d has referenced an illegal Region number.\nThis may indicate improper overlaying of regions.";
  static bool any_live_face(const Domain& D, const LVector& list);
  // Pairs the bottom and top faces, edges and joints of a z-periodic extrusion.
  void domain_zperiodicity(Domain& D3);
  // The z map's transforms: the translation domain_zperiodicity found (top onto bottom).
  void apply_ztranslation(Domain& D3) const;
  double ztranslation = 0;
  static constexpr const char* zmesh_mismatch = "Periodic top and bottom surface meshes don't match!\nTry a larger NGRID.";
  static constexpr const char* zregion_mismatch =
      "Periodic top and bottom surfaces don't match!\nBottom region %d derives from specification region %d\nTop region %d derives from specification region %d\n";
  static constexpr const char* zedge_mismatch =
      "Periodic top and bottom surfaces don't match!\nBottom edge %d derives from specification edge %d\nTop edge %d derives from specification edge %d";

  // A sheet or layer domain D of the review sequence on the problem's domain drawing, framed,
  // coloured by region with edge labels and captioned "%s %d '%s' Domain" (title, n, name;
  // "%s %d Domain" without a name); the pane is enlarged, and with pause the run pauses with
  // the caption.
  static void show_dbdomain(const Domain& D, const char* title, int n, const char* name, bool pause);
  // The status view of the job's current mesh's domain, captioned "Domain" with an "X" at p:
  // seen from the script's default 3D view (the status viewpoint takes a copy) with the eye
  // placed around the domain's box.
  static void show_sheets(PDEData& job, const DPoint3& p);
  static constexpr const char* sheets_caption = "Domain";
};
