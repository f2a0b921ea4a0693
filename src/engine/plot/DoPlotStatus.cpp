// The run-status pictures: the mesh being built, the domain before a mesh exists, and the
// redraw of the last one. The console program gives no status drawing, so there a picture is
// neither drawn nor remembered; the mesh and the domain are only read (they are const here),
// and no lock is taken, so a caller may hold the plot lock or be in the middle of a mesh build.
// With a status drawing (a program with a status pane, or a test) the domain view is drawn.
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/Palette.h"
#include "geometry/DPoint.h"
#include "plot/DoPlot.h"
#include "problem/PDEData.h"

namespace DoPlot {

namespace {
constexpr int marker_size = 50;
}  // namespace

void status_mesh(PDEData&, const CoreMesh*, int, const char*, int, int, int, int, int) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::status_mesh");
}

void show_status_view(PDEData& problem, const Domain* domain, const char* caption, int, int, const DPoint3* marker) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::show_status_view");
  if (!problem.status_drawing || !domain) return;
  Drawing& d = *problem.status_drawing;
  d.select_list(list_data);
  // The plane picture of the domain (a layered domain shows its base plane).
  const DRect2 box = domain->xy_box();
  d.set_window(box, true);
  domain->show_domain(d, box, 0, false);
  if (marker) {
    d.text_align(0.5f, 0.5f);
    d.text_font_size(marker_size, 0);
    d.text_at(DPoint2{marker->x, marker->y}, "X");
  }
  if (caption) {
    d.text_color(process_palette().black, 0);
    d.title_font(0);
    d.text_align(0, 0);
    d.text_at(DPoint2{box.xmin + 0.1 * (box.xmax - box.xmin), box.ymax}, caption);
  }
  FDrawing::swap_redraw(d);
}

void redraw_status_mesh(PDEData&) { TraceGuard trace(find_thread_record(-1), "DoPlot::redraw_status_mesh"); }

}  // namespace DoPlot
