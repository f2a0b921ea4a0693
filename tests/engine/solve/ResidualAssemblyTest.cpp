// Tests of the residual assembly on parsed, meshed and analysed squares: patch tests of the
// interior, value and natural rows, the source-only mode, equality of the threaded loop with
// the serial one, and a failing expression stopping the workers with its script line.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "expr/ThreadWorkspace.h"
#include "eval/EvaluatorPool.h"
#include "mesh/CompMesh.h"
#include "solve/BCTabulation.h"
#include "solve/Coupling.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/LargestMagnitude.h"
#include "support/OwnLogCapture.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeLog.h"

namespace {
std::string square(const char* equation, const char* bottom_right, const char* top, const char* left) {
  return std::string("VARIABLES u\nEQUATIONS ") + equation + "\nBOUNDARIES\nREGION 1 START(0,0) " + bottom_right +
         " LINE TO (1,0) TO (1,1) " + top + " LINE TO (0,1) " + left + " LINE TO CLOSE\nEND";
}

}  // namespace

TEST(ResidualAssembly, PatchTestsVanishAtTheExactSolution) {
  struct Case {
    const char* name;
    std::string script;
    int order;
    double (*u)(double, double);
  } cases[] = {
      {"linear, value everywhere", square("div(grad(u)) = 0", "VALUE(u)=x+y", "", ""), 1,
       [](double x, double y) { return x + y; }},
      {"linear, exact fluxes on top and left", square("div(grad(u)) = 0", "VALUE(u)=x+y", "NATURAL(u)=1", "NATURAL(u)=-1"),
       1, [](double x, double y) { return x + y; }},
      {"quadratic with source", square("div(grad(u)) = 4", "VALUE(u)=x^2+y^2", "", ""), 2,
       [](double x, double y) { return x * x + y * y; }},
      {"quadratic, exact fluxes", square("div(grad(u)) = 4", "VALUE(u)=x^2+y^2", "NATURAL(u)=2*y", "NATURAL(u)=-2*x"), 2,
       [](double x, double y) { return x * x + y * y; }},
  };
  for (const Case& c : cases)
    for (int n : {3, 5}) {
      PoissonScript s(c.script, n, c.order);
      ASSERT_EQ(s.error, "") << c.name;
      ASSERT_EQ(s.residual_at(c.u), "") << c.name;
      EXPECT_GT(s.master.nI, 0);
      EXPECT_GT(s.master.nB, 0);
      EXPECT_LT(largest_magnitude(s.master.RHS), 1e-12) << c.name << " n=" << n;
    }
}

TEST(ResidualAssembly, WrongValuesAndFluxesShowInTheirRows) {
  // u = x + y + 1/2 against the value x + y: each value row holds -(u - g) once per value side
  // through its node; the interior rows stay 0. Natural 0 on the top edge misses the flux 1:
  // the top rows off the value corner carry it, less the corner's share h/2.
  PoissonScript s(square("div(grad(u)) = 0", "VALUE(u)=x+y", "NATURAL(u)=0", "NATURAL(u)=-1"), 4, 1);
  ASSERT_EQ(s.error, "");
  ASSERT_EQ(s.residual_at([](double x, double y) { return x + y + 0.5; }), "");
  const CompMesh& M = *s.mesh;
  double top = 0;
  for (int n = 1; n <= M.nnodes; ++n) {
    const double r = s.master.rhs_value(1, M.nodecoflist[1][n]);
    const DPoint3& p = M.pos[n];
    const int value_sides = (p.y == 0) * (p.x == 0 ? 1 : 2) + (p.x == 1) * (p.y == 1 ? 1 : 2) - (p.x == 1 && p.y == 0) * 2;
    if (p.y == 0 || p.x == 1) {
      EXPECT_NEAR(r, -0.5 * (p.x == 1 && p.y == 0 ? 2 : value_sides), 1e-12) << n;
    } else if (p.y == 1) {
      top += r;
    } else {
      EXPECT_NEAR(r, 0, 1e-12) << n;
    }
  }
  EXPECT_NEAR(top, 1 - 0.25 / 2, 1e-12);
}

TEST(ResidualAssembly, SourceOnlyWithoutTheFullResidual) {
  PoissonScript s(square("div(grad(u)) = 4", "VALUE(u)=0", "", ""), 3, 1);
  ASSERT_EQ(s.error, "");
  s.problem.full_residual = 0;
  ASSERT_EQ(s.residual_at([](double x, double y) { return x * y; }), "");
  // Source 4 against the linear hat functions: each interior row gets 4 times its patch's area
  // over 3, with the sign of the source form; the value rows get nothing.
  const double h2 = 1.0 / 9;
  for (int r = 1; r <= s.master.nI; ++r) EXPECT_NEAR(std::fabs(s.master.RHS[r]), 4 * 6 * (h2 / 2) / 3, 1e-12) << r;
  for (int r = s.master.nI + 1; r <= s.master.nT; ++r) EXPECT_EQ(s.master.RHS[r], 0) << r;
}

