// The plot domain of one or more plots: which part of the problem they cover (regions,
// layers, paths, surfaces, cut planes, zoom windows, deformed grids, coordinate arrays) and
// what is derived from it when they are drawn: the plot mesh, the window boxes and the marks
// of the computational entities the plot touches. Plots with equal domains share one base.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/BString.h"
#include "dense/DMatrix.h"
#include "geometry/DGeom.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DRect2.h"
#include "geometry/DRect3.h"
#include "plot/ValueRange.h"
#include "text/TextLoc.h"
#include "vector/BVector.h"
#include "vector/BitVector.h"
#include "vector/DVector.h"
#include "vector/LLVector.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

class BasisPoint;
class CoreMesh;
class Drawing;
class Evaluator;
class PDEData;
class Plot;
class PlotMesh;
class ServiceThreadVector;
class Tree;
class treeVECTOR;
class treeVECTOR2;

class PlotBase;
class Drawing;
class DVector2;

namespace plotbase {
// Bisection along a path between U (parameter a, region `region`) and V (parameter b) for
// the place where the region changes: ten midpoints at most, each located by walking the
// source mesh from the last cell found (from hint_u, or hint_v when region < 1). The ends
// move in place. `work`, `parameter` and `cell` get the last midpoint, its parameter and
// cell (0 when outside). True when the ends met to 1e-6 of their first distance.
bool bracket_1d(DPoint3& work, double& parameter, int& cell, CoreMesh& source, int hint_u, int hint_v,
                double& a, double& b, DPoint3& U, DPoint3& V, int region, Evaluator* eval);
// The same between two nodes of a chain plot mesh (their maps, abscissae and points; the
// nodes themselves are not moved).
bool bracket_1d(DPoint3& work, double& parameter, int& cell, CoreMesh& source, const PlotMesh& plot, int u,
                int v, Evaluator* eval);
}  // namespace plotbase

// The problem's plot bases, 1-based; the list owns them.
class PlotBaseList {
public:
  PlotBaseList();
  PlotBaseList(const PlotBaseList&) = delete;
  PlotBaseList& operator=(const PlotBaseList&) = delete;
  ~PlotBaseList();

  PlotBase* operator[](int i) const { return items[i]; }

  int32_t count = 0;
  int32_t limit = 0;
  PlotBase** items = nullptr;  // limit + 1 slots, element 0 unused
  int16_t owner = 0;           // creating thread
};

class PlotBase {
public:
  PlotBase(PDEData* problem, int pbasenum);
  PlotBase(const PlotBase&) = delete;
  PlotBase& operator=(const PlotBase&) = delete;
  // Frees the plot mesh, then the eight owned trees, then the vectors, sets and texts.
  ~PlotBase();

  // Resets the qualifier fields before the parser fills them from a plot statement.
  void pbinit(int npoints, int splittable, const TextLoc& where);

  // ---- The list.
  // A new base at the end of the list (grown by 32 when full), numbered by its position.
  static PlotBase* push(PlotBaseList& list, PDEData* problem);
  // max(limit, count) + 1 slots, never fewer than before; new slots null.
  static void resize(PlotBaseList& list, int count, int limit);
  // Destroys every base and frees the array.
  static void release(PlotBaseList& list);
  // Merges the newest base into the first earlier one with the same domain (destroying the
  // newest) and returns the base the plot is to use.
  static PlotBase* assign_plotbase(PlotBaseList& list);
  // Every plot mesh is out of date (the computational mesh changed).
  static void invalidate_plotmeshes(PlotBaseList& list);
  // The plot meshes of deformed grids are out of date (the solution changed).
  static void invalidate_ongrids(PlotBaseList& list);

  // Evaluates the ZOOM window into `zoombox` (nothing without a window); "Empty ZOOM Box(X)"
  // or "(Y)" when a 1D or 2D window misses the domain.
  void get_zoombox(Evaluator* eval);
  // Same domain as another base (the sharing rule of assign_plotbase).
  bool same_domain(const PlotBase& other) const;

  // A new plot mesh copied from the source mesh: all of it, or what the mark sets select.
  // Numbers are made dense; each node keeps its source position, each cell its source cell.
  PlotMesh* copy_pmesh(const CoreMesh& source, bool all);
  // The legs of copy_pmesh, after its cells.
  void copy_legs(const CoreMesh& source, bool all, PlotMesh& mesh, const LVector& cellmap);

