// One plot or export item of a script: everything its statement said (kind, expressions,
// qualifiers, ranges, file options), a link to its shared plot domain and the work vectors a
// frame is gathered in. The abstract base of the plot family; each kind overrides `do_plot`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/BString.h"
#include "base/OutputFile.h"
#include "draw/Drawing.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "expr/TreeVector.h"
#include "geometry/DPoint2Vector.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/DRect2.h"
#include "geometry/DRect3.h"
#include "plot/ValueRange.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/BVector.h"
#include "vector/IVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

class Evaluator;
class FaceList;
class LBVector;
class PDEData;
class PlotBase;
class PlotList;
class Tree;
struct HistorySave;

// The program's major version: the transfer version an export writes unless the script asks
// for an older one.
constexpr uint8_t program_major_version = 8;

// Plot kinds, the value of `Plot::kind` (0 and 9 are not used).
enum PlotKind : int {
  kind_elevation = 1,
  kind_grid1d = 2,   // the mesh of a one-dimensional problem
  kind_grid2 = 3,    // the mesh in two coordinate expressions
  kind_grid3_2d = 4, // the mesh in three coordinate expressions, 2D problem
  kind_grid3_3d = 5, // the mesh in three coordinate expressions, 3D problem
  kind_contour = 6,
  kind_surface = 7,
  kind_vector = 8,
  kind_history = 10,
  kind_summary = 11,
  kind_summary_listed = 12,
  kind_cdf = 13,
  kind_tecplot = 14,
  kind_table = 15,
  kind_transfer = 16,
  kind_vtk = 17,
  kind_vtklin = 18,
  kind_restart = 19,
  kind_glmesh = 20,
  kind_glcontour = 21,
  kind_glsurface = 22,
};

class Plot {
public:
  Plot();
  Plot(const Plot&) = delete;
  Plot& operator=(const Plot&) = delete;
  virtual ~Plot();

