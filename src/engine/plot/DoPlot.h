// The job thread's plot passes: monitors, plots and exports drawn for a list of plot indices,
// the plot-mesh preparation of a pass and the status line that ends every plot page.
#pragma once

#include <cstdint>

#include "base/BString.h"
#include "base/ThreadRecord.h"
#include "expr/TreeVector.h"
#include "vector/LBVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class CoreMesh;
class Domain;
class Drawing;
class Evaluator;
class FaceList;
class PDEData;
class Plot;
class PlotBase;
struct DPoint3;
class ServiceThreadVector;
class SolutionSet;
struct Viewpoint;

namespace DoPlot {
constexpr const char* export_in_plotlist = "Export in plotlist";
constexpr const char* type_not_handled = "Plot type not handled in Show_Plots!";
constexpr const char* pause_text = "Pause";
constexpr const char* wait_label = "Wait for Plot Action";  // the gauge while a pass waits for the plot lock

// The millisecond clock of the monitor interval (GlobalData::clock_ms unless replaced).
extern uint32_t (*clock)();

// Draws the monitors of list unless the last pass ended less than `interval` ms ago (and
// BUSYMONITOR is off); returns the ms spent drawing, 0 when nothing was drawn.
int show_monitors(PDEData& problem, const LVector& list, unsigned interval);
// Draws the plots of list, then records every frame in the plot record file as one group.
void show_plots(PDEData& problem, const LVector& list);
// The plot pass of an eigenvalue problem: the PLOTS of each mode, mode by mode, on that mode's
// eigenvector, then the plots of no mode; one group in the plot record file, mode 1 first.
// The eigenvalue page opens the group.
void show_eig_plots(PDEData& problem);
// The eigenmode monitors the eigenvalue drivers show between passes: the eigenvalue page and
// the MONITORS mode by mode, never recorded.
void show_eig_monitors(PDEData& problem);
// Composes the eigenvalue page (the modal SUMMARY's page when the script has one, else its
// own canvas): "Eigenvalues:" and one "Mode %3d: " line per mode, or the summary's reports,
// those of no mode once above the mode lines. With record the summary's EPS and SVG are
// written and the thread's log notes the record; the caller writes the record in its group.
// The caller holds the plot lock.
void eig_list(PDEData& problem, uint8_t record);
// The page eig_list draws on (null before the first page).
Plot* eig_page(PDEData& problem);
// Runs the exports of list (mode by mode in an eigenvalue problem); records nothing.
void do_exports(PDEData& problem, const LVector& list);
// Collects the plot bases the listed plots need a plot mesh on (`mesh_bases`, `mesh_dims`,
// `mesh_base_plots`) and starts the progress gauge with bases + plots.
void get_mesh_list(PDEData& problem, const LVector& list, const char* label, Evaluator* eval);
// The plot-mesh worker: builds the bases of entries first..last of the problem's build list
// (`mesh_bases`, `mesh_dims`, `mesh_base_plots`) with an evaluator of its own, released on
// every exit. data is the PDEData.
void plotbasethread(void* data, int first, int last, int worker, ThreadIndex index);
// Builds every base of the build list: one entry per work item on the team's workers when a
// team is given, else one after another on the calling thread with eval. A failed build does
// not stop the others; the last error is raised when all are done.
void build_mesh_list(PDEData& problem, ServiceThreadVector* team, Evaluator* eval);
// Appends to every history of the given abscissa kind ('T' time, 'S' stage) its values at x
// (the time or the stage number), evaluated on set with ev; 'T' also extends history_times.
void history_point(PDEData& problem, SolutionSet* set, Evaluator& ev, char kind, double x);
// "name:  Cycle=..  Time=..  dt=.." (time-dependent) or "name:  Grid#n", then the basis order,
// node and cell counts and the RMS error.
void status_line(PDEData& problem, BString& text, BString& work);

// 3D pictures of a mesh (plot/DoPlot3DMesh.cpp).
// The number of regions (by region) or materials of the mesh's domain, or the largest number
// a live cell carries when that is greater: the colour count of a painted picture.
int colour_count(const CoreMesh& mesh, bool by_region);
// The triangles of a surface mesh (a mesh of triangles, seen in space) into the painter, each
// mesh node one painter point: white, or with paint the level colour of the fixed colour
// (when > 0), else of the cell's region (by_region) or material, of `colours`.
void map_surface_triangles(const CoreMesh& mesh, Drawing& drawing, FaceList& painter, bool paint, bool by_region,
                           int fixed_colour, int colours);
// The whole 3D picture of a mesh into the drawing's data list: the painted faces in a box
// seen from the viewpoint, with the axis names "X", "Y", "Z" (cartesian) or the problem's
// coordinate names; colours 0 counts the regions (by_region) or materials; faces set leaves
// out the faces turned away. Nothing is drawn when the picture has two points or fewer.
void show_3d_mesh(const CoreMesh& mesh, Drawing& drawing, Viewpoint& view, Evaluator* eval, bool cartesian,
                  bool paint, bool by_region, int region, int layer, int colours, int fixed_colour, bool faces);
// The same with the three axis names given (a mesh read back without its problem).
void show_3d_mesh(const CoreMesh& mesh, Drawing& drawing, Viewpoint& view, Evaluator* eval, const BString (&names)[3],
                  bool paint, bool by_region, int region, int layer, int colours, int fixed_colour, bool faces);

// The boundary of a tetrahedral mesh (plot/DoPlotSurface.cpp).
// The faces (cell, local face 1..4) of the live cells, in cell and face order, that have no
// neighbour (or an image link) or whose neighbour lies outside the selection: with neither
// list every outer face; with regions only the base regions listed; with layers only the
// layers listed; with both the 3D regions whose base region and layer are both listed (none
// such: the list is left empty).
void surface_list(const CoreMesh& mesh, LBVector& faces, const NVector& regions, const NVector& layers);
// The faces as painter triangles (six points when the mesh keeps its legs, midside k opposite
// corner k), each mesh node and leg one point: white, or with paint the level colour of the
// fixed colour (> 0), region (by_region) or material of `colours`. With evaluate the points
// are the values of the three per-region coordinate lists, else the node positions and the
// cell's leg midpoints (on the curved face for a curved cell). Shaded when done.
void map_plot_surface(const CoreMesh& mesh, Drawing& drawing, FaceList& painter, const treeVECTOR* const* coords,
                      const LBVector& faces, bool evaluate, bool paint, bool by_region, int fixed_colour,
                      int colours, Evaluator* eval);
// The same for the GL views: every face coloured by region or material, its region in the
// painter's per-face list and its colour among the colours used; the points are the values
// of the three per-region lists when x is given.
void map_plot_surface(const CoreMesh& mesh, Drawing& drawing, FaceList& painter, const LBVector& faces,
                      const treeVECTOR* x, const treeVECTOR* y, const treeVECTOR* z, bool by_region, int colours,
                      Evaluator* eval);
// The grid plot of a 3D problem: the boundary within the plot domain's ON REGION and ON
// LAYER lists in the plot's painter, moved to its three coordinate expressions, framed by the
// FRAME box when given, drawn from the plot's viewpoint. False when no face is left.
bool show_mesh_surface(const CoreMesh& mesh, Drawing& drawing, Plot& plot, PlotBase& base, const char* x,
                       const char* y, const char* z, Evaluator* eval);

// Status pictures of the run-status panel (plot/DoPlotStatus.cpp). The console program has no
// status panel: it draws nothing, remembers nothing and only reads its arguments, so meshers
// and refinement may call them with a mesh that is still being built.
// The mesh being built (mode 0: the mesh's dimension, 1: no picture, 3: the 3D picture).
void status_mesh(PDEData& problem, const CoreMesh* mesh, int mode, const char* caption, int region, int layer,
                 int colours, int fixed_colour, int faces);
// The problem's domain, with an optional caption and an "X" at the marker (may be null).
void show_status_view(PDEData& problem, const Domain* domain, const char* caption, int first, int second,
                      const DPoint3* marker);
// The last status picture again (after a refinement or a rotation); nothing when none was shown.
void redraw_status_mesh(PDEData& problem);
// One region's cells of a 2D mesh being built, framed on the domain, with the label at the
// frame's lower left; remembered as a picture of the whole mesh with the label as caption.
void status_region(PDEData& problem, const CoreMesh* mesh, int region, const char* label);
}  // namespace DoPlot
