// The grid plot of a one-dimensional problem (mesh plot kind 2): a frame whose mesh cannot be
// validated draws nothing and leaves the picture shown before it as it was.
#include <gtest/gtest.h>

#include "draw/FDrawing.h"
#include "draw/PageList.h"
#include "plot/MeshPlot.h"
#include "support/DrawTexts.h"
#include "support/PlotSquare.h"

TEST(MeshPlotGrid1D, AFrameWithoutAValidMeshKeepsThePreviousPicture) {
  PlotSquare sq(2);
  MeshPlot plot(kind_grid1d, sq.slot.get());
  plot.plotbase = &sq.base;
  sq.base.gridplot = 1;
  // The picture of an earlier frame, handed over.
  plot.drawing.select_list(list_data);
  plot.drawing.text_xy("earlier", 0.5, 0.5);
  FDrawing::swap_redraw(plot.drawing);
  ASSERT_EQ(shown_texts(*plot.drawing.page->data_list), std::vector<std::string>{"earlier"});
  sq.slot->mesh = nullptr;  // no mesh to validate
  plot.do_plot(1, &sq.ev, nullptr);
  EXPECT_EQ(shown_texts(*plot.drawing.page->data_list), std::vector<std::string>{"earlier"});
  EXPECT_TRUE(printed_texts(*plot.drawing.page->data_list).empty());
}
