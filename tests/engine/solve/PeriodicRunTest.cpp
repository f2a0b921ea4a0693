// Periodic boundaries through whole job runs on mesher-made meshes: the unit square's right
// side is the image of its left side, the field repeats (PERIODIC) or changes sign
// (ANTIPERIODIC) across the pair node for node, and the L2 error against the known solution
// falls at the rate of the basis order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "support/SteadyJob.h"

namespace {

constexpr double pi = 3.14159265358979323846;

struct Form {
  const char* clause;  // the left side's clause, mapping it onto the right side
  const char* source;  // the right side of -div(grad(u)) = source
  double sign;         // u(x + 1, y) = sign u(x, y)
  double (*exact)(double x, double y);
};

// u = sin(2 pi x + 1) y (1 - y): periodic with period 1 in x, not 0 on the paired sides.
const Form periodic{"PERIODIC(x+1, y)", "sin(2*pi*x+1)*(4*pi^2*y*(1-y)+2)", 1,
                    [](double x, double y) { return std::sin(2 * pi * x + 1) * y * (1 - y); }};
// u = sin(pi x + 1) y (1 - y) changes sign over a shift of 1 in x.
const Form antiperiodic{"ANTIPERIODIC(x+1, y)", "sin(pi*x+1)*(pi^2*y*(1-y)+2)", -1,
                        [](double x, double y) { return std::sin(pi * x + 1) * y * (1 - y); }};

// The pair starts exactly tied and the increments keep the tie to the linear solves'
// tolerance: ERRLIM (0.002 by default) times OVERSHOOT 1e-4 of the increment.
constexpr double tie_tolerance = 1e-7;

std::string square_script(const Form& f, int ngrid, int order, const char* regrid = "OFF") {
  char select[128];
  // One worker: the assembled sums then come in one order, so the runs repeat bit for bit
  // (the antiperiodic cubic system's Krylov solve has once diverged with four workers under
  // heavy load).
  snprintf(select, sizeof select, "REGRID = %s NGRID = %d ORDER = %d THREADS = 1", regrid, ngrid, order);
  return std::string("VARIABLES u\nSELECT ") + select + "\nEQUATIONS u: -div(grad(u)) = " + f.source +
         "\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) NATURAL(u)=0 LINE TO (1,1) VALUE(u)=0"
         " LINE TO (0,1) NATURAL(u)=0 " +
         f.clause + " LINE TO CLOSE\nEND\n";
}

class PeriodicRunTest : public SteadyJob {
protected:
  // The largest |u(1, y) - sign u(0, y)| over the node pairs of the two sides (every node
  // on the right side has its partner), and the number of pairs.
  double worst_pair(double sign, int& pairs) {
    const CompMesh& M = *problem().mesh;
    const DVector& u = problem().current_solution->nodal[1];
    const LVector& layer = M.nodecoflist[1];
    double worst = 0;
    pairs = 0;
    for (int a = 1; a <= M.nnodes; ++a) {
      if (!M.node_live(a) || std::fabs(M.pos[a].x - 1) > 1e-12) continue;
      int b = 0;
      for (int n = 1; n <= M.nnodes && b == 0; ++n)
        if (M.node_live(n) && std::fabs(M.pos[n].x) < 1e-12 && std::fabs(M.pos[n].y - M.pos[a].y) < 1e-12) b = n;
      EXPECT_GT(b, 0) << "no partner of the node at y=" << M.pos[a].y;
      if (b == 0) continue;
      worst = std::max(worst, std::fabs(u[layer[a]] - sign * u[layer[b]]));
      ++pairs;
    }
    return worst;
  }
};

}  // namespace

TEST_F(PeriodicRunTest, FieldsRepeatAcrossThePairAndConvergeAtTheOrder) {
  for (const Form* f : {&periodic, &antiperiodic}) {
    SCOPED_TRACE(f->clause);
    for (int order : {1, 2, 3}) {
      double previous = 0, slope = 0;
      for (int n : {8, 16}) {
        ASSERT_TRUE(run(square_script(*f, n, order))) << log();
        int pairs = 0;
        EXPECT_LT(worst_pair(f->sign, pairs), tie_tolerance);
        EXPECT_GT(pairs, n / 2);
        const double e = l2_error(1, f->exact);
        if (previous > 0) slope = std::log2(previous / e);
        previous = e;
        printf("%s order %d NGRID %d: cells %d pairs %d L2 %.3e\n", f->clause, order, n, live_cells(), pairs, e);
      }
      EXPECT_NEAR(slope, order + 1, 0.35) << "order " << order;
    }
  }
}

