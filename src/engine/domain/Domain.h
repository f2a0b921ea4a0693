// The problem domain as its boundary records need it so far: the dimension, the
// feature-pass count that decides joint merging, the tolerance record, the periodic maps and
// the coordinate names of the prints. The domain record proper grows from this one.
#pragma once

#include <cstdint>
#include <deque>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "domain/Periodic.h"
#include "domain/RegionBands.h"
#include "domain/Tolerances.h"
#include "expr/TreeVector.h"
#include "geometry/DPoint.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"
#include "text/TextLocVector.h"
#include "vector/BVector.h"
#include "vector/LVector.h"

class BCTable;
class VariableList;
class DLinearTable;
class Drawing;
struct DRect2;
class EdgeList;
class Evaluator;
class FaceList;
class DPoint3Vector;
class JointList;
class LoopList;
class Modifier;
class NVector;
class PDEData;
class Parameter;
class RegionList;
class Tree;

// The grid selectors the feature build reads, as the grid stage copies them from the
// problem's SELECT settings (GRIDARC in degrees; FEATURE_INDUCTION below 0 when not given).
// GROW2D is read from the problem record itself (0.25 without one).
struct FeatureSelectors {
  int32_t NGRID = 15;
  double GRIDARC = 25;
  double ASPECT = 2;
  double MIN_FEATURE = 0;
  double ZCURVATURE = 0;
  int32_t FEATURE_INDUCTION = -1;
  TextLoc NGRID_where;  // the SELECT statement that set NGRID
};

class Domain {
public:
  Domain() {
    tolerances.bounds.reset();
    tolerances.reset();
  }
  virtual ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;
  // Map m (1..map count) or null.
  const Periodic* map(int m) const { return maps.find(m); }
  Periodic* map(int m) { return maps.find(m); }
  int map_count() const { return maps.count; }
  // The owning problem's variables (their names label the periodic maps' prints), or null.
  const VariableList* variables() const;
  // The name of coordinate k (1..5; 4 and 5 are the revolved frame's radius and angle).
  const char* coordinate_name(int k) const {
    return k >= 1 && k <= 5 ? coordinate_names[k] : "?";
  }

  // The region's sheet function S at (x, y, 0); its negative is the surface height. Region 0
  // and an unset function give 0 (the flat plane).
  double sheet_value(int region, double x, double y) const {
    return region != 0 && sheet ? sheet(region, x, y) : 0.0;
  }
  // The slope factor at p along the x-y direction (dx, dy) on region c:
  // 1/sqrt(1 + (gx dx + gy dy)^2 / (dx^2 + dy^2)), at least 0.01, (gx, gy) the x-y gradient
  // of the sheet function (here by central differences); 1 for region 0 or a flat region.
  double threed_feature(const DPoint3& p, double dx, double dy, int region,
                        Evaluator* evaluator) const;

  // The header values of source (dimension, feature sizes, flags, feature passes, z map and
  // the tolerance record), no records; sheetcount becomes this domain's surface count.
  void short_copy(const Domain& source);

  // ---- The log listing and the point-in-region search.
  // "label text " and the domain's header, bounds, surfaces and every record.
  void print_domain(FILE* file, const char* label, const char* text) const;
  // 1 inside the region, 0 on its boundary, -1 outside (2D).
  int test_region(const DPoint3& p, int region) const;
  // test_region's answer for the first excluded region that does not leave p outside, or -1.
  int exclude_point(const DPoint3& p) const;
  // The include region holding p (the later-declared one on a shared boundary); 0 inside an
  // excluded region or in none.
  int find_region(const DPoint3& p) const;
  int find_region(double x, double y) const { return find_region(DPoint3{x, y, 0}); }
  // find_region at p, then at p shifted by +dx, +dy, -dx and -dy in turn.
  int find_region(const DPoint3& p, double dx, double dy) const;
  // Every region's box from its loops' edges, widened by 0.001 of its extent, and the band
  // lists of the regions' edges that test_region asks (both are current after this call).
  void bound_regions();
  RegionBands ray_bands;
  // Every joint's region list from its edges' regions (fixed points also by location).
  void find_reglist();
  int find_region_name(const BString& name) const;
  int find_layer_name(const BString& name) const;
  int find_sheet_name(const BString& name) const;
  // The first region carrying the tag, else the first with it as base region, else the
  // include region of that number, else 0 (regions: the list to search, null for this one's).
  int find_region_tag(const RegionList* list, int tag) const;
  // "Layer %d('%s') Region %d('%s')" and its shorter forms, for messages naming a region.
  void region_label(BString& out, int region, int layer) const;
  void region_label(BString& out, int region) const;

