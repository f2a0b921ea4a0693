// The 2D advancing-front mesher: fills the regions of a plane domain (or of one extrusion
// surface) with triangles. The front is a mesh of segments running counter-clockwise around
// the unmeshed part of a region; the rules cut corners, close small loops, link to nearby
// front nodes and fixed points, or advance a vertex into the region, each leaving a front
// whose every live node has one incoming and one outgoing segment.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/BString.h"

#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "mesh/BorderTree.h"
#include "meshgen/FrontIndex.h"
#include "meshgen/NodeFront.h"
#include "vector/BVector.h"
#include "vector/DVector.h"
#include "vector/LVector2.h"

class Evaluator;
class Tree;

class NodeFront2d : public NodeFront {
public:
  NodeFront2d(PDEData& job, CompMesh* target, Domain* domain, double spacing_a, double spacing_b);
  ~NodeFront2d() override;

  // ---- Front data and spacing.
  // Sizes the per-node arrays (and the front's parent array) to the front's node count.
  void node_resize();
  // A new front node at p moved onto the region's surface, with spacing s.
  int new_frontnode(DPoint3& p, Evaluator* evaluator, double s);
  // The local target spacing at p (border feature size, curvature limit, cap); false when
  // the surface could not be evaluated (s is then the border spacing) or the spacing is
  // not a positive finite number.
  bool fspace_feature2(double& s, const DPoint3& p, Evaluator* evaluator);
  // Lowers s so that no more than GRIDARC of surface arc falls in one spacing; false when
  // the surface could not be evaluated at p.
  bool local_curvature_limit(double& s, const DPoint3& p, Evaluator* evaluator);
  // Marches one local spacing from p0 along the unit direction; the distance travelled.
  double integrate_scale(const DPoint3& p0, const DPoint3& dir, DPoint3& end, Evaluator* evaluator, double s0);
  // Cosine, spacing, normal and advance direction of a live front node; marks it linkable.
  void vertex_data(int node, Evaluator* evaluator);
  // True when no live front segment but s1..s4 has its point closest to a-b inside the lens
  // of a-b.
  bool validate(const DPoint3& a, const DPoint3& b, int s1, int s2, int s3, int s4);
  // True when no live front node lies inside the triangle p, q, r (its sides and corners
  // excepted): a new cell must not cover a piece of the front that no new side crosses.
  bool empty_triangle(const DPoint3& p, const DPoint3& q, const DPoint3& r);
  // Reports every cell side without neighbour that ends at an interior node.
  void check_nabors();

  // ---- The moves.
  // The linkable live node of largest cosine (lowest number on ties), 0 when none.
  int pick_vertex(double& best, int& live);
  bool easy_links(int a, Evaluator* evaluator);
  bool link_vertex(int a, Evaluator* evaluator);
  bool close_link(int a, Evaluator* evaluator, double reach);
  bool advance2d(int a, Evaluator* evaluator, double climit);
  // What lies in front of p between q and r: a front node (positive), a fixed point (minus
  // its target node) or 0.
  int close_node(const DPoint3& p, const DPoint3& q, const DPoint3& r, int e1, int e2, int e3);
  // Distance from node a along dir to the first front segment ahead, at most the limit.
  double hit_wall(int a, const DPoint3& dir, int exclude, double limit);
  // An interior target node none of whose cells has two or more frozen vertices.
  bool movable(int node) const;

  // ---- Growth, pinched nodes and closure.
  // Adds the front segment p -> q (target nodes) of domain edge e; boundary pieces meeting
  // within tol share one front node. A piece shorter than tol makes no segment.
  void activate(int p, int q, int edge, double tol);
  // Gives every front node one incoming and one outgoing segment, splitting pinched nodes.
  bool bifurcate(Evaluator* evaluator);
  // (cosine, signed sine) of the turn at node i from segment h (ending at i) to l.
  void legangle2(double& c, double& s, int i, int h, int l) const;
  // Region r of sheet s of a layered domain takes over the mesh of its region (`Region::match`)
  // in the surface mesh of sheet s - 1: boundary nodes matched through the edges both sheets
  // share (`Edge::unified`), interior nodes copied and, unless the region is merged with the
  // sheet below, moved by one Newton step onto the current surface; then the cells. Curved
  // meshes test the copied cells for crossing surfaces. True; "Boundary Mismatch" when the
  // sheets do not match.
  bool align_sheet(int s, int r, Evaluator* evaluator);
  // Reports layer k as crossed at p when the current surface expression exceeds the earlier
  // one there.
  void test_crossing(const Tree* earlier, const Tree* current, const DPoint2& p, int k, Evaluator* evaluator);
  // Sweeps of the moves until a sweep makes none; the number of moves made.
  int linkup(Evaluator* evaluator);
  // Grows the front of region r to closure; true when it closed and no stop is pending.
  bool growfront2(const char* name, int r, Evaluator* evaluator);
  // The first point where two front segments cross, after activation; false when none.
  bool find_crossing(DPoint3& at);
  // A place next to the front where the front does not wind once around the region (loops
  // of one region laid over each other); false when none. Needs the resolved links.
  bool find_overlap(DPoint3& at);

  // ---- Meshing a domain.
  // Fills every include region of the domain; true when all closed and every link is sound.
  bool meshgen(const char* name, int surface, Evaluator* evaluator);
  // The signed boundary area of the include regions, as the target's area to mesh.
  void mesh_area();
  // After fixed point P split its cell: a cell of no area (P on a side) swaps that side with
  // the cell beyond it, so both are split at P.
  void on_side_swap(int P);
  // The area enclosed by region r's boundary (left edges counted +, right edges -).
  double region_area(int r) const;