// The solution is not the one of a closed (value) side: at the paired sides it differs from 0
// by the exact solution's size there, so the tie, not a boundary value, made it.
TEST_F(PeriodicRunTest, PairedSidesCarryTheSolutionNotAValue) {
  ASSERT_TRUE(run(square_script(periodic, 12, 2))) << log();
  const double y = 0.5, want = periodic.exact(0, y);
  EXPECT_NEAR(value_at(1, 0, y), want, 2e-3);
  EXPECT_NEAR(value_at(1, 1, y), want, 2e-3);
  EXPECT_GT(std::fabs(want), 0.2);
}

// Refinement splits sides on both edges of the pair together: the regridded mesh still passes
// its image checks and the field still repeats node for node.
TEST_F(PeriodicRunTest, RegriddedMeshesStayTied) {
  ASSERT_TRUE(run(square_script(periodic, 4, 2, "ON ERRLIM = 1e-3"))) << log();
  EXPECT_GT(count("GRID "), 1) << "the run regridded";
  CompMesh& M = *problem().mesh;
  EXPECT_EQ(M.check_mesh("REGRIDDED", 0x13f | 0x200, 0), "");
  int pairs = 0;
  EXPECT_LT(worst_pair(1, pairs), tie_tolerance);
  EXPECT_GT(pairs, 5);
  EXPECT_LT(l2_error(1, periodic.exact), 1e-4);
}

// On a line the two end points are the pair: -u'' + u = f with u = cos(2 pi x + 1) (periodic)
// or cos(pi x + 1) (antiperiodic) and no other condition.
TEST_F(PeriodicRunTest, LineEndsRepeatAndConvergeAtTheOrder) {
  const struct {
    const char* clause;
    double k, sign;
  } forms[] = {{"PERIODIC(x+1)", 2, 1}, {"ANTIPERIODIC(x+1)", 1, -1}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.clause);
    auto exact = [&f](double x, double) { return std::cos(f.k * pi * x + 1); };
    for (int order : {1, 2}) {
      double previous = 0, slope = 0;
      for (int n : {8, 16}) {
        char text[512];
        snprintf(text, sizeof text,
                 "COORDINATES CARTESIAN1\nVARIABLES u\nSELECT REGRID=OFF NGRID=%d ORDER=%d\n"
                 "EQUATIONS u: -div(grad(u)) + u = (%g*pi^2+1)*cos(%g*pi*x+1)\nBOUNDARIES\n"
                 "REGION 1 START(0) POINT %s LINE TO (1)\nEND\n",
                 n, order, f.k * f.k, f.k, f.clause);
        ASSERT_TRUE(run(text)) << log();
        EXPECT_NEAR(value_at(1, 1, 0), f.sign * value_at(1, 0, 0), 1e-10);
        EXPECT_NEAR(value_at(1, 0, 0), std::cos(1.0), 0.01);
        const double e = l2_error(1, exact);
        if (previous > 0) slope = std::log2(previous / e);
        previous = e;
      }
      EXPECT_NEAR(slope, order + 1, 0.2) << "order " << order;
    }
  }
}

// The second run of a script takes the first run's saved mesh: the imported mesh is linked
// across the map again and solves to the same tied field.
TEST_F(PeriodicRunTest, AnImportedMeshIsLinkedAgain) {
  const std::string text = square_script(periodic, 8, 2);
  ASSERT_TRUE(run(text)) << log();
  const double first = l2_error(1, periodic.exact);
  ASSERT_TRUE(run(text)) << log();
  EXPECT_EQ(count("Mesh Import Complete\n"), 1) << log();
  CompMesh& M = *problem().mesh;
  EXPECT_EQ(M.check_mesh("IMPORTED", 0x13f | 0x200, 0), "");
  int linked = 0;
  for (int s = 1; s <= M.nsides; ++s) linked += M.side_live(s) && M.sideimage[s] > 0 ? 1 : 0;
  EXPECT_EQ(linked, 2 * 8);
  int pairs = 0;
  EXPECT_LT(worst_pair(1, pairs), tie_tolerance);
  // The imported mesh holds its nodes in another order, so the solve of the same field takes
  // other iterates: the two agree to the iteration's accuracy, far below the discretisation
  // error.
  EXPECT_NEAR(l2_error(1, periodic.exact), first, 1e-4 * first);
}