  // ---- Building the plot mesh (PlotBaseValidate.cpp). Gives the base a current plot mesh
  // for a 2D or 3D problem; 0 when the build came out empty. A valid base and a matrix grid
  // return 1 untouched.
  bool validate_plotmesh(CoreMesh& mesh, Evaluator* eval);
  // The one-dimensional counterpart (paths, lineouts, 1D problems).
  bool validate_1d_plotmesh(CoreMesh& mesh, Evaluator* eval);
  // Its body: the path, the builder by kind of path, validity, axis label and gauge.
  bool build_1d_plotmesh(CoreMesh& mesh, Evaluator* eval);
  // The plot domain's axis labels.
  void fix_labels();
  // The cut plane of a 3D plot from its trees; the cut and surface builders of 3D problems.
  void infer_cutplane(Evaluator* eval);
  void pmesh_from_cut(CoreMesh& mesh, Evaluator* eval);
  void pmesh_from_surface(CoreMesh& mesh, Evaluator* eval);

  // ---- Plot meshes of 3D problems (PlotBaseSelect3D.cpp, PlotBaseTrim3D.cpp,
  // PlotBaseFlatCut.cpp, PlotBaseFlatSurface.cpp).
  // The tetrahedra the cut plane crosses, within the regions, layers and zoom window: the
  // four mark sets and `meshbox`. A zoomed window with too few cells widens by half its size
  // per side and pass, and stops once it covers every candidate cell.
  void map_3dcut_cells(const CoreMesh& mesh, Evaluator* eval);
  // The tetrahedra with a face on the plotted surface: `plotfaces`, `plotregions`, the mark
  // sets and `meshbox`.
  void map_3dsurface_cells(const CoreMesh& mesh);
  // Keeps the cells of a tetrahedron copy on the plot plane or surface (and in the window,
  // widened as in map_3dcut_cells) and compresses the copy.
  void trim_3d_plotmesh(PlotMesh& mesh, Evaluator* eval);
  // Splits tetrahedra larger than edge a (a > 0) or with a leg bulging more than b times its
  // chord (b > 0); a trim after every pass that split, at most refine_passes passes.
  void refine_3d_plotmesh(PlotMesh& mesh, Evaluator* eval, double a, double b);
  // The flat triangle mesh of the plane's sections through the live tetrahedra of the copy
  // (nodes within 0.001 h of the plane are moved onto it); it becomes `pmesh`.
  PlotMesh* flatten_3dcut(PlotMesh& mesh, double h);
  // A triangle of the flat mesh, turned to face along the cut normal: its number, negated
  // when b and c were exchanged; 0 for two equal nodes or a triangle already made.
  int flat_cell(PlotMesh& flat, int a, int b, int c, int region);
  // The flat mesh of the copy's faces on the plotted surface, at (x, y), counter-clockwise.
  PlotMesh* flatten_3dsurface(PlotMesh& mesh);
  // Side labels of a flat mesh: boundary sides 1, sides between two triangles of one
  // material 2 under FEATUREPLOT and 0 otherwise.
  void label_flat_sides(PlotMesh& flat) const;
  // The distance under which two points of the 3D plot meshes are one.
  double plot_tolerance(const CoreMesh& mesh) const;
  // Moves plot nodes off the symmetry axis of a cylindrical geometry (by its code).
  void off_axis2(int coordinate_system);
  // The same for 1D plot meshes, by the problem's own code (XCYLINDER and YCYLINDER only).
  void off_axis1();
  // Lays out the arrow grid of a vector plot.
  void vector_plot_mesh(Evaluator* eval);

  // ---- Straight FROM..TO paths (PlotBasePath.cpp).
  // Evaluates the path: end points, direction, length, the planes meeting in it, the axis
  // tag; "ZERO Length Plot Axis" at `where` when both ends coincide.
  void fromtopoints(const Tree* from, const Tree* to, const TextLoc& where, Evaluator* eval);
  // Signed distance of a point along the path from its first end.
  double elevation_project(const DPoint3& point) const;
  // Whether the path meets a live cell of a 2D or 3D mesh, within tolerance t.
  bool cut_cell(const CoreMesh& mesh, int cell, double t) const;
  // Whether a cell's region and layer pass the OnRegion and OnLayer selections.
  bool region_selected(const CoreMesh& mesh, int cell) const;
  // The cells, nodes, sides and legs the path meets.
  void map_lineplot_cells(const CoreMesh& mesh);
  // The abscissa of a plot node by the axis tag (its logarithm with `log`).
  double plot_spot(int node, bool log) const;
  // Widens the horizontal range of `fitbox` by one plot node.
  double boxer1(const DPoint3& point, double distance);

