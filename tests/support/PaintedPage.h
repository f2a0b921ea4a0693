// Test and benchmark helper: the page of a painted contour plot of x^2 + y^2 on a square of
// 2 n^2 plot cells (20 levels, legend and labels), swapped into display lists as a window
// shows it.
#pragma once

#include <string>

#include "draw/Drawing.h"
#include "draw/PageList.h"
#include "plot/PlotMesh.h"
#include "support/ContourFrame.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

struct PaintedPage {
  TempDir dir;
  ContourFrame f;

  explicit PaintedPage(int n) : f(n) {
    using namespace tb;
    PDEData& p = *f.slot;
    p.problem_name = "painted";
    p.output_folder.assign_text((dir.path() + "/").c_str());
    f.plot_expression(add(mul(coord(1), coord(1)), mul(coord(2), coord(2))));
    ContourPlot& plot = *f.plot;
    plot.list_index = 1;
    plot.contours = 20;
    plot.painted = 1;
    plot.do_plot(1, &f.ev, &f.ev);
    // The plot hands its page over itself where a program swaps at once; else it is done here.
    if (DrawList::is_empty(page().data_list.get())) page().swap_lists();
  }
  PageList& page() { return *f.plot->drawing.page; }
  int cells() const { return f.base->pmesh ? f.base->pmesh->ncells : 0; }
};
