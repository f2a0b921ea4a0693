// Stages that re-define the problem (STAGEGRID): each stage parses and meshes again on a new
// record, and the stage histories carry over, the stage-1 point first, as in a run whose
// stages share one record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"
#include "support/SteadyJob.h"

namespace {

// u = k x with k = 1, 2 by stage; the history reads u at (0.75, 0.5) and at (0.25, 1).
std::string staged_script(const char* select) {
  return std::string("SELECT STAGES = 2 AUTOSTAGE ") + select +
         "\nVARIABLES u\nDEFINITIONS k = STAGED(1, 2)\nEQUATIONS u: div(grad(u)) = 0\n"
         "BOUNDARIES REGION 1 START(0,0) VALUE(u) = k*x LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
         "HISTORIES STAGE_HISTORY(u) AT (0.75, 0.5), (0.25, 1)\nEND\n";
}

std::vector<double> values(const DVector& v) {
  std::vector<double> out;
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

class StageRedefineTest : public SteadyJob {
protected:
  const HistoryPlot& history() {
    PDEData& p = problem();
    EXPECT_EQ(p.histories.length, 1);
    return static_cast<const HistoryPlot&>(*(*p.plot_list)[p.histories[1]]);
  }
};

TEST_F(StageRedefineTest, TheSecondStageHistoryHoldsTheFirstStagePointFirst) {
  const double xs[2] = {0.75, 0.25};
  for (const char* select : {"STAGEGRID", ""}) {
    SCOPED_TRACE(*select ? select : "one record");
    const bool redefined = *select != 0;
    ASSERT_TRUE(run(staged_script(select))) << log();
    EXPECT_EQ(problem().stage, 2);
    EXPECT_EQ(problem().STAGEGRID, redefined ? 1 : 0);
    // A re-definition meshes again for the second stage; one record meshes once.
    EXPECT_EQ(count("Mesh Generation Complete\n"), redefined ? 2 : 1) << log();
    EXPECT_EQ(count("END STAGE 1\n"), 1) << log();
    EXPECT_EQ(count("END STAGE 2\n"), 1) << log();
    EXPECT_EQ(count("--DONE-- "), 1) << log();
    EXPECT_EQ(count("***** "), 0) << log();
    const HistoryPlot& h = history();
    EXPECT_EQ(values(h.abscissa_values), (std::vector<double>{1, 2}));
    ASSERT_EQ(h.history_values.length, 1);
    ASSERT_EQ(h.history_values[1].length, 2);
    for (int j = 1; j <= 2; ++j) {
      const std::vector<double> got = values(h.history_values[1][j]);
      ASSERT_EQ(got.size(), 2u) << j;
      for (int stage = 1; stage <= 2; ++stage)
        EXPECT_NEAR(got[stage - 1], stage * xs[j - 1], 1e-9) << "point " << j << " stage " << stage;
    }
  }
}

}  // namespace