  // ---- Smoothing of the finished mesh.
  // Relaxes the target mesh with the kind (1 stretch, 2 ideal apex, 3 barrier energy), then
  // alternates the subdivision and swap scan with relaxation while the scan changes cells
  // (at most 5 rounds); the cells changed, 0 when a stop is pending.
  int relax_hooks(int kind, const treeVECTOR& surfaces, const treeVECTOR& gradients, Evaluator* evaluator);
  // The same with the domain's surface and gradient lists.
  int relax_hooks(int kind, Evaluator* evaluator);

  // ---- Front navigation: the segment ending at (starting at) a node, and its other end.
  int incoming(int node) const;
  int outgoing(int node) const;
  int prev_node(int node) const;
  int next_node(int node) const;

  // Draws the target mesh around a cell; the console program draws nothing.
  void show_mesh(const DPoint3* marker, int cell);
  // Draws the front; the console program draws nothing.
  void show_shell(const DPoint3* marker, bool mark_ends);

  // The region's border spacings are searched through a tree built over the border list;
  // call after the border list changed.
  void border_changed();

  uint8_t curvature_limit = 0;
  double lens_factor = 1.0;
  double spacing_cap = 100.0;
  double largest_border_spacing = static_cast<double>(1e37f);
  // Cells a region's growth may make before it is taken to be overlaying cells: this many
  // times the cells its area holds at the smallest spacing met, plus room for the boundary.
  double cells_per_area_factor = 20.0;
  BVector linkable;
  LVector2 nearcells;
  DVector vcosine, vscale;
  DPoint3Vector protodir, vnorm;
  // Test switch: every search scans the whole front, as the reference the bins must match.
  bool use_scans = false;
  // The bins and vertex queue the searches use (built by `index_front`).
  FrontIndex index;
  // Bins the present front (a no-op when scans are in use).
  void index_front();
  // The fixed points the moves may link to: those of the region being meshed (set by
  // meshgen); without it every fixed point of the domain.
  LVector region_fixed;
  bool region_fixed_set = false;

  static constexpr const char* bad_link = "Bad Link at (%g,%g,%g)";
  static constexpr const char* broken_boundary = "Region %d Boundary is broken at (%g,%g,%g)";
  static constexpr const char* bifurcation_failure = "Region %d %s\nBifurcation Failure at (%g,%g,%g)";
  static constexpr const char* boundaries_cross = "Region %d Boundaries cross at (%g,%g,%g)";
  static constexpr const char* boundaries_overlap = "Region %d Boundaries overlap at (%g,%g,%g)";
  static constexpr const char* not_closed = "Frontal Mesh Not Closed\n%d Unlinked Joints at (%g,%g)";
  static constexpr const char* recursive_gridding =
      "Recursive Gridding at (%g,%g)\nThe gridder seems to be overlaying\nmultiple cells on the same area.";
  static constexpr const char* unlinked_node = "Unlinked Node at (%g,%g)!\nIs it Outside Domain?";
  static constexpr const char* boundary_mismatch = "Boundary Mismatch";
  static constexpr const char* duplicates_node = "Sheet %d Node %d Duplicates Node %d";
  // Retries of a surface gradient that cannot be evaluated at a pinched node.
  static constexpr int gradient_retries = 50;

private:
  // The region number and name messages about region r give.
  void region_label(int& number, BString& name) const;
  // Reports a message of a failed region: log, trace and pause (code 0).
  void region_failure(const char* text, const DPoint3& at);
  // The node named when front node first (of nodes up to count) has an odd number of
  // segments: the odd node at the point where one of the region's own paths stops without
  // closing, else first.
  int broken_node(int first, int count) const;
  // The bound on the moves of the current region (from its area), and its state.
  bool growth_exceeded(DPoint3& at);
  // Starts the bound of a growth from the present front.
  void start_growth();
  bool growing_ = false;
  double region_area_ = 0;
  double area_made_ = 0;  // mapped area of the cells made since growth began
  bool growth_failed_ = false;
  DPoint3 growth_at_;
  // The front nodes by position (cells of the merge tolerance), for activation's shared
  // nodes: the lowest-numbered live node within the tolerance, as a scan would find it.
  int shared_node(const DPoint3& p, double tol);
  std::unordered_map<uint64_t, std::vector<int>> point_bins_;
  double point_cell_ = 0;
  int point_covered_ = 0;
  // Re-bins a node and its two segments after its position or links changed.
  void refresh(int node);
  // A target node at p with spacing s and the region as its identifier.
  int new_target_node(const DPoint3& p, double s);
  void make_triangle(int a, int b, int c);
  // A triangle of target nodes in the region; its mapped area counts towards the bound.
  void add_triangle(int a, int b, int c);
  void push_to_surface(DPoint3& p, Evaluator* evaluator, double s) const;
  DPoint3 surface_normal(const DPoint3& p, Evaluator* evaluator) const;
  // The region's surface gradient at p; false when it cannot be evaluated there.
  bool gradient(const DPoint3& p, Evaluator* evaluator, DPoint3& g) const;
  // The spacing of a front node.
  double scale(int node) const;
  const DPoint3& fpos(int node) const;
  int parent_of(int node) const;
  BorderTree border_tree_;
  int border_region_ = -1;
  std::vector<int> work_;
};
