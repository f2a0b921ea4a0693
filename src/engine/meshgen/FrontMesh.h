// The mesh of an advancing front: its cells are the faces of the front (segments of a 2D
// front, triangles of a 3D one) and every front node stands for a node of the parent mesh that
// receives the cells the front generates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "dense/BMatrix.h"
#include "dense/DMatrix.h"
#include "geometry/DGeom.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "mesh/BoxGrid.h"
#include "mesh/CompMesh.h"
#include "mesh/CoreMesh.h"
#include "meshgen/Taco.h"
#include "vector/BVector.h"
#include "vector/BitVector.h"
#include "vector/DVector.h"
#include "vector/LDVector.h"
#include "vector/LLVector.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

class Domain;
class FrontIndex;

class FrontMesh : public CoreMesh {
public:
  FrontMesh(PDEData* problem, int boxed, int parentcheck, double maxangle, double minangle);
  ~FrontMesh() override;

  // The parent column of the node report: "| Parent " for node 0, the parent number after.
  int print_node_extra(FILE* file, int node, int* width) override;
  void more_nodes(int n, int capacity) override;
  int new_node(const DPoint3& p, int bdid) override;
  void copy_node(int to, int from) override;
  void test_interrupt() override;
  void pause_quit(const char* message, int code) override;

  // Sizes every per-node and every per-cell member to the node and cell counts.
  void node_resize();
  void cell_resize();
  // A new live cell of region 0; the caller fills its vertices.
  int new_frontcell();
  // Compaction of a segment front; nonzero when anything moved.
  int front_compress2();
  // Removes segment a of a 2D front: the segment before it is extended to a's end node, and
  // a's start node dies with it.
  void remove(int segment);
  // Removes the null segments of a 2D front at up to six nodes (entries <= 0 are skipped): a
  // segment whose ends stand for one parent node.
  void null_check(int n1, int n2 = 0, int n3 = 0, int n4 = 0, int n5 = 0, int n6 = 0);
  // Clears a node's LIVE bit, keeping the live count.
  void kill_node(int node);

  // ---- Triangle front operations.
  // Compaction of a triangle front that carries its face tags, face planes and node box keys
  // with their entities; the advance data (protodir, ...) is left for the owner to recompute.
  int front_compress3();
  // Removes every pair of coinciding faces of opposite orientation at the node (the pair of
  // their tags goes to removedpairs); true when any pair went.
  bool check_facing_cells(int node, const LVector& tags);
  // Merges each live node into its first later node of the same parent.
  void merge_parents();
  // The connected parts of the front: chain k of nodechains and of cellchains; returns the
  // number of live nodes. A node or cell in two chains is reported through pause_quit.
  int build_chains(LVector2& nodechains, LVector2& cellchains);
  // Bins every node (live or not) into boxgrid and keeps its key in nodeboxloc.
  void build_boxes(const DRect3& box, int reach, double boxsize);
  // Checks the stored keys against the positions and the box lists against the stored keys,
  // logging and repairing every difference.
  void check_node_boxes();
  // The stored box key of a node (0 when the front is not binned).
  int node_key(int node) const;
  void set_node_key(int node, int key);

  // ---- Hit tests.
  // Ray parameter of the hit of P + u D with the face, from its normal side only, the hit point
  // within the triangle enlarged by tol (barycentric >= -tol); range when there is none.
  double hit_cell(int face, const DPoint3& P, const DPoint3& D, double range, double tol) const;
  // List 1: the node's faces; list 2: the faces of the near nodes that do not touch the node.
  void near_cells(int node, LVector2& lists, const LVector& nearnodes);
  // The faces within three spacing units ahead of the node along protodir into hits, their
  // distances in spacing units into hitdist.
  void find_hits(int node);
  // Whether a front edge, not of the triangle's own parents, crosses the triangle (n1, n2, n3)
  // or (n1, n2, Q); the boxes searched are those the caller gathered. The second counts only
  // edges that cross the plane strictly.
  bool cut_cell(int n1, int n2, int n3) const;
  bool cut_cellp(int n1, int n2, const DPoint3& Q) const;
  // The ray test of hit_cell against any face plane.
  static double plane_hit(const DFacePlane& f, const DPoint3& P, const DPoint3& D, double range, double tol);
  // The faces within three lengths L ahead of the face's centre along the unit direction D
  // into hits, their distances in units of L into hitdist.
  void find_hits_k(int face, const DPoint3& D, double L);