  // ---- One-dimensional plot meshes (PlotBaseLineout.cpp).
  // The plot mesh of a straight path: the met cells copied, the equal-segment chain laid
  // through them, region crossings placed, nodes numbered by abscissa, pen codes.
  void skewer_cells_overlay(CoreMesh& mesh, Evaluator* eval);
  // The chain of order x npointx equal segments through the source sub-mesh.
  void overlay_1d(PlotMesh& plot_mesh, PlotMesh& source, Evaluator* eval);
  // Nodes at the region crossings of the chain, and the axis marks.
  void pull_boundaries_1d(PlotMesh& plot_mesh, PlotMesh& source, Evaluator* eval);
  // Renumbers the nodes by abscissa (with `carry` also their flags, kinds, ids and maps).
  void order_pnodes(PlotMesh& plot_mesh, bool carry);
  // The grid plot of a 1D problem: the computational nodes and live segments themselves.
  void plotgrid_1d(const CoreMesh& mesh);
  // ---- Boundary paths (PlotBaseLoop.cpp): plots ON a loop or feature path of the domain,
  // against the distance travelled along it. One chain of plot segments per path edge.
  // The plot mesh along the path; returns its node count (0: no plot mesh, base invalid).
  int trace_loop(CoreMesh& mesh, Evaluator* eval);
  // Marks the cells along the path, fills `pathedges`, `rightnormal` and `eleng`; returns the
  // marked cell count. A path that marks nothing raises `no_path_cells`.
  int map_loop_cells(const CoreMesh& mesh);
  // Splits the sub-mesh's cells until their path sides are no longer than `bound`; cells
  // without a path side go.
  void refine_loop(PlotMesh& sub, double bound);
  // Walks the path edge by edge through the refined sub-mesh and builds `pmesh`.
  void loop_mesh(PlotMesh& sub, const CoreMesh& mesh);
  static constexpr const char* no_path_cells = "Plot path selects no cells!\nDid you mean to use a FEATURE?";
  // Features of plot domains not built yet, named in their not-built texts.
  static constexpr const char* cut_plane_not_built = "The plot on a 3D cut plane";
  static constexpr const char* surface_not_built = "The plot on a 3D surface";
  // Draws the curves of an elevation plot along the 1D plot mesh, then the path marks.
  void show_lineout(Drawing& drawing, DVector2& curves, DPoint2Vector& label_positions, bool nolabels,
                    double logfloor, double carety);

  // ---- Values along a 1D plot mesh (PlotBaseLineoutData.cpp, PlotBaseGridData.cpp).
  // Every plotted expression at every plot node, each node evaluated once in the first plot
  // cell holding it with the path's tangent and normal; one range over all expressions. An
  // expression whose row of `region_exprs` is empty is taken from `plain_exprs`. A fatal
  // signal inside ends the run; an evaluation error is raised at the expression.
  bool build_lineout_data(CoreMesh& mesh, DVector2& values, ValueRange& range, const treeVECTOR2& region_exprs,
                          Evaluator* eval, Evaluator* eval2, const treeVECTOR* plain_exprs = nullptr);
  // The grid plot of a 1D problem: each node's pos x becomes the expression's value there,
  // its ordinate its node number; the range spans 0 (or RANGE's lower value) to the node
  // count (or RANGE's upper value).
  void build_meshplot1(CoreMesh& mesh, DVector& ordinates, ValueRange& range, const treeVECTOR& exprs,
                       Evaluator* eval);

