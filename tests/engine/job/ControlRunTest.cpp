// Tests of the stage-dependent controls on parsed scripts (error limits and their fallbacks, a
// non-integral order) and of the run stage in job runs: the reconnection vectors without
// RECONNECT, the error estimate by order, DBINIT 3 ending the run before any solve, and the
// steady solve after the initial values.
#include "job/Control.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eval/SolutionSet.h"
#include "job/JobState.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/IterationSupport.h"
#include "support/Raised.h"
#include "support/ParsedProblem.h"
#include "support/SteadyJob.h"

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

// A staged limit is the limit the solvers and the measures read at every stage.
TEST(ControlRun, AStagedErrorLimitReachesTheSolversAtEveryStage) {
  ParsedProblem t("VARIABLES u\nSELECT ERRLIM = STAGED(0.01, 0.001, 1e-4)\nEQUATIONS u: div(grad(u)) = 0\n" + square);
  ASSERT_EQ(t.message, "");
  const double limits[] = {0.01, 0.001, 1e-4};
  for (int stage = 1; stage <= 3; ++stage) {
    t.p().stage = stage;
    Control::check_select_override(&t.p());
    EXPECT_DOUBLE_EQ(iteration::xerrlim(t.p()), limits[stage - 1]) << stage;
    EXPECT_DOUBLE_EQ(t.p().terrlim, limits[stage - 1]) << stage;
  }
}

TEST(ControlRun, TheOrderMustBeAWholeNumberFromOneToThree) {
  ParsedProblem whole(script("ORDER = 2"));
  ASSERT_EQ(whole.message, "");
  Control::check_select_override(&whole.p());
  EXPECT_EQ(whole.p().working_order, 2);
  // Not a whole number, or not an order the elements have (1 linear to 3 cubic).
  for (const char* definition : {"ORDER = 2.5", "ORDER = 4", "ORDER = 0"}) {
    ParsedProblem broken(script(definition));
    ASSERT_EQ(broken.message, "");
    const std::string error = raised([&] { Control::check_select_override(&broken.p()); });
    EXPECT_NE(error.find("Illegal Polynomial Order"), std::string::npos) << definition << ": " << error;
    EXPECT_EQ(error.rfind("category 100: ", 0), 0u) << "a parse error: " << error;
  }
}

// The run stage inside whole job runs (mesh, analysis, run stage, stage end).
using ControlRunJob = SteadyJob;

TEST_F(ControlRunJob, WithoutReconnectTheRegionVectorsAreSizedAndZero) {
  ASSERT_TRUE(run("VARIABLES u\nDEFINITIONS ORDER = 2\nEQUATIONS u: -div(grad(u)) = 1\n" + square)) << log();
  const PDEData& p = problem();
  ASSERT_EQ(p.region_count, 1);
  for (const LVector* v : {&p.splitlegs, &p.swaplegs, &p.insertnodes, &p.purgenodes, &p.recenternodes}) {
    ASSERT_EQ(v->length, 1);
    EXPECT_EQ((*v)[1], 0);
  }
  ASSERT_EQ(p.anyreconnect.length, 1);
  EXPECT_EQ(p.anyreconnect[1], 0);
  EXPECT_EQ(p.any_split + p.any_swap + p.any_insert + p.any_purge, 0);
  EXPECT_EQ(p.error_kind, PDEData::linear_error) << "order 2";
  EXPECT_EQ(p.working_order, 2);
  EXPECT_EQ(p.mesh->reconnect, 0);
  EXPECT_EQ(p.mesh->time_dependent, 0);
}

// RECONNECT sets the region vectors and operation flags of what it names, and the mesh's flag.
TEST_F(ControlRunJob, ReconnectSwitchesReachTheRegionsAndTheMesh) {
  ASSERT_TRUE(run("VARIABLES u\nSELECT RECONNECT(SWAP, PURGE)\nDEFINITIONS ORDER = 1\n"
                  "EQUATIONS u: -div(grad(u)) = 1\n" + square)) << log();
  const PDEData& p = problem();
  EXPECT_EQ(p.mesh->reconnect, 1);
  ASSERT_EQ(p.swaplegs.length, 1);
  EXPECT_EQ(p.swaplegs[1], 1);
  EXPECT_EQ(p.purgenodes[1], 1);
  EXPECT_EQ(p.splitlegs[1], 0);
  EXPECT_EQ(p.insertnodes[1], 0);
  EXPECT_EQ(p.anyreconnect[1], 1);
  EXPECT_EQ(p.any_swap + p.any_purge, 2);
  EXPECT_EQ(p.any_split + p.any_insert, 0);
}

