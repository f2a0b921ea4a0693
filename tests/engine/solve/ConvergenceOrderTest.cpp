// Convergence orders through whole job runs on mesher-made meshes: the L2 error of a smooth
// solution falls at order + 1 with the cell size, in one dimension for orders 1 to 3.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support/SteadyJob.h"

namespace {

constexpr double pi = 3.14159265358979323846;

using ConvergenceOrderTest = SteadyJob;

}  // namespace

TEST_F(ConvergenceOrderTest, OneDimensionalErrorsFallAtTheOrderOfTheBasis) {
  // -u'' = pi^2 sin(pi x) on (0, 1), u = 0 at both ends: u = sin(pi x).
  auto exact = [](double x, double) { return std::sin(pi * x); };
  for (int order : {1, 2, 3}) {
    double previous = 0, slope = 0;
    for (int n : {8, 16}) {
      char select[96];
      snprintf(select, sizeof select, "REGRID = OFF NGRID = %d ORDER = %d", n, order);
      const std::string script = std::string("COORDINATES CARTESIAN1\nVARIABLES u\nSELECT ") + select +
                                 "\nEQUATIONS u: -div(grad(u)) = pi^2*sin(pi*x)\nBOUNDARIES\n"
                                 "REGION 1 START(0) POINT VALUE(u)=0 LINE TO (1) POINT VALUE(u)=0\nEND\n";
      ASSERT_TRUE(run(script)) << log();
      const double e = l2_error(1, exact);
      if (previous > 0) slope = std::log2(previous / e);
      previous = e;
      printf("1D order %d NGRID %d: cells %d L2 %.3e\n", order, n, live_cells(), e);
    }
    EXPECT_NEAR(slope, order + 1, 0.2) << "order " << order;
  }
}