  // Draws (or exports) the plot for the problem's current state. `new_frame` starts a new frame
  // (the frame counter advances); the two evaluators belong to the calling thread and are
  // bound to the current solution (and mode).
  virtual void do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) = 0;

  // Stores the problem and kind and takes the problem's plotting defaults; every subclass
  // constructor calls it after the members are built.
  void Plot_init(int kind, PDEData* problem);

  // A new plot of the same kind and problem bound to eigenmode `mode`, carrying this plot's
  // script settings (deep copies of its trees) and sharing its plot base.
  Plot* replicate(int mode) const;

  // A new plot object of the kind's class for the problem, as the grammar actions and
  // `replicate` make them; null for kinds that have no class.
  static Plot* make_plot(int kind, PDEData* problem);

  // ---- The plot list.
  // Appends the plot (the list takes it) and returns its index, the new count.
  static int push(PlotList& list, Plot* plot);
  // Count as given, capacity the larger of the two; existing slots keep their plots.
  static void resize(PlotList& list, int count, int capacity);

  // ---- Histories across a re-definition between stages.
  static void save_histories(const PlotList& list, HistorySave& save, const LVector& stage_histories);
  static void restore_histories(PlotList& list, const HistorySave& save,
                                const LVector& stage_histories);

  // ---- Frame set-up helpers shared by every kind (PlotRange.cpp, PlotLabels.cpp).
  // Fits R for drawing: widens it by the data, spreads a near-constant range and cuts a
  // logarithmic value axis at `log_decades` below its top; returns the level count to use.
  int ranger(ValueRange& R, int n) const;
  // Integral of y over x, exact for the parabola through each consecutive triple; a last
  // single interval is a trapezoid; 0 with fewer than two points.
  static double simpsint(const DVector& x, const DVector& y);
  // The same rule along a path with the arc length as abscissa; an invalid point (flag 0)
  // ends a piece.
  static double simpsint_1(const DPoint3Vector& points, const DVector& values,
                           const BVector& valid);
  // The text, or the text in double quotes when it holds any of "+-*()".
  static BString quote_name(const char* text);
  // "Integral= " for one value, else "Integral(c)= " with the label character of value i.
  // `prefix` is "Line_", "Surf_", "Vol_", "Area_" or empty.
  static void integral_label(BString& text, const char* prefix, int i, int count);
  // The footer of a plot page after the status line: the mode with its eigenvalue and the
  // stage of a staged problem.
  void footer_text(BString& text, const char* status) const;
  // The integral prefix of this plot's kind in the problem's geometry.
  const char* integral_prefix(bool axisymmetric) const;

  static constexpr const char* no_pbase = "No Pbase!";
  static constexpr const char* zero_range = "Zero Range Specified!";
  static constexpr const char* at_not_found = "'AT' location not found!";
  // Prepares a frame: the mode, the frame counter (with new_frame), the plot's items, the
  // zoom box, `on_surface`, `fit_window`, the RANGE bounds and the pen width.
  void plot_setup(uint8_t new_frame, Evaluator* eval, Evaluator* eval2);
  // Writes the frame's EPS and SVG exports whose size is set. PNG and JPG pictures are not
  // written: the first frame that asks for one gives the not-built note for that format
  // ("PNG export is not built in this version: no .png file is written."), once per problem
  // record.
  void check_bmp();
  // Appends the position of every AT point to `at_coords`.
  void get_atpoints(Evaluator* eval);
  // The mesh node that stands for AT point j: a named point the analysis tied to a mesh node
  // (its `at_tags` entry); 0 for an expression point and for a named point on no joint of the
  // mesh, whose definition is then evaluated. A node beyond the mesh's nodes is the script
  // error `at_not_found` at the plot's position. Read only after the analysis has tagged the
  // points (until then a tag holds the point's parameter number).
  int at_node(int j) const;
  // The position of AT point j: its mesh node's, else the point expression evaluated by eval
  // in the problem's dimension.
  DPoint3 at_position(int j, Evaluator* eval) const;
  // Draws the header list (title, script and start time, banner) and the footer list (the
  // status line, mode and stage, the REPORT values evaluated with eval, the integrals).
  void plot_labels(uint8_t with_reports, const char* status, Evaluator* eval);
  // Substitute pages: one centred line in the warning colour (red). empty_plot selects the Data
  // list first; the others draw into the list selected at the time.
  static constexpr const char* empty_plot_text = "EMPTY PLOT DOMAIN";
  static constexpr const char* arithmetic_error_text = "ARITHMETIC ERROR";
  void empty_plot();
  // The frame of a plot whose domain holds no plot mesh: the empty page handed over and its
  // picture files written, so that the page asked for says why it is empty.
  void empty_frame(uint8_t new_frame);
  // Notes of parts of an item that are not built, each given once per item (the bits of
  // `not_built_notes`): the item's kind, the MESH qualifier.
  enum NotBuiltNote : uint8_t { note_kind = 1, note_mesh = 2 };
  void note_not_built(NotBuiltNote which, const char* feature);
  static constexpr const char* mesh_not_built = "Drawing the mesh under a plot (MESH)";
  // The script's word for the plot kind ("GRID" for every grid kind).
  static const char* kind_word(int kind);
  // Also sets the DEBUG switch DRAWING to 2, so the drawing that follows is traced.
  void plot_crash();

  // ---- Contour frames (ContourPlot.cpp). `window` is the plot window (x0, y0, x1, y1).
  // Draws the first (or only) set: levels (count > 0 fills `levels` with about count nice
  // levels; otherwise `levels` is used as it is), legend, frame, lines or bands, markers and
  // field lines. `extra_sets` is the number of sets drawn over it (0 or 1).
  void contour_plot(const DRect2& window, ValueRange& range, const DVector& values, DVector& levels, int count,
                    int extra_sets, Evaluator* eval);
  // Draws the second set over the first: lines only, its legend in column 2.
  void add_contour_plot(const DRect2& window, ValueRange& range, const DVector& values, DVector& levels,
                        int count);
  // Start points of `fieldlines` field lines along the plot domain's boundary path.
  void get_loop_points(Evaluator* eval);

  // ---- Surface, vector and GL surface frames (SurfacePlot.cpp, SurfaceShow.cpp,
  // VectorPlot.cpp, GLSurfacePlot.cpp, ViewString.cpp).
  // The 3D box over `window`, the view, the levels and legend, then show_surface of the first
  // set. `levels` is filled with about count levels when count > 0; otherwise it is the
  // script's level list, which fixes the range.
  void surface_plot(DVector& levels, int count);
  // The levels and legend of a surface frame into `levels` (m levels wanted, from ranger):
  // a level list (count <= 0) fixes the range; MESH gives title lines only and two
  // round-number bounds; a log value axis takes logarithmic levels.
  void surface_levels(DVector& chosen, int count, int m);
  // One surface frame, shared by the drawn and the GL surface kinds: the plot mesh and the
  // first value set, the window and integral, then (unless print only) the levels chosen from
  // the level list or the CONTOURS count and the frame drawn by `surface_plot`, or by
  // `glsurface_plot` when `gl`, with its labels; the export last.
  void surface_frame(uint8_t new_frame, Evaluator* eval, bool gl);
  // Projects every plot node once and paints the cells farthest first: colour bands of the
  // levels, or under MESH white front faces and grey back faces. `floor` is the least value
  // a logarithmic height takes.
  void show_surface(const DVector& values, const DVector& levels, double floor);
  // "viewpoint(x,y,deg)": the eye's plan position and elevation in degrees, 4 significant
  // digits each, as a VIEWPOINT clause would give the same view.
  static void view_string(BString& text, const Viewpoint& view);
  // Arrows of the nodal vectors at the plot base's arrow grid, coloured by magnitude band,
  // with the frame, the domain boundary and the magnitude legend.
  void vector_plot(const DRect2& window, ValueRange& range, const DPoint2Vector& vectors, DVector& levels,
                   int count);
  // GL height surface of the first set over the plot mesh (levels as for surface_plot).
  void glsurface_plot(DVector& levels, int count);
  // GL boundary surface of the listed faces painted by the first plotted value: vertices per
  // region colour, the value range widened by 0.005 of its span (a constant value: a span of
  // a tenth of its size, or 1 for zero, so every vertex takes level 1), levels and legend.
  void glcontour_plot(const LBVector& faces, Evaluator* eval, DVector& levels, int count);
  // Redraws a 3D grid plot (kind 5) or a surface plot (kind 7) in its new viewpoint into its
  // drawing; errors are logged and shown, and the drawing is repainted in any case.
  void redo_plot(void* window);
  // ---- Grid frames (MeshPlotGrid.cpp).
  // The plot mesh with node n at (values[1][n], values[2][n]): the window is `window` when
  // the plot base is zoomed or framed, else the extent (x range, y range) of the moved mesh;
  // the window used is kept in the base's `keepbox`. Painted by region or material, outlined
  // (NOLINES: only region or material borders and the outside), with node and cell numbers.
  void mesh_plot(const DRect2& window, const DVector2& values, const ValueRange& x_range, const ValueRange& y_range);

  // ---- Line plots: histories and array plots (PlotLine.cpp, PlotArray.cpp, SummaryPlot.cpp).
  static constexpr const char* illegal_plot_base = "Illegal Plot Base.";
  static constexpr const char* illegal_plot_data = "Illegal Plot Data";
  static constexpr const char* arrays_different_length = "ARRAYS are different length (%d : %d)";
  // Frame, axes and the first set of curves over the abscissa x. Tag position p (the group
  // character, '1') and letter position a (the curve's letter) shape each curve's tag; 0
  // leaves the place out. Colours are level colours c of `count`.
  void line_plot(const DRect2& box, const DVector& x, const DVector2& curves, const char* x_label, int p, int a,
                 int count);
  // Further curves on the frame line_plot drew: group character ch, colours from offset + 1.
  void add_line_plot(const DVector& x, const DVector2& curves, int ch, int p, int a, int offset, int count);
  // An ELEVATION ... VS item: array-valued expressions against the VS array or the index.
  void array_plot(ValueRange& range, Evaluator* eval);
  // The REPORT page: the title and one line per report, in one or two columns, and its export.
  void summary_plot(Evaluator* eval);
  // The values whose `keep` entry is set (all when keep is empty), 15-character fields of 12
  // significant digits, five to a line, a line end after every fifth and one after the last.
  static void print_fields(FILE* file, const DVector& values, const std::vector<bool>& keep);
  // The legend of a line plot: the heading and one line per expression text.
  void line_legend(const char* heading, bool letters_always);

  // ---- Line plots (ElevationDraw.cpp, LineoutExport.cpp).
  // Draws the curves of `values` against the plot domain's abscissa over the range, with the
  // red path marks at the foot of the frame and the path sketch in the label list.
  void elevation(ValueRange& range, DVector2& values);
  // The label list of a line plot: the domain outline, the path and its marks, the titles
  // and the legend "%c: %s" of the curves. Sets the domain's `closed`.
  void lineout_labeling(PlotBase& base);
  // One integral per curve along the plot mesh (2 pi r weights on SURF_ or VOL_INTEGRATE
  // in the plane axisymmetric geometries).
  void integrate_1dplot(DVector& result, const DVector2& curves);
  // The text export of a lineout: the plot nodes or EXPORT(P) resampled points, as a table
  // or by the FORMAT text.
  void print_lineout(const DVector2& curves, const DVector& integrals_in);

  // ---- 2D text export, plot integrals and log-scale checks (ContourExport.cpp,
  // ContourIntegral.cpp).
  static constexpr const char* too_many_table_functions = "Too Many Table Functions";
  static constexpr const char* negative_log_warning = "Negative %c reverts to Linear scale";
  static constexpr const char* negative_log_entry = "Negative %c (%g) reverts to Linear scale\n";
  static constexpr const char* vector_format = "#x #y   #1 #2";
  // The values of one set (n = 1) or two on a regular grid over the window, to the print file.
  void print_2dplot(const DRect2& window, const DVector2& sets, int n, Evaluator* eval);
  // The x and y components of nodal vectors on the same grid.
  void print_2dvector(const DRect2& window, const DPoint2Vector& vectors, Evaluator* eval);
  // Mode 0 scalar sets, mode 2 vectors.
  void print_2dplotx(const DRect2& window, const DVector2& sets, int n, const DPoint2Vector& vectors, int mode,
                     Evaluator* eval);
  // The integral of the nodal field over the plot mesh (axisymmetric weights with
  // SURF_INTEGRATE or VOL_INTEGRATE, surface weights on a surface base).
  double integrate_2dplot(const DVector& values, const DVector& weights) const;
  // Clears the log flags of the axes whose minimum is not positive (type 1 X, 2 X and Y,
  // 3 X, Y and the value axis), with a warning for each.
  void check_logs(int type, double x, double y, double z);

  // ---- Output files of a frame (PlotFiles.cpp, PlotText.cpp, PlotRecord.cpp).
  static constexpr const char* illegal_argument_index = "Illegal Argument Index";
  static constexpr const char* cant_open_export = "Can't open Export FILE %s\n";
  // Builds `file_name`: the output folder, the FILE name or the plot's number and the problem
  // name, the series suffix (mode, stage or frame) unless `no_series`, and the extension.
  // `number_mode` 1 puts the plot's number into the extension, 2 after the name.
  void print_file_name(const char* ext, uint8_t no_series, int number_mode, int frame);
  static constexpr const char* cant_write_export = "Can't write Export FILE %s: %s\n";
  // The ".p" print file and the ".tbl" table file of a frame, appended to for a later frame
  // of a MERGE plot; null (after the report) when the file cannot be opened. The stream is
  // that of `text_output`: the file appears (or the frame is appended) only when
  // close_text_file finishes it, so a stop or error while writing leaves the last whole file.
  FILE* get_print_file(int frame);
  FILE* get_table_file(int frame);
  // Appends "Writing:" and the base name of `file_name` to the run-status pad and returns the
  // first of the two lines (0 in the console program, where nothing is shown).
  int report_filename();
  // Finishes the open print or table file; a failed write is reported as an open failure is
  // (log and pause box) and leaves the earlier file. False when nothing was written.
  bool close_text_file();
  // The "{ ... }" header block of a text export (nothing with NOHEADER or without a file).
  void print_header(FILE* file, uint8_t pairs);
  // One line laid out by the FORMAT text: coordinates of the space point S and plot-plane
  // point P, distance, time and the values; "Illegal Argument Index" at `where`.
  void print_point(FILE* file, const DPoint2& P, const DPoint3& S, const DVector& vals,
                   const BString& fmt, double distance, double time, const TextLoc& where,
                   uint8_t exterior);
  // The column-heading line matching the FORMAT text.
  void print_prototype(FILE* file, const BString& fmt, const TextLoc& where, uint8_t pairs);

  // Appends the plot's record to the job's plot record file: record number, plot index, mode
  // and frame (16 bits each), the title (" #m" added in an eigenvalue problem), one attribute
  // (the kind) and the canvas's lists with ids 4n .. 4n+3, n = `record_id`.
  void write_pgx();
  // The eigenvalue page's record: words 1 (record number), 1 (plot index), 0 (mode), 1
  // (frame), the title "Eigenvalues:", no attributes, then the canvas's lists with id 1.
  void write_eig_record();
  // The group of a plot pass on the problem's plot record file: the group header, the
  // record of `lead` (the eigenvalue page) when given, the record of every listed plot and
  // the end word, appended in one piece and flushed.
  static void write_group(PDEData& problem, const LVector& list, int count, Plot* lead = nullptr);

  // ---- The record (field order is the record's).
  PDEData* problem = nullptr;
  int16_t thread_index = 0;
  uint8_t on_surface = 0;
  uint8_t fit_window = 0;
  uint8_t acumesh = 0;  // exports: the item was ACUMESH
  uint8_t stages = 0;
  uint8_t versus = 0;
  uint8_t traces = 0;
  uint8_t minmax = 0;
  uint8_t transfer_version = 0;  // exports: transfer file version 6, 7 or 8
  uint8_t dropout = 0;
  uint8_t contour_fieldlines = 0;
  uint8_t fieldlines_only = 0;
  uint8_t fixed_range = 0;
  uint8_t flux_spacing = 0;
  uint8_t has_format = 0;
  uint8_t integrate = 0;
  uint8_t monitor = 0;
  uint8_t labelcells = 0, labelnodes = 0;
  uint8_t free_aspect = 0;
  uint8_t merge = 0;
  uint8_t noheader = 0;
  uint8_t nolines = 0, norm = 0, notags = 0, notips = 0;
  uint8_t painted = 0;
  uint8_t paint_regions = 0;
  uint8_t export_ = 0;  // the script's EXPORT or PRINT (a keyword of C++ otherwise)
  uint8_t print_only = 0;
  uint8_t mesh = 0;
  uint8_t has_versus_expr = 0;
  uint8_t integral_surface = 0;
  uint8_t mode_history = 0;
  int16_t log_decades = 0;
  int16_t fieldlines = 0;
  int16_t contours = 0;
  int16_t export_points[3] = {0, 0, 0};
  int16_t plot_index = 0;
  uint16_t mode = 0;
  int16_t list_index = 0;
  uint16_t pane = 0;
  int16_t penwidth = 0, font = 0;
  int16_t png_size = 0, svg_size = 0, jpg_size = 0, emf_size = 0, eps_size = 0;
  int16_t png_pen = 0, svg_pen = 0, jpg_pen = 0, emf_pen = 0, eps_pen = 0;
  int32_t sequence = 0;
  int32_t record_id = 0;
  PlotBase* plotbase = nullptr;  // shared, not owned
  Drawing drawing;               // the plot's canvas; its style is `style`
  int32_t kind = 0;
  PlotStyle style;
  uint8_t logscale = 0;  // 1 X axis, 2 Y axis, 4 value axis logarithmic
  DRect2 window;
  TextLoc position;
  TextLoc format_position;
  BString file_name;
  OutputFile text_output;  // the print or table file being written (see get_print_file)
  BString file_spec;
  BString format;
  BString value_text;
  BStringVector titles;
  DVector level_list;
  Viewpoint viewpoint;  // VIEWPOINT and the view angles of 3D plots
  ValueRange value_range;
  Tree* range_min = nullptr;  // owned
  Tree* range_max = nullptr;  // owned
  ValueRange second_range;
  ValueRange third_range;
  BStringVector report_names;
  treeVECTOR2 report_exprs;
  treeVECTOR2 report_values;
  treeVECTOR exprs;
  treeVECTOR2 region_exprs;
  LVector2 expr_complexity;   // [expression][region] node counts of region_exprs, -1 not analysed
  NVector param_dependencies;  // the parameters the expressions use
  uint8_t regional_params = 0;  // one of them has regional definitions
  BStringVector expr_names;
  treeVECTOR at_points;
  BStringVector at_names;
  IVector at_index;  // per AT point: the named point's parameter number, 0 for an expression
  // Per AT point: the named point's parameter number as parsed (positive: the analysis ties
  // it to a mesh node), then the mesh node at the joint where the point lies, 0 when none.
  LVector at_tags;
  BString abscissa_label;
  Tree* versus_expr = nullptr;  // owned
  DVector plot_times;
  DPoint3Vector at_coords;
  NVector fits;
  DVector2 values;
  DVector integrals;
  DVector levels;
  FaceList* faces = nullptr;
  const Plot* source = nullptr;
  // Work members of the kind bodies.
  LVector2 work_lists;
  NVector work_marks;
  uint8_t work_flag = 0;
  DPoint2Vector tag_points;
  DRect3 box3d;
  uint8_t not_built_notes = 0;  // the NotBuiltNote bits given (plots are drawn on one thread)

protected:
  // Opens `file_name` for writing or appending; reports a failure through the pause box.
  FILE* open_text_file(bool append);
  void substitute_page(const char* message);
  // Copies the members a per-mode copy carries from `from` into this plot.
  void copy_settings(const Plot& from);
};

// The rectangle scaled by s about its centre (centre +- half-extent x s).
DRect2 scale_rect(const DRect2& r, double s);
