// The redraw of a page-projected 3D plot after its view was turned: the 3D grid plot's
// painter or the surface plot drawn again from the new viewpoint into the plot's own drawing.
#include <cstdio>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/DrawList.h"
#include "draw/FDrawing.h"
#include "draw/FaceList.h"
#include "plot/Plot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
constexpr const char* illegal_rotation = "illegal rotation request";
constexpr const char* redo_title = "Redo_Plot";
}  // namespace

void Plot::redo_plot(void* window) {
  TraceGuard trace(find_thread_record(-1), "Plot::redo_plot");
  // A null window keeps the one the drawing already has.
  if (window) drawing.window = static_cast<DrawingWindow*>(window);
  drawing.select_list(list_data);
  try {
    switch (kind) {
      case kind_grid3_3d: {
        if (faces) faces->draw(drawing, viewpoint, true);
        BString view;
        view_string(view, viewpoint);
        // The view text is the last title only while the legend is drawn; removing it afterwards
        // keeps repeated turns from piling up view lines.
        titles.push_text(view.c_str());
        drawing.select_list(list_label);
        drawing.contour_legend(DVector(), false, false, false, titles, 0, 0, 0);
        titles.remove(titles.length());
        break;
      }
      case kind_surface:
        // Listed levels take precedence and go with a count of 0; otherwise the plot's levels and
        // its contours value are used.
        if (level_list.length > 0)
          surface_plot(level_list, 0);
        else
          surface_plot(levels, contours);
        break;
      default:
        Dialog::pause_quit(nullptr, problem ? problem->problem_name : "", illegal_rotation);
        break;
    }
  } catch (const RTException& e) {
    // A null message becomes empty text, since both the %s below and the dialog receive it.
    const char* message = e.message() ? e.message() : "";
    ThreadRecord* r = find_thread_record(-1);
    if (r && r->log_file) std::fprintf(r->log_file, "Redo_Plot Runtime Exception: %s\n", message);
    Dialog::askok(nullptr, redo_title, message);
  }
  // The grid case leaves the label list selected, so the data list is chosen again before the
  // swap. This stands after the catch, so a redraw ended by an RTException is also swapped and
  // refreshed.
  drawing.select_list(list_data);
  if (drawing.current_list) drawing.current_list->swap();
  FDrawing::refresh(drawing);
}
