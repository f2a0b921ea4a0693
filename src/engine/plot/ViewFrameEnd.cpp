// Closing a 3D plot frame under the text of its viewpoint.
#include "plot/ViewFrameEnd.h"

#include "draw/FDrawing.h"
#include "plot/Plot.h"

// Finishes a view's frame by lending its legend one extra title: the viewpoint text is pushed
// after the labels are done and stays only until the legend is drawn and the frame swapped in.
void end_view_frame(Plot& plot, uint8_t new_frame, bool rotatable, Evaluator* eval) {
  plot.plot_labels(1, nullptr, eval);
  BString view;
  Plot::view_string(view, plot.viewpoint);
  plot.titles.push_text(view.c_str());
  plot.drawing.select_list(list_label);
  plot.drawing.contour_legend(DVector(), false, false, false, plot.titles, 0, 0, 0);
  FDrawing::set_rotatable(plot.drawing, rotatable);
  FDrawing::swap_redraw(plot.drawing);
  if (new_frame) plot.check_bmp();
  // Without this removal every redraw would leave one more viewpoint line in the titles.
  plot.titles.remove(plot.titles.length());
}