TEST_F(ControlRunJob, ACubicProblemUsesTheCurvatureError) {
  ASSERT_TRUE(run("VARIABLES u\nDEFINITIONS ORDER = 3\nEQUATIONS u: -div(grad(u)) = 1\n" + square)) << log();
  EXPECT_EQ(problem().error_kind, PDEData::curvature_error);
}

TEST_F(ControlRunJob, TheSteadySolveIsReachedAfterTheInitialValues) {
  // The initial values are the solution itself: the solve starts converged.
  ASSERT_TRUE(run("VARIABLES u\nDEFINITIONS ORDER = 1\nINITIAL VALUES u = 3 + x - y\n"
                  "EQUATIONS u: -div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u) = 3 + x - y\n"
                  "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n"))
      << log();
  const std::string text = log();
  const size_t solved = text.find("(1)Linear Step 1 Error=");
  const size_t grid = text.find("GRID 1 Nodes=");
  const size_t done = text.find("--DONE--");
  ASSERT_NE(solved, std::string::npos) << text;
  EXPECT_LT(solved, grid) << text;
  EXPECT_LT(grid, done) << text;
  EXPECT_EQ(thread->outcome.load(), 0) << "a normal end";
  EXPECT_LT(l2_error(1, [](double x, double y) { return 3 + x - y; }), 1e-12);
}

TEST_F(ControlRunJob, DbinitThreeEndsTheRunWithoutASolve) {
  ASSERT_TRUE(run("VARIABLES u\nSELECT DEBUG(INIT = 3)\nDEFINITIONS ORDER = 1\nINITIAL VALUES u = 2*x\n"
                  "EQUATIONS u: -div(grad(u)) = 1\n" + square))
      << log();
  const std::string text = log();
  EXPECT_EQ(text.find("Linear Step"), std::string::npos) << text;
  EXPECT_EQ(text.find("GRID 1"), std::string::npos) << text;
  EXPECT_NE(text.find("--DONE--"), std::string::npos) << text;
  EXPECT_EQ(thread->outcome.load(), 0) << "a normal end";
  // The initial values stay: 2x at the nodes inside, the boundary value 0 on the boundary.
  const CompMesh& mesh = *problem().mesh;
  const DVector& u = problem().current_solution->nodal[1];
  int inside = 0, boundary = 0;
  for (int c = 1; c <= mesh.meshdof; ++c) {
    if ((mesh.ucofflags[c] & 7) != 1) continue;
    const DPoint3& q = mesh.pos[mesh.ucofindex[c]];
    const bool edge = q.x < 1e-9 || q.y < 1e-9 || q.x > 1 - 1e-9 || q.y > 1 - 1e-9;
    EXPECT_NEAR(u[c], edge ? 0.0 : 2 * q.x, 1e-12) << q.x << " " << q.y;
    ++(edge ? boundary : inside);
  }
  EXPECT_GT(inside, 0);
  EXPECT_GT(boundary, 0);
}

// u = x^2 + y^2 with its own boundary values; the order steps from 1 to 2 over two stages.
std::string staged_quadratic(const std::string& select, const std::string& order) {
  return "SELECT REGRID = OFF " + select + "\nVARIABLES u\nDEFINITIONS ORDER = " + order +
         "\nEQUATIONS u: div(grad(u)) = 4\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u) = x^2 + y^2\n"
         "LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";
}