  // ---- Taco geometry.
  // The plane of a live face from its vertices; for every face of a live node.
  void face_data(int face);
  void nodal_face_data(int node);
  // Orders the node's faces and recomputes its near nodes.
  void rebuild_vertex(int node);
  // Near nodes, advance direction, target point, spacing unit and solid angle of a live node
  // (a node with two near nodes or fewer gets its near nodes only).
  void vertex_data(int node);
  // Walks one local spacing unit from P along the unit direction D in steps of 5 % of the
  // spacing; Q is the end point, the result its distance from P (0 for a zero direction). A
  // spacing that is not a positive number raises "Mesh spacing %g is not positive at ...".
  double integrate_scale(DPoint3& Q, const DPoint3& P, const DPoint3& D, double s0);
  // The dihedral angle across local edge i of the face and its neighbour there.
  double edge_taco_angle(int face, int edge) const;
  // Taco angles and linkable flags of the face's three edges (and of the neighbours' matching
  // edges); a face without a neighbour raises "Illegal Face Mesh (k2=0)".
  void rebuild_tacos(int face);
  void build_tacos();
  // Fills the taco of faces (n1, n2, n3) and (n3, n2, n4); returns its angle.
  double create_taco(Taco& taco, int n1, int n2, int n3, int n4);
  // The linkable taco of smallest angle (ties to the lowest face, then edge); false when none.
  bool pick_taco(Taco& taco);
  // Whether the taco's tetrahedron may be added: no front edge crosses its two new faces or
  // passes through the slim spindle around the new leg n1-n4, and (with parentcheck) the four
  // parent nodes do not all lie on one domain face.
  bool valid_taco(const Taco& taco);

  // ---- Linking tacos. The spacing wanted at a point comes from the parent mesh with the given
  // border list, border boxes (null: the unboxed form) and control list.
  double wanted_spacing(const DPoint3& p, const LDVector& border, BoxGrid* boxes, const NVector& controls);
  // The same from the region's own lists of the parent mesh and featureparams.
  double region_spacing(const DPoint3& p);
  // Closes linkable tacos in order of increasing angle while any is below maxangle; returns
  // the number closed (callers repeat while it is positive).
  int do_tacos(const LDVector& border, BoxGrid* boxes, const NVector& controls, int split);
  // Removes flat pockets: two coplanar faces of one orientation across an edge whose other
  // diagonal's two faces are present with the opposite orientation enclose no volume; the
  // edge is flipped and both pairs go. Returns the number of pockets removed.
  int flatten_pockets();
  // Checks one taco and closes it: 1 closed, 0 refused, or the result of pinchout.
  int link_taco(Taco& taco, const LDVector& border, BoxGrid* boxes, const NVector& controls, int split);
  // Closes the taco (n1, n2, n3), (n3, n2, n4) without any check; returns 1 (or pinchout's).
  int simple_taco(int n1, int n2, int n3, int n4);
  // Closes a taco whose outer nodes already share a front edge, cutting the front along that
  // edge (the faces on face2's side get copies of n1 and n4); false, nothing changed, when
  // the edge's faces cannot be matched.
  bool pinchout(Taco& taco);
  // Renames old to new in the fan of faces around old reachable from the face (depth first);
  // the vertices met go to renoded.
  void propagate_renode(int face, int old_node, int new_node);
  // Splits the front edge that the taco's new leg n1-n4 would cross near its middle (and the
  // parent leg under it); the new node or 0.
  int split_crossed_leg(Taco& taco);
  int split_crossed_leg(int n1, int n2, int n3, int n4);
  bool chop_taco(Taco& taco);
  // chop_taco over every linkable taco; the number of edges split.
  int chopup();
  // Reports every parent cell of the region that is flat or inverted, or holds a live front
  // node, to the thread's log (and the debug view); raises nothing.
  void link_check(const char* label, int node);

