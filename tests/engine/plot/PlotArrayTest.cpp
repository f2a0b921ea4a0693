// Array plots: a VS abscissa or a plotted expression that is not an array value stops the
// plot with its script error before anything is drawn or written.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/RTException.h"
#include "expr/Tree.h"
#include "plot/ElevationPlot.h"
#include "plot/PlotBase.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/TreeBuild.h"

namespace {

struct ArrayFrame {
  NumberedSquare square{2, 1};
  PDEData& p = square.pde;
  std::unique_ptr<PDEData> slot{&p};  // the evaluator's problem slot (not owning)
  Evaluator ev;
  PlotBase base{&p, 1};
  ElevationPlot plot{1, &p};
  ArrayFrame() {
    p.mesh = &square.mesh;
    p.dimension = 2;
    p.handle = &slot;
    ev.bind(&slot);
    plot.plotbase = &base;
    plot.versus = 1;
  }
  ~ArrayFrame() {
    Free_Tree(&base.xtree);
    (void)slot.release();
  }
  std::string error() {
    try {
      plot.do_plot(1, &ev, &ev);
    } catch (const RTException& e) {
      return e.message() ? e.message() : "";
    }
    return "no error";
  }
};

TEST(PlotArray, ValuesThatAreNotArraysAreScriptErrors) {
  {
    ArrayFrame f;
    f.base.xtree = tb::num(2);  // a scalar VS abscissa
    f.plot.exprs.push(tb::num(1));
    EXPECT_NE(f.error().find("Illegal Plot Base."), std::string::npos);
  }
  {
    ArrayFrame f;
    f.plot.exprs.push(tb::num(1));  // a scalar plotted against the index
    EXPECT_NE(f.error().find("Illegal Plot Data"), std::string::npos);
  }
}

}  // namespace