// The second stage re-bases the mesh and carries the solution of stage 1 over unchanged:
// stopped before its solve (DBINIT 3 in stage 2 only), the field is the one a single stage of
// the first order leaves on the same mesh, at nodes and between them (linear to quadratic, and
// quadratic to cubic on a mesh whose cubic numbering outgrows the vectors' first room).
TEST_F(ControlRunJob, ARisingOrderCarriesTheSolutionIntoTheNewBasis) {
  struct Case {
    int from, to;
    const char* ngrid;
  } cases[] = {{1, 2, ""}, {2, 3, "NGRID = 45 "}};
  for (const Case& c : cases) {
    const std::string first = std::to_string(c.from), staged = "STAGED(" + first + ", " + std::to_string(c.to) + ")";
    ASSERT_TRUE(run(staged_quadratic(c.ngrid, first))) << log();
    const int nodes = problem().mesh->nnodes;
    std::vector<double> single;
    for (double x : {0.1, 0.3, 0.5, 0.77, 0.95})
      for (double y : {0.05, 0.4, 0.5, 0.83}) single.push_back(value_at(1, x, y));
    ASSERT_TRUE(run(staged_quadratic(std::string(c.ngrid) + "STAGES = 2 AUTOSTAGE DEBUG(INIT[(2,3)])", staged)))
        << log();
    EXPECT_EQ(problem().stage, 2);
    EXPECT_EQ(problem().working_order, c.to);
    EXPECT_EQ(problem().mesh->nnodes, nodes) << "the same mesh";
    EXPECT_EQ(count("END STAGE"), 2) << log();
    EXPECT_EQ(count("GRID 1 Nodes="), 1) << "stage 2 never solved: " << log();
    EXPECT_EQ(problem().current_solution->nodal[1].length, problem().mesh->meshdof);
    size_t k = 0;
    for (double x : {0.1, 0.3, 0.5, 0.77, 0.95})
      for (double y : {0.05, 0.4, 0.5, 0.83})
        EXPECT_NEAR(value_at(1, x, y), single[k++], 1e-12) << c.from << " " << x << " " << y;
  }
}

// A mesh whose quadratic numbering outgrows the room the linear vectors were made with: the
// converted vectors hold the whole new numbering, and the nodal values stay.
TEST_F(ControlRunJob, ARisingOrderOnALargeMeshGivesTheVectorsTheirNewLength) {
  ASSERT_TRUE(run(staged_quadratic("NGRID = 70 STAGES = 2 AUTOSTAGE DEBUG(INIT[(2,3)])", "STAGED(1, 2)"))) << log();
  const CompMesh& mesh = *problem().mesh;
  const DVector& u = problem().current_solution->nodal[1];
  ASSERT_GT(mesh.meshdof, mesh.cofstep) << "more coefficients than the first vectors' room";
  EXPECT_EQ(u.length, mesh.meshdof);
  EXPECT_NEAR(value_at(1, 0.5, 0.5), 0.5, 2e-3) << "the linear solution, carried over";
  // Boundary nodes keep the boundary values of stage 1.
  int checked = 0;
  for (int n = 1; n <= mesh.nnodes; ++n) {
    const DPoint3& q = mesh.pos[n];
    if (q.x > 1e-9 || !mesh.node_live(n)) continue;
    EXPECT_NEAR(value_at(1, q.x, q.y), q.y * q.y, 1e-9) << q.y;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

// Solved in the quadratic basis, the second stage gives the quadratic exactly; the error
// estimate keeps the kind of the first stage.
TEST_F(ControlRunJob, ARisingOrderSolvesTheSecondStageInTheNewBasis) {
  ASSERT_TRUE(run(staged_quadratic("STAGES = 2 AUTOSTAGE", "STAGED(1, 2)"))) << log();
  EXPECT_EQ(problem().stage, 2);
  EXPECT_EQ(problem().working_order, 2);
  EXPECT_EQ(problem().vcofnum[1], 6);
  EXPECT_EQ(problem().error_kind, PDEData::linear_error);
  EXPECT_EQ(count("END STAGE"), 2) << log();
  EXPECT_EQ(count("--DONE--"), 1) << log();
  EXPECT_LT(l2_error(1, [](double x, double y) { return x * x + y * y; }), 1e-9) << log();
  EXPECT_NEAR(value_at(1, 0.3, 0.6), 0.45, 1e-9);
}

}  // namespace
