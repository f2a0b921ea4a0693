// One plot or export item of a script: everything its statement said (kind, expressions,
// qualifiers, ranges, file options), a link to its shared plot domain and the work vectors a
// frame is gathered in. The abstract base of the plot family; each kind overrides `do_plot`.
#pragma once

#include <cstdint>

#include "base/BString.h"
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
#include "vector/IVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

class Evaluator;
class FaceList;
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
  BStringVector expr_names;
  treeVECTOR at_points;
  BStringVector at_names;
  IVector at_index;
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

protected:
  // Copies the members a per-mode copy carries from `from` into this plot.
  void copy_settings(const Plot& from);
};
