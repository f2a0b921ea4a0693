// The curves of an elevation plot along a base's 1D plot mesh: one pen colour and letter per
// curve, pieces broken where the chain breaks (the mesh's pen codes), then the path marks.
#include <algorithm>

#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "draw/PlotStyle.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "vector/DVector2.h"

void PlotBase::show_lineout(Drawing& drawing, DVector2& curves, DPoint2Vector& label_positions, bool nolabels,
                            double logfloor, double carety) {
  TRACE_ROUTINE("PlotBase::show_lineout");
  const PlotMesh& m = *pmesh;
  const int n = m.nnodes;
  node_scratch.resize(n, n);
  for (int i = 1; i <= n; ++i) node_scratch[i] = plot_spot(i, false);
  drawing.clip(drawing.frame_box);
  const int count = curves.length;
  for (int i = 1; i <= count; ++i) {
    const int colour = PlotStyle::level_colour(drawing.style, i, count);
    drawing.pen_color(colour);
    drawing.text_color(colour, 1);
    // Without labels no letter is placed (nor a place taken from the later curves).
    const char label[2] = {static_cast<char>(label_char_alnum(i)), 0};
    DVector& values = curves[i];
    if (drawing.log_y)
      for (int k = 1; k <= values.length; ++k) values[k] = std::max(values[k], logfloor);
    // The pen codes end a piece at a chain's last node, so holes in the path stay open.
    drawing.curve_pieces_xy(node_scratch, values, label_positions, nolabels ? nullptr : label, m.linemark);
  }
  drawing.unclip();
  drawing.text_color(drawing.style ? drawing.style->text_colour : 0, 0);
  for (int k = 1; k <= pathmarks.length; ++k)
    drawing.text_xy("^", plot_spot(pathmarks[k], drawing.log_x != 0), carety);
}
