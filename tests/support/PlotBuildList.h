// Test and benchmark helper: framed plot bases of a problem placed in its plot-mesh build
// list (`mesh_bases`, `mesh_dims` 2, no plots), as get_mesh_list leaves them.
#pragma once

#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"

inline void add_framed_bases(PDEData& p, const DRect3* frames, int count, int npointx) {
  if (!p.plotbase_list) make_plot_lists(&p);
  p.mesh_bases.resize(0, count);
  p.mesh_dims.resize(count, count);
  p.mesh_base_plots.resize_all(count, 0);
  for (int i = 0; i < count; ++i) {
    PlotBase* b = PlotBase::push(*p.plotbase_list, &p);
    b->framed = 1;
    b->framebox = frames[i];
    b->npointx = npointx;
    p.mesh_bases.push(b->pbasenum);
    p.mesh_dims[i + 1] = 2;
  }
}