  // ---- 2D plot meshes from the computational mesh (PlotBaseMesh2D.cpp).
  // Marks the cell with its dimension + 1 nodes and sides.
  void include_cell(const CoreMesh& mesh, int cell);
  // Includes the cells under the four corners of box; corners[1..4] get their numbers (0
  // outside the mesh). `at` is the evaluator's location record.
  void include_box(CoreMesh& mesh, BasisPoint& at, int32_t* corners, const DRect2& box);
  // Marks the cells, nodes and sides of the computational mesh the plot shows.
  void map_2dplot_cells(CoreMesh& mesh, Evaluator* eval);
  // The plot mesh of a 2D problem: the marked part copied, refined, linearized, trimmed,
  // marked on interior boundaries and split along materials.
  void pmesh_from_cmesh(CoreMesh& mesh, Evaluator* eval);
  // Splits cells whose area exceeds h^2/2, at most refine_passes passes.
  static constexpr int refine_passes = 10;
  static void refine_2d_plotmesh(PlotMesh& plot_mesh, double h);
  // Least bytes one plot cell takes with its share of nodes and sides (a lower bound).
  static constexpr double plot_cell_bytes = 64;
  // Refuses, at the place that gave npointx, a refinement to h whose cells (the mesh's area
  // over h^2 / 2) the run's memory cannot hold.
  void check_refined_size(const PlotMesh& plot_mesh, double h) const;
  // Moves the plot nodes to the values of the grid's coordinate expressions.
  void deform_plot_mesh(CoreMesh& mesh, Evaluator* eval);
  // The rows x columns grid of a MATRIX plot (PlotBaseMatrixGrid.cpp).
  void build_matrixgrid(CoreMesh& mesh, int rows, int columns, Evaluator* eval);
  // The plot's first two expressions at a plot point of a computational cell, as (x, y, 0).
  DPoint3 gridmap(const DPoint3& point, int cell, const treeVECTOR2& exprs, Evaluator* eval);

  // ---- Plot data on the plot mesh (PlotBaseData.cpp).
  // One scalar value per plot node (or the matrix of a MATRIX plot with its grid); false
  // when a matrix has fewer than 2 rows or columns.
  bool build_contour_data(DVector& values, ValueRange& range, const treeVECTOR& exprs,
                          Evaluator* eval, bool weights, bool keeprange);
  // The node values of build_contour_data on the problem's worker team (PlotBaseDataTeam.cpp):
  // each node is evaluated in the first plot cell (in cell order) that holds it, at the point
  // the serial loop uses, and the range is taken in the serial loop's node order, so values,
  // range and the places of the extremes are the serial ones. False when the team cannot
  // take the work (no team of two or more, an evaluator of another kind, surface weights, a
  // matrix grid) or an evaluation failed; the caller then runs the serial loop, which raises
  // the failure where it does.
  bool team_contour_data(CoreMesh& mesh, DVector& values, ValueRange& range, const treeVECTOR& exprs,
                         Evaluator* eval, bool weights);
  // One plot-plane vector per plot node; the range is that of the vector length.
  void build_vector_data(CoreMesh& mesh, DPoint2Vector& values, ValueRange& range,
                         const treeVECTOR& exprs, Evaluator* eval);

  // ---- Contour drawing on a 2D plot mesh (ContourDraw.cpp, ContourPaint.cpp).
  // The lines of every level in the level colours; `tag` -1 no tags, 0 letter tags, n > 0
  // the set number before the letter. Then the boundary.
  void show_contours(Drawing& drawing, const DVector& values, const DVector& levels, DPoint2Vector& tag_points,
                     int tag, FILE* file);
  // Colour bands over every plot cell, then the boundary.
  void paint_contours(Drawing& drawing, const DVector& values, const DVector& levels, bool fixed);
  // Classifies the cells by colour band (logged) and appends to `list` the cells that span
  // several bands or have no neighbour in their band.
  void merge_paint_contours(Drawing& drawing, const DVector& values, const DVector& levels, LVector& list);
  // One field line from each start point, then the boundary.
  void show_field(Drawing& drawing, const DVector& values, const DPoint3Vector& starts, FILE* file);
  // The outer and interior boundary sides and the feature sides of the plot mesh.
  void show_boundary(Drawing& drawing);

  // ---- The plot-plane projection (PlotBaseProject.cpp).
  DPoint2 project(const DPoint3& point) const;
  DPoint3 unproject(const DPoint2& point) const;
  // Widens the x and y bounds of `zoombox` by the projection of a point.
  void project_corner(double x, double y, double z);
  // `zoombox` x and y from the projections of the box's eight corners.
  void project_box(const DRect3& box);

  // ---- Debug dumps.
  void print(FILE* file, const char* title) const;
  // The marked cells and nodes of the mesh, to the thread's log.
  void print_plot_map(const CoreMesh* mesh) const;