  // ---- Feature sizes: every joint's size and every live edge's feature table.
  int build_features(int ngrid, Evaluator* evaluator, int sheet);
  // The edge samples and joint spacings the boundary layout reads, taken from the feature
  // tables build_features leaves (arc length, spacing, point per entry), and the default
  // spacing from the largest feature size; samples already there are kept.
  void sample_edges();
  void resolve_features(Evaluator* evaluator, int sheet);
  // The graded size at p from the line and arc edges and the feature joints.
  double space_feature(const DPoint3& p, double grade) const;
  // The size at a boundary point (owner: its edge, or minus its joint) limited by every other
  // live edge.
  double bdry_feature(const DPoint3& p, int owner, double size, double grade) const;
  // The smallest of the problem's mesh-spacing controls at p for the edge (0 none) and
  // region; 1e300 when none.
  double user_feature(const DPoint3& p, int region, int edge, Evaluator* evaluator) const;
  double gspace_feature(const DPoint3& p, int region, Evaluator* evaluator, double grade) const;
  // Distance from p to the nearest crossing of p-probe with an edge that does not meet the
  // edge's joints; 1e37 when none.
  double near_edge(int edge, const DPoint3& p, const DPoint3& probe, double tolerance) const;
  // Thins every edge's feature table where the sizes vary smoothly.
  void shrink_features();
  // Offers a warning the user may accept (raised in quiet runs).
  void warn(const char* text) const;

  // ---- Boundary-condition maps and materials.
  void joint_bcs(BCTable& table, int nvars);
  void edge_bcs(BCTable& table, int nvars);
  int find_joint_bc(int joint, int variable, const BCTable& table) const;
  int find_edge_bc(int edge, int variable, const BCTable& table) const;
  int find_face_bc(int face, int variable, const BCTable& table) const;
  int find_surf_bc(int number, int variable, const BCTable& table) const;
  [[noreturn]] void bc_conflict(int variable, const TextLoc& where) const;
  // Regions the equations cannot tell apart (equal active variables and regional
  // definitions) share a material.
  void sort_materials(const Parameter* parameters);

  // ---- Periodic transforms and jump maps.
  // "Warp To" and "Warp From" of every map from its mapping expression.
  void get_periodic_transforms(int d, Evaluator* evaluator);
  int periodic_joint(int joint, int map, DPoint3& image) const;
  void mix_periodics();
  void qualify_joints();
  void map_jumps1(const BCTable& table, int nvars);
  void map_jumps2(const BCTable& table, int nvars);
  void map_jumps3(const BCTable& table, int nvars);

  // ---- Surface projections, splines and fillets.
  // Moves p onto F = 0 along the gradient G (bracket and bisection, else one vertical step).
  void push_to_surface(DPoint3& p, const Tree* F, const Tree* G, Evaluator* evaluator,
                       double scale) const;
  void push_dir_to_surface(DPoint3& p, const Tree* F, const Tree* G, const DPoint3& direction,
                           Evaluator* evaluator, double scale) const;
  // Makes the edges of a chain of joints the cubic spline through them.
  void make_spline_edges(const LVector& chain, const LVector& chain_edges);
  // Replaces every FILLET or BEVEL connector by its arc or line, setting the corner back.
  void filletize();
  // The surface functions of a plain 2D domain: Z for every region, its gradient and the
  // gradient of that, so that code written for layered surfaces also runs in 2D.
  void phoney_sheets(Modifier& m);
  // The surface of a 2D domain that lies on the script's surface 1: every region's function,
  // gradient and curvature from that surface (its parameters as the region defines them), the
  // sheet heights taken from them, and the sheet's names and position.
  void sheet_fun_2d(Modifier& m);
  // One region's surface step: surface copied with region r's own parameter definitions,
  // simplified and classified, its gradient and curvature trees (classified again when
  // reclassify), all three stored in the region's slots; a table read sets tablesurface[r]
  // and surface_table. Returns 1 curved (a second derivative not the literal zero) | 2 table.
  int sheet_region(Modifier& m, const Tree* surface, int r, bool reclassify);
  // The parameters the surface function reads join the table's list of surface parameters;
  // one defined per layer is the parse error "Layer-dependent surface definition is
  // illegal" at where.
  void check_surface_parameters(const Tree* surface, const TextLoc& where) const;
  static constexpr const char* layer_dependent_surface = "Layer-dependent surface definition is illegal";
  // Whether a region's surface function reads a table (its edges follow the table's grid).
  bool reads_table() const;
  // Moves p onto the face's surface along its normal's part across the edge direction e,
  // then widens the box by it.
  void push_to_face(int face, DPoint3& p, const DPoint3& e, Evaluator* evaluator, double scale);
  // Moves p onto the curve of the base edge (an edge of `built_from`, this domain's own
  // without one) of this domain's edge, then by one Newton step in z onto its last live
  // surface face; false for vertical edges, axisymmetric domains and edges without such a
  // face.
  bool lift_to_edge(int edge, DPoint3& p, Evaluator* evaluator);
  // The layered record a 3D domain was built from (its edges are the base edges of
  // this domain's edges); null for a domain that is its own base. Not owned.
  const Domain* built_from = nullptr;
  // Every joint's position saved, then taken from its given (revolved-frame) coordinates;
  // restore_joints puts the saved positions back.
  void joints_to_cartesian(DPoint3Vector& saved);
  void restore_joints(const DPoint3Vector& saved);