  // ---- Advancing the front.
  // Moves node n forward to its target point (snapped onto a fixed point of the domain that
  // lies there) and makes a tetrahedron on each of its faces with the new parent node as
  // apex, after the shape, proximity and crossing tests. 1 advanced, 0 refused (nothing
  // changed), -1 a tunnel was closed instead (only with the tunnel flag).
  int advance3d(int n, bool tunnel);
  // Fills the prism between one of node a's faces and a face facing it across a narrow gap
  // with three tetrahedra; -1 when closed, 0 when nothing was done.
  int advance_tunnel(int a);
  // The spacing the parent mesh asks for at p (its border lists and boxes of the region and
  // the feature parameters); `fallback` without a parent mesh.
  double spacing_at(const DPoint3& p, double fallback);
  // The faces hit by rays from the centre of `face` along D within 3 s, into hits and hitdist
  // (distances in units of s): the front's facing-face search, find_hits_k unless a caller
  // puts another in (tests use doubles). Without one no tunnel is ever found.
  std::function<void(FrontMesh& front, int face, const DPoint3& D, double s)> face_hits;
  // ---- Sheet links: the prisms between two sheets of front facing each other across a gap
  // thinner than the spacing (their faces tagged sheettag[0] and sheettag[1]).
  // Pairs every sheet face standing on a low right-angled wall with the face of the other
  // sheet opposite it and fills their prisms; the number of tetrahedra made.
  int sheet_links();
  // Fills the prism between face A from position i and face B from position j (oppositely
  // oriented, a0-b0, a1-b2, a2-b1 the lateral pairs) by the split of its lateral quads; the
  // number of tetrahedra made, 0 when no configuration matches.
  int sheet_link(int A, int i, int B, int j);
  // Reports a prism that closed with an unexpected count ("SHEET_LINK %03x FAILED!").
  void sheet_link_failed(int code);
  // The closing steps the prisms are made of: the simple taco on nodes (n1, n2, n3, n4), its
  // number of tetrahedra, and the split of the front edge crossed by a taco's new leg, the
  // new node or 0. The front's own simple_taco and split_crossed_leg unless replaced.
  std::function<int(FrontMesh& front, int n1, int n2, int n3, int n4)> taco_closer, leg_splitter;
  static constexpr const char* missing_22_link = "MISSING 2-2 LINK";
  static constexpr const char* missing_33_link = "MISSING 3-3 LINK";
  static constexpr const char* sheet_link_failure = "SHEET_LINK %03x FAILED!";
  static constexpr const char* no_sheet_closer = "Sheet links need the taco closing of the front";
private:
  // Adds the taco's tetrahedron to the parent mesh and turns face1 and face2 into its two
  // other faces, tags and neighbours included; returns the new tetrahedron.
  int close_taco(Taco& taco);
  bool cut_test(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, int x1, int x2, int x3, bool strict) const;
  // The faces of the gathered boxes' nodes, each once, not in `skip`, tested by hit_cell
  // from P along D within range into hits (distances in units of `unit`).
  void gathered_hits(const DPoint3& P, const DPoint3& D, double range, double unit, const LVector* skip);
  // Whether the ray P + u D (0 < u < range) can meet the plane N . x = D0 at all: from its
  // normal side, running against the normal, the plane within range.
  static bool plane_ahead(const DPoint3& N, double D0, const DPoint3& P, const DPoint3& D, double range);
  // The marks and the list of the faces gathered_hits has met; it clears the marks before
  // returning, so that they are clear between searches without a sweep over every face.
  BitVector hitmarks;
  std::vector<int32_t> hitmarked;
  // The gathered nodes and their face lists, the first passes of gathered_hits.
  std::vector<int32_t> hitnodes;
  std::vector<const LVector*> hitlists;
  // The gathered nodes cut_test walks (scratch of a const search, hence mutable).
  mutable std::vector<int32_t> cutnodes;

public:
  // Live nodes made by new_node and not yet killed (compaction keeps the count).
  int livenodes = 0;
  // The bins of a 2D mesher over this front (not owned): told of every segment that a
  // removal reshapes, rebuilt by a compaction.
  FrontIndex* index = nullptr;

  int16_t owner_thread = 0;
  CompMesh* parentmesh = nullptr;  // not owned
  Domain* frontdomain = nullptr;   // not owned
  int32_t region = 0;
  double excluderange = 0.5;
  double hitlimit = 1.0;
  double maxangle = 0, minangle = 0;
  int32_t sheettag[2] = {0, 0};
  int32_t keepapart[2] = {0, 0};
  uint8_t boxed = 0;
  uint8_t parentcheck = 0;
  LVector parent;
  NVector featureparams;
  DPoint3Vector protodir, protopos;
  DVector solidang, protoscale;
  LVector2 nearset;
  std::vector<DFacePlane> faceplane;  // 1-based: entry 0 unused
  // Each face's plane again, packed four doubles to a face beside faceplane (1-based, kept by
  // face_data, the compaction and cell_resize): the hit searches reject nearly every face from
  // it alone, so a search of a large front reads little more than these few bytes a face.
  struct FaceNormal {
    DPoint3 N;
    double D0 = 0;
  };
  std::vector<FaceNormal> facenormal;
  LVector facetag;
  DMatrix tacoangle;
  BVector linkable;
  BMatrix tacolink;
  LLVector reported;
  BitVector cellmarks;
  BoxGrid boxgrid;
  BVector nodeboxloc;
  LVector renoded;
  LVector2 nearcells;
  // The linkable face edges by angle (then face, then edge), kept by build_tacos and
  // rebuild_tacos so that pick_taco does not scan the front; entries whose link was cleared
  // or whose angle changed are dropped when they reach the top. Not ready: pick_taco scans.
  struct QueuedTaco {
    double angle;
    int32_t face;
    int32_t side;
  };
  std::vector<QueuedTaco> tacoqueue;
  bool tacoqueue_ready = false;
  bool use_tacoqueue = true;  // false: every pick scans the front (the reference)
  LVector hits;
  DVector hitdist;
  uint8_t dbg_frontmesh = 0;
};