TEST(ResidualAssembly, ThreadedLoopEqualsSerial) {
  PoissonScript s(square("div(grad(u)) = x*y", "VALUE(u)=0", "NATURAL(u)=x", ""), 12, 2);
  ASSERT_EQ(s.error, "");
  auto f = [](double x, double y) { return std::sin(3 * x) * std::exp(y); };
  ASSERT_EQ(s.residual_at(f), "");
  const DVector serial_rhs = [&] {
    DVector v;
    v.copy(s.master.RHS);
    return v;
  }();
  // The scale of each row: its largest cell contribution, bounded below by the row sum.
  for (int workers : {1, 4, 8}) {
    auto team = s.team(workers);
    s.problem.service_team = team.get();
    ASSERT_EQ(raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); }), "") << workers;
    s.problem.service_team = nullptr;
    const double scale = largest_magnitude(serial_rhs);
    for (int r = 1; r <= serial_rhs.length; ++r)
      EXPECT_NEAR(s.master.RHS[r], serial_rhs[r], 1e-14 * std::max(scale, 1.0)) << workers << " row " << r;
  }
}

// The rows two cell ranges share take their terms in cell order too: the threaded right side
// is the serial one bit for bit at every worker count, run after run.
TEST(ResidualAssembly, ThreadedLoopEqualsSerialBitForBitRunAfterRun) {
  PoissonScript s(square("div(grad(u)) = x*y", "VALUE(u)=0", "NATURAL(u)=x", ""), 12, 2);
  ASSERT_EQ(s.error, "");
  auto f = [](double x, double y) { return std::sin(3 * x) * std::exp(y); };
  ASSERT_EQ(s.residual_at(f), "");
  DVector serial_rhs;
  serial_rhs.copy(s.master.RHS);
  ASSERT_GT(serial_rhs.length, 100);
  for (int workers : {2, 3, 4, 8}) {
    auto team = s.team(workers);
    for (int run = 1; run <= 4; ++run) {
      s.problem.service_team = team.get();
      ASSERT_EQ(raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); }), "") << workers;
      s.problem.service_team = nullptr;
      ASSERT_EQ(s.master.RHS.length, serial_rhs.length);
      for (int r = 1; r <= serial_rhs.length; ++r)
        ASSERT_EQ(std::bit_cast<uint64_t>(s.master.RHS[r]), std::bit_cast<uint64_t>(serial_rhs[r]))
            << workers << " workers, run " << run << ", row " << r;
    }
  }
}

TEST(ResidualAssembly, FailingExpressionStopsTheWorkersAndNamesItsLine) {
  PoissonScript s("VARIABLES u\nEQUATIONS\n div(grad(u)) = 1/u\nBOUNDARIES\nREGION 1 START(0,0) "
                  "VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
                  6, 1);
  ASSERT_EQ(s.error, "");
  s.problem.DIVTRAP = 1;  // u = 0: the division fails at every point
  Loading::map_active_coefficients(s.problem);
  Loading::map_master(s.problem);
  for (int workers : {0, 4}) {
    auto team = workers ? s.team(workers) : nullptr;
    s.problem.service_team = team.get();
    const std::string e = raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); });
    s.problem.service_team = nullptr;
    EXPECT_NE(e.find("Line 3"), std::string::npos) << "[" << e << "]";
    EXPECT_EQ(s.problem.interrupt_source->load(), 0) << "the stop word is taken back once reported";
    EXPECT_NE(s.problem.failed_tree, nullptr);
    EXPECT_EQ(ThreadWorkspace::of_thread(-1).pool->top, 0) << "every evaluator returned";
  }
}

TEST(ResidualAssembly, InternalNaturalSideCountsHalfFromEachActiveCell) {
  // A natural flux of 1 on the interface x = 1/2 adds its whole integral (the interface's
  // length) to the rows, half from each side when u lives on both, all from the one side
  // where it lives on one.
  const std::string script =
      "VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) LINE TO (0.5,0) TO (0.5,1) TO (0,1) "
      "TO CLOSE\nREGION 2 START(0.5,0) LINE TO (1,0) TO (1,1) TO (0.5,1) NATURAL(u)=FLUX LINE TO CLOSE\nEND";
  for (int left_state : {1, 0}) {
    double sums[2] = {0, 0};
    for (int with_flux : {0, 1}) {
      std::string text = script;
      text.replace(text.find("FLUX"), 4, with_flux ? "1" : "0");
      PoissonScript s(text, 4, 1);
      ASSERT_EQ(s.error, "");
      s.problem.varactive[1][1] = static_cast<uint8_t>(left_state);
      ASSERT_EQ(s.residual_at([](double, double) { return 0.0; }), "");
      for (int r = 1; r <= s.master.nT; ++r) sums[with_flux] += s.master.RHS[r];
    }
    EXPECT_NEAR(std::fabs(sums[1] - sums[0]), 1.0, 1e-12) << "left state " << left_state;
  }
}