  // ---- Edge surgery: joints on edges and crossings split edges, duplicate edges merge.
  // Cuts the edge at the joint (the new edge runs from the old start to the joint) and puts
  // the new edge into every loop beside the old one; the new edge's number.
  int split_edge(int edge, int joint);
  // Splits edges at the joints on them and at their crossings until nothing changes.
  void split_edges();
  // Merges edge |removed| into edge |kept| and deletes it, renumbering the later edges;
  // loop entries removed become kept, -removed become -kept. BC sets are combined.
  void replace_edge(int removed, int kept, BCTable& table, int nvars);
  // Merges duplicate edges, then (CHECK_DUP_REGIONS) rejects regions declared twice; 0.
  int merge_edges(BCTable& table, int nvars);

  // ---- The 1D and 2D builds: a domain ready for the mesher. Both return 1; failures raise.
  int build_1d_domain();
  int build_2d_domain();
  // The common analysis of a 2D (sheet or layer) domain: surgery, tagging, BCs, materials.
  void domain_analysis2(Evaluator* evaluator);
  // Left and right regions of every edge by probes beside its middle; edges inside one
  // region become features (GHOST_BOUNDARIES) or die, edges outside every region die.
  void tag_edges();
  // Joint, edge and face pairs of every periodic map and the masters' propagation order.
  void periodic_joints();
  void periodic_edges();
  void periodic_faces();
  // Every HISTORY point must lie in the domain or within 0.01 of its extent of an edge.
  void check_history_points(Evaluator* evaluator);
  // The signed entry of the face in the first region listing it; a face no region lists is
  // an internal error.
  int get_face_reference(int face) const;
  // Moving meshes: edges (faces) whose mesh-coordinate BC is not constant become curved.
  void warp_edges();
  void warp_faces();
  // Sizes the problem's "varactive" [variable][region] from the regions' activity bytes and
  // "gvaractive" to the global variables.
  void fill_varactive() const;

  // ---- Drawing on a canvas (colours are palette indices; 0 black, below 0 region colours).
  void show_edge(Drawing& d, int edge, int colour, bool labels) const;
  // Every edge of every region's loops; box is the frame the caller set up.
  void show_domain(Drawing& d, const DRect2& box, int colour, bool labels) const;
  void show_region(Drawing& d, int region, bool labels) const;
  // Shows the domain with the marker text at p and offers a pause with the message; quiet
  // and batch runs skip the pause so the caller raises its own located error. Returns 0.
  int show_marker(const DPoint3& p, const char* marker, const char* message) const;
  // The domain's x-y box from the tolerance record's bounds.
  DRect2 xy_box() const;
  // A review picture on the problem's domain drawing: region r alone with labels, or for 0
  // the whole domain framed and coloured by region (edge labels when asked); the caption is
  // written in its corner; with enlarge the pane is enlarged after the hand-over.
  void review_picture(int region, const char* caption, bool labels = false,
                      bool enlarge = false) const;
  // Whether the review pictures and pauses are shown: the job's domain-review flag or the
  // process-wide debug level (RDEBUG) is set.
  bool review_requested() const;

