// Tests of the stage-dependent controls and the run stage on parsed scripts: error limits and
// their fallbacks, a non-integral order, the reconnection vectors without RECONNECT, the
// error estimate by order, DBINIT 3 ending the run before any solve, and the steady solve.
#include "job/Control.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "job/JobState.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/ParsedProblem.h"

namespace {


const std::string square =
    "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

std::string script(const std::string& definitions) {
  return "VARIABLES u\nDEFINITIONS " + definitions + "\nEQUATIONS u: div(grad(u)) = 0\n" + square;
}

TEST(ControlRun, ErrorLimitsAndTheirFallbacks) {
  struct Case {
    const char* definitions;
    double errlim, xerrlim, terrlim;
  } cases[] = {
      {"k = 1", 0.002, 0.002, 0.002},
      {"ERRLIM = 1e-3", 1e-3, 1e-3, 1e-3},
      {"ERRLIM = 1e-3 XERRLIM = 0 TERRLIM = 0.05", 1e-3, 1e-3, 0.05},
      {"XERRLIM = 1e-4", 0.002, 1e-4, 0.002},
  };
  for (const Case& c : cases) {
    ParsedProblem t(script(c.definitions));
    ASSERT_EQ(t.message, "") << c.definitions;
    Control::check_select_override(&t.p());
    EXPECT_DOUBLE_EQ(t.p().errlim, c.errlim) << c.definitions;
    EXPECT_DOUBLE_EQ(t.p().xerrlim, c.xerrlim) << c.definitions;
    EXPECT_DOUBLE_EQ(t.p().terrlim, c.terrlim) << c.definitions;
  }
}

TEST(ControlRun, TheOrderMustBeAWholeNumber) {
  ParsedProblem whole(script("ORDER = 2"));
  ASSERT_EQ(whole.message, "");
  Control::check_select_override(&whole.p());
  EXPECT_EQ(whole.p().working_order, 2);
  ParsedProblem broken(script("ORDER = 2.5"));
  ASSERT_EQ(broken.message, "");
  const std::string error = raised([&] { Control::check_select_override(&broken.p()); });
  EXPECT_NE(error.find("Illegal Polynomial Order"), std::string::npos) << error;
  EXPECT_EQ(error.rfind("category 100: ", 0), 0u) << "a parse error: " << error;
}

// A run stage that stops at the steady solve's stand-in; the error it raised.
std::string run_stage(ParsedProblem& t) {
  PDEData& p = t.p();
  Control::sizes(&p);
  p.region_count = 2;
  return raised([&] { Control::do_runjob(&p); });
}

TEST(ControlRun, WithoutReconnectTheRegionVectorsAreSizedAndZero) {
  ParsedProblem t(script("ORDER = 2"));
  ASSERT_EQ(t.message, "");
  EXPECT_NE(run_stage(t), "");
  const PDEData& p = t.p();
  for (const LVector* v : {&p.splitlegs, &p.swaplegs, &p.insertnodes, &p.purgenodes, &p.recenternodes}) {
    ASSERT_EQ(v->length, 2);
    EXPECT_EQ((*v)[1], 0);
    EXPECT_EQ((*v)[2], 0);
  }
  ASSERT_EQ(p.anyreconnect.length, 2);
  EXPECT_EQ(p.anyreconnect[1] + p.anyreconnect[2], 0);
  EXPECT_EQ(p.any_split + p.any_swap + p.any_insert + p.any_purge, 0);
  EXPECT_EQ(p.error_kind, PDEData::linear_error) << "order 2";
  EXPECT_EQ(p.working_order, 2);
}

TEST(ControlRun, ACubicProblemUsesTheCurvatureError) {
  ParsedProblem t(script("ORDER = 3"));
  ASSERT_EQ(t.message, "");
  run_stage(t);
  EXPECT_EQ(t.p().error_kind, PDEData::curvature_error);
}

TEST(ControlRun, TheSteadySolveIsReachedAfterTheInitialValues) {
  ParsedProblem t(script("ORDER = 1"));
  ASSERT_EQ(t.message, "");
  EXPECT_EQ(run_stage(t), "Error: The steady-state solver (ss_shell) is not built in this version.\n");
}

TEST(ControlRun, DbinitThreeEndsTheRunWithoutASolve) {
  ParsedProblem t("VARIABLES u\nSELECT DEBUG(INIT = 3)\nDEFINITIONS ORDER = 1\n"
                  "EQUATIONS u: div(grad(u)) = 0\n" + square);
  ASSERT_EQ(t.message, "");
  PDEData& p = t.p();
  Control::sizes(&p);
  int result = 0;
  EXPECT_EQ(raised([&] { result = Control::do_runjob(&p); }), "");
  EXPECT_EQ(result, PDESolved);
}

}  // namespace
