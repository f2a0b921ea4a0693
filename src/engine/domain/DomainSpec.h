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
#include <vector>

#include "domain/Domain.h"
#include "domain/DomainList.h"

class CompMesh;
class Evaluator;
class Modifier;
struct DPoint2;
struct DPoint3;
class PDEData;

class DomainSpec : public Domain {
public:
  explicit DomainSpec(PDEData* owner = nullptr);
  // Clears align_mesh, has_merges, zperiodic and the surface meshes (not released here; the
  // mesh driver owns them), then releases the members.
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
  // [surface]: the surface meshes of the layered mesh build (not owned; 0 unused).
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

  // ---- The 3D domain: D3, built from the sheet and layer domains.
  // The surface step of sheet s (after prepare_sheets made the copies): the layer domain
  // below and the sheet go through the 2D analysis and the periodic edge pairing (shown for
  // review when asked), every live sheet joint takes its region's height (a merged region
  // the surface below's), edge midpoints take theirs, the bounds widen, and the aligned and
  // merged region lists of the sheet are filled.
  void domain_surface(int s, Evaluator& evaluator);
  // Builds D3 (joints, edges, loops, faces, bricks, alive flags, BC maps, materials, the
  // z pairing, the transforms and the variable activity). D3's records live in the problem
  // record; PDEData::domain becomes D3 while layered_domain stays this record.
  Domain& build_3d_domain(Evaluator& evaluator);
  // The 3D domain of the last build (null before one).
  Domain* d3() const;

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
  bool list_fragments(LVector& path, const Domain& D, const Domain& L, int e) const;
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