  static constexpr const char* review_text = "\nClick 'Controls|Domain Review' to examine domain.";

  // The joints and the edges that have a periodic master, in propagation order (roots first).
  LVector pjoints, pedges;
  // Work counts of the last split_edges (the benchmark reports where the time goes).
  struct SurgeryCounts {
    int64_t joint_tests = 0, pair_tests = 0, crossings = 0, scans = 0, splits = 0;
  } surgery_counts;

  int32_t dimension = 0;
  int32_t featurepasses = 2;
  Tolerances tolerances;
  // ---- The domain record's header and its lookup tables.
  PDEData* problem = nullptr;  // the owning problem (pauses, evaluator); not owned
  BString name;
  double minfeature = 0, maxfeature = 0, aspect = 0, zmax = 0;
  uint8_t regular = 0, curved = 0, axial = 0, hourglass = 0;
  int32_t nmaterials = 0, sheetcount = 0, zperiodic = 0;
  int32_t meshspacing = 0;  // the global MESH_SPACING control (0 none)
  LVector excluded, matmap, jumpjoints, jumpedges, jumpfaces, featurejoints;
  BStringVector regionnames, layernames, sheetnames;
  treeVECTOR sheetfuns;  // extrusion surface definitions as the script gave them
  TextLocVector sheetlocs;  // where the script gave each of them
  // A revolved domain: the angle of every surface in radians (surface i at i - 1).
  std::vector<double> axiangle;
  // A 2D domain on a surface: the script defined one, the sheet this domain is (1 for a 2D
  // domain), that surface's function as given (owned), names and script position.
  uint8_t has_sheets = 0;
  int32_t surfacedomain = 0;
  Tree* sheetfun = nullptr;
  BString sheetname, layername;
  TextLoc sheetloc;
  // Per region: the surface function, its gradient (a vector) and the gradient's gradient.
  treeVECTOR sheetreg, gradsheet, curvsheet;
  // A sheet of a layered domain: its regions whose mesh is taken over from the sheet below
  // (aligned), and those of them that also keep the copied heights (merged with it).
  LVector alignregions, mergeregions;
  FeatureSelectors selectors;
  PeriodicList maps;  // the periodic maps, numbered from 1
  JointList* joints = nullptr;  // not owned
  EdgeList* edges = nullptr;    // not owned
  LVector free_joint_nodes;     // joint nodes not yet taken by an edge
  // Parent-mesh nodes a 3D mesh must contain that no front node has reached yet, in order;
  // the 3D front takes out the ones it snaps onto.
  LVector fixedpoints3;
  std::function<double(int region, double x, double y)> sheet;
  const char* coordinate_names[6] = {"", "x", "y", "z", "r", "phi"};

  // ---- Feature lookups of the mesh's boundary identifiers (kinds 1 joint, 2 edge, 3 face).
  // The domain edge two boundary features share (the lowest-numbered live one joining two
  // joints), or 0.
  int common_feature(int kind_a, int id_a, int kind_b, int id_b) const;
  // The domain face two boundary features of a 3D domain share (the first in list order), or 0.
  int common_feature3(int kind_a, int id_a, int kind_b, int id_b) const;
  // The count of faces common to all three features (none when a kind is 0); the faces are
  // left in commonfaces, facework is its work list.
  int common_face(int kind1, int id1, int kind2, int id2, int kind3, int id3);
  LVector commonfaces, facework;
  FaceList* faces = nullptr;      // not owned
  RegionList* regions = nullptr;  // not owned
  LoopList* loops = nullptr;      // not owned
  // The default mesh spacing (the extent over the grid density) and the second spacing value.
  double default_spacing = 0, second_spacing = 0;
  // [region]: 1 where the region's surface function reads a data table; the table's linear
  // form (not owned). Such a surface's edges are laid out along the table's grid lines.
  BVector tablesurface;
  const DLinearTable* surface_table = nullptr;
  // A sheet domain's own tabulation of its surface on the layered domain's common grid
  // (REGULAR_MESH); the problem's table entry for it only borrows it.
  struct TableRelease {
    void operator()(DLinearTable* t) const;
  };
  std::unique_ptr<DLinearTable, TableRelease> table;
  // A sheet or layer domain of a layered domain: the base joints, edges and loops it takes.
  LVector jointselect, edgeselect, loopselect;
};
