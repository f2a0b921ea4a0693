// Tests of the staged selectors reaching their settings: the parser's load lists applied in
// order (a later entry wins, INITIAL SELECT values only while that list is applied), the
// entries no setting reads, and a staged value set by the grid stage of a whole job run.
#include "job/Control.h"

#include <string>

#include <gtest/gtest.h>

#include "problem/PDEData.h"
#include "support/ParsedProblem.h"
#include "support/SteadyJob.h"
#include "vector/LoadVector.h"

namespace {

const std::string square =
    "EQUATIONS u: div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=x LINE TO (1,0) TO (1,1) "
    "TO (0,1) TO CLOSE\nEND\n";

TEST(ControlStageLoads, TheListsSetTheirSettingsInOrder) {
  ParsedProblem t("VARIABLES u\nSELECT NEWTON = 5 CHANGELIM = 0.7 NRSLOPE = 0.2 NONLINEAR LINEAR_ERROR\n"
                  "INITIAL SELECT NEWTON = 3 NRMINSTEP = 0.5\n" + square);
  ASSERT_EQ(t.message, "");
  PDEData& p = t.p();
  EXPECT_EQ(p.settings.NEWTON, 40) << "the parser only records";
  Control::apply_loads(&p, Control::base_loads);
  EXPECT_EQ(p.settings.NEWTON, 3) << "the base list ends with the INITIAL SELECT entry";
  Control::apply_loads(&p, Control::select_loads);
  EXPECT_EQ(p.settings.NEWTON, 5);
  EXPECT_DOUBLE_EQ(p.settings.CHANGELIM, 0.7);
  EXPECT_DOUBLE_EQ(p.settings.NRSLOPE, 0.2);
  EXPECT_DOUBLE_EQ(p.settings.NRMINSTEP, 0.5) << "from the base list";
  EXPECT_EQ(p.NONLINEAR, 1);
  EXPECT_EQ(p.settings.ERROR_MEASURE, 1);
  EXPECT_EQ(p.error_kind, PDEData::linear_error);
  Control::apply_loads(&p, Control::initial_loads);
  EXPECT_EQ(p.settings.NEWTON, 3);
  EXPECT_DOUBLE_EQ(p.settings.CHANGELIM, 0.7) << "not named in INITIAL SELECT";
}

TEST(ControlStageLoads, EntriesNoSettingReadsMakeNoStores) {
  ParsedProblem t("VARIABLES u\nSELECT DIRECT_LIMIT = 100 ICCG = OFF NEWTON = 7\n" + square);
  ASSERT_EQ(t.message, "");
  LoadVector stores("stores");
  EXPECT_EQ(Control::record_loads(&t.p(), Control::select_loads, stores), 2);
  ASSERT_EQ(stores.length, 1);
  EXPECT_EQ(stores[1].kind, 2);
  EXPECT_EQ(stores[1].value.i32, 7);
}

using ControlStageLoadsJob = SteadyJob;

// A staged solver setting reaches the record by the grid stage and stays through the run.
TEST_F(ControlStageLoadsJob, AStagedValueReachesItsSettingInARun) {
  ASSERT_TRUE(run("VARIABLES u\nSELECT NEWTON = 6 CHANGECLAMP = 3.5 PREFER_SPEED\n" + square)) << log();
  EXPECT_EQ(problem().settings.NEWTON, 6);
  EXPECT_DOUBLE_EQ(problem().settings.CHANGECLAMP, 3.5);
  EXPECT_EQ(problem().settings.STAGGER, 0) << "PREFER_SPEED records STAGGER off";
  EXPECT_EQ(count("--DONE--"), 1) << log();
}

}  // namespace