TEST(ResidualAssembly, PointValueAndPointLoadRows) {
  // A point value at (0,0) fixes its node: the row holds -(u - g) without the bige scale; a
  // point load at (1,1) subtracts the load from that node's interior row.
  PoissonScript s("VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) POINT VALUE(u)=2 "
                  "LINE TO (1,0) TO (1,1) POINT LOAD(u)=3 LINE TO (0,1) TO CLOSE\nEND",
                  2, 1);
  ASSERT_EQ(s.error, "");
  Residual::tables(s.problem).bige.resize(1, 1);
  Residual::tables(s.problem).bige[1] = 10;
  ASSERT_EQ(s.residual_at([](double, double) { return 0.5; }), "");
  const BCTabulation& t = *s.problem.bc_tables;
  const CompMesh& M = *s.mesh;
  ASSERT_EQ(t.pointbcnodes.length, 2);
  for (int i = 1; i <= 2; ++i) {
    const int n = t.pointbcnodes[i];
    const bool origin = M.pos[n].x == 0;
    EXPECT_EQ(t.pointbcmap[i].length, 2);
    EXPECT_EQ(t.pointbcmap[i][1], 1);
    const int c = M.nodecoflist[1][n];
    const int row = s.master.row_of(1, c);
    EXPECT_EQ(row > s.master.nI, origin) << "the point value's node is a boundary row";
    EXPECT_DOUBLE_EQ(s.master.RHS[row], origin ? -(0.5 - 2) : -3);
  }
}

TEST(ResidualAssembly, AFailingExpressionLogsItsTreeUnderThePartialResidualHeading) {
  PoissonScript s("VARIABLES u\nEQUATIONS\n div(grad(u)) = 1/u\nBOUNDARIES\nREGION 1 START(0,0) "
                  "VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
                  4, 1);
  ASSERT_EQ(s.error, "");
  s.problem.DIVTRAP = 1;  // u = 0: the division fails at every point
  Loading::map_active_coefficients(s.problem);
  Loading::map_master(s.problem);
  OwnLogCapture log;
  const std::string e = raised_keeping_own_log([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); });
  ASSERT_NE(s.problem.failed_tree, nullptr);
  EXPECT_EQ(e, "category 100: Line 3 Col 17: Divide by Zero");
  // The evaluator's own report comes first; the assembly's follows it and ends the log.
  std::string expected = tree_log(s.problem.failed_tree, "PARTIAL_RESIDUAL: Line 3 Col 17: Divide by Zero\nEVALUATING");
  ASSERT_NE(s.problem.failed_context, nullptr);
  expected += tree_log(s.problem.failed_context, "IN CONTEXT");
  const std::string text = log.text();
  const size_t at = text.find("PARTIAL_RESIDUAL: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.substr(at), expected);
  EXPECT_EQ(text.find("PARTIAL_RESIDUAL: ", at + 1), std::string::npos) << "one report for the whole loop";
}

TEST(ResidualAssembly, APointConditionOnANodeThatIsNoJointIsRefusedByResidualAndMatrix) {
  const struct {
    const char* name;
    bool matrix;
  } cases[] = {{"residual", false}, {"matrix", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PoissonScript s("VARIABLES u\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) POINT VALUE(u)=2 "
                    "LINE TO (1,0) TO (1,1) POINT LOAD(u)=3 LINE TO (0,1) TO CLOSE\nEND",
                    2, 1);
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.residual_at([](double, double) { return 0.5; }), "");
    // The tables stay as tabulated; their first point node becomes the square's centre node.
    BCTabulation& t = Residual::tables(s.problem);
    ASSERT_EQ(t.pointbcnodes.length, 2);
    const CompMesh& M = *s.mesh;
    int centre = 0;
    for (int n = 1; n <= M.nnodes; ++n)
      if (M.pos[n].x == 0.5 && M.pos[n].y == 0.5) centre = n;
    ASSERT_NE(centre, 0);
    ASSERT_NE(M.nodekind[centre], EntityKind::Joint);
    t.pointbcnodes[1] = centre;
    const std::string e = c.matrix ? raised([&] { Coupling::build_matrix(s.problem, *s.uset, 0); })
                                   : raised([&] { Residual::build_residual(s.problem, *s.uset, false, false, 0); });
    EXPECT_EQ(e, "category 100: Point BC Node is not a Joint");
  }
}