  // ---- The record.
  PDEData* pdelink = nullptr;
  int16_t threadindex = 0;
  // The worker team the plot mesh build may run on while the job thread builds this base
  // (null when it runs on one of the team's workers, or alone).
  ServiceThreadVector* build_team = nullptr;
  void* pdeaux = nullptr;  // the desktop program's link; null in the console program
  int32_t pbasenum = 0;
  int32_t npointx = 0, npointy = 0, npointz = 0;
  int32_t onloop = 0;
  int32_t onsurface = 0;
  int32_t numgroup = 0;
  NVector OnRegion;
  NVector OnLayer;
  LVector pathedges;
  uint8_t pvalid = 0;
  uint8_t oncutplane = 0;
  uint8_t zoomed = 0;
  uint8_t zoomfit = 0;
  uint8_t framed = 0;
  uint8_t framesmall = 0;
  uint8_t fromto = 0;
  uint8_t vectors = 0;
  uint8_t splittable = 0;
  uint8_t fullgrid = 0;
  uint8_t closed = 0;
  uint8_t byregion = 0;
  uint8_t arraygrid = 0;
  uint8_t matrixgrid = 0;
  uint8_t rightnormal = 0;
  uint8_t gridplot = 0;
  int32_t normaltag = 0, axistag = 0;
  int32_t cbasis = 0, pbasis = 0;
  Tree* zxtree = nullptr;  // the six ZOOM trees are not owned
  Tree* zytree = nullptr;
  Tree* zztree = nullptr;
  Tree* zdxtree = nullptr;
  Tree* zdytree = nullptr;
  Tree* zdztree = nullptr;
  DRect3 zoombox;
  DRect3 framebox;
  DRect2 keepbox;
  DRect2 fitbox;
  DRect2 plotbox;
  DPoint3 cfdelta;
  double vxspace = 0, vyspace = 0;
  BString filename, axlabel, aylabel;
  CoreMesh* refmesh = nullptr;  // not owned
  PlotMesh* pmesh = nullptr;    // owned
  Plot* plotlink = nullptr;     // not owned
  DVector surfweight;
  DPlane cutplane;
  Tree* cutplanetree = nullptr;    // owned
  Tree* cutplanenormal = nullptr;  // not owned
  Tree* xtree = nullptr;  // owned
  Tree* ytree = nullptr;  // owned
  Tree* gonxtree = nullptr;  // owned
  Tree* gonytree = nullptr;  // owned
  Tree* gonztree = nullptr;  // owned
  double pcoef[5] = {0, 0, 0, 0, 0};  // elements 1-4: unit normal and offset of a plane
  double qcoef[5] = {0, 0, 0, 0, 0};
  double eleng = 0, emin = 0, emax = 0, edist = 0;
  DPoint3 epoint1, epoint2, edir;
  DRect3 meshbox;
  Tree* fromtree = nullptr;  // owned
  Tree* totree = nullptr;    // owned
  TextLoc plotwhere;
  TextLoc zoomwhere;
  // What gave npointx (a selector's default or the POINTS qualifier) and where, for the
  // message that refuses a plot mesh the run cannot hold; null when not known.
  const char* npoint_name = nullptr;
  TextLoc npoint_where;
  NVector plotfaces;
  NVector plotregions;
  double pmatrix[7] = {0, 0, 0, 0, 0, 0, 0};  // elements 1-6: projection to the plot plane
  double bmatrix[7] = {0, 0, 0, 0, 0, 0, 0};  // and back
  // Working storage of the builders (the matrix and three vectors sized 4 at creation).
  DMatrix work_matrix;
  DVector work_vector1, work_vector2;
  LVector work_list;
  double work_scalars[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  BitVector cellmark, nodemark, sidemark;
  BitVector legmark;
  LVector pathmarks;
  LVector axismarks;
  DPoint3Vector vectorpoints;
  DVector node_scratch;  // per plot node: lineout abscissae, distances from the cut plane
  LVector vectorcells;
  BVector work_bytes1, work_bytes2;
  int32_t ccorners[5] = {0, 0, 0, 0, 0};  // elements 1-4: cell holding each keepbox corner
  int32_t pcorners[5] = {0, 0, 0, 0, 0};
  LVector work_list1;
  DVector grid_x, grid_y;  // coordinates of a matrix grid
  LLVector work_pairs1;
  LVector work_list2;
  DPoint3Vector work_points1, work_points2;
  BitVector work_bits1, work_bits2;
  LVector2 work_lists;
  LLVector work_pairs2;
};
