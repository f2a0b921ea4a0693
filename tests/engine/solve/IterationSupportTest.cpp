// The checked solve of the steady iterations on singular systems: a right side that leaves the
// range of the matrix ends the iteration with the message that names the variable, through the
// Krylov solver's exploding increment or the direct solver's zero pivot; a right side in the
// range (a consistent singular system) is solved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/RTException.h"
#include "problem/Evaluator.h"
#include "solve/IterationSupport.h"
#include "support/DebugCapture.h"
#include "support/IterationSystem.h"
#include "support/Raised.h"

namespace {

// -u'' = b on n points with zero flux at both ends: the matrix of a free level (its rows sum
// to zero), loaded in place of the system's own assembly.
struct NeumannLine {
  IterationSystem s;
  std::vector<double> b;
  CGSolve::AssemblyScope scope;

  NeumannLine(int n, const std::function<double(double)>& load)
      : s(n), b(n + 1, 0.0), scope(assembly()) {
    for (int i = 1; i <= n; ++i) b[i] = load(s.x(i));
    BStringVector names;
    names.push(BString("U"));
    s.strategy.set_vnames(names);
    s.m.set_strategy(s.strategy);
    s.nonlinear = false;
  }
  double T(int i, int j) const {
    const double h2 = s.h * s.h;
    if (i == j) return (i == 1 || i == s.n ? 1 : 2) / h2;
    return std::abs(i - j) == 1 ? -1 / h2 : 0;
  }
  CGSolve::Assembly assembly() {
    CGSolve::Assembly a;
    a.map = [](PDEData&) {};
    a.build_matrix = [this](PDEData& q, SolutionSet& S) {
      Measure::get_range(q, S, s.layers);
      s.m.reset_values();
      for (int i = 1; i <= s.n; ++i)
        for (int j = std::max(1, i - 1); j <= std::min(s.n, i + 1); ++j) s.m.Tmx.add_element_checked(i, j, 0, T(i, j));
      DVector signs(1);
      signs[1] = 1;
      s.m.scale_factors(q.ranges->field_scales, q.ranges->global_scales, signs, q.settings.SCALING);
      s.m.apply_scaling();
    };
    a.build_residual = [this](PDEData&, SolutionSet& S, bool, bool scale_it) {
      for (int i = 1; i <= s.n; ++i) {
        double r = b[i];
        for (int j = std::max(1, i - 1); j <= std::min(s.n, i + 1); ++j) r -= T(i, j) * S.nodal[1][j];
        s.m.RHS[i] = r;
      }
      if (scale_it) s.m.scale_rhs();
    };
    return a;
  }
  std::string solve(bool nonlinear) {
    Evaluator E;
    DebugCapture debug;
    return raised([&] {
      if (nonlinear)
        CGSolve::do_nonlinear(s.p, E, 1);
      else
        CGSolve::do_linear(s.p, false, E, 1);
    });
  }
};

std::string singular_text(int row) {
  return "Matrix is singular at row " + std::to_string(row) + " (U." + std::to_string(row) +
         "): \nThe equations do not determine U: no value condition fixes it, or its sources do not balance.";
}

}  // namespace

TEST(IterationSupportTest, ASingularSystemWithoutSolutionNamesItsVariable) {
  struct Case {
    const char* name;
    int n;          // 60 takes the Krylov solver, 20 the direct one
    bool nonlinear;
    int row;        // the row the message names
  };
  const Case cases[] = {
      // The Krylov solver's increment grows along the free level until rounding holds it: the
      // message names the variable's first row.
      {"Krylov, linear iteration", 60, false, 1},
      {"Krylov, Newton iteration", 60, true, 1},
      // The dense factorisation meets the zero pivot of the last row.
      {"direct, linear iteration", 20, false, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NeumannLine line(c.n, [](double) { return 1.0; });
    EXPECT_EQ(line.solve(c.nonlinear), singular_text(c.row));
    // Nothing of the unsolvable increment reaches the solution.
    for (int i = 1; i <= c.n; ++i) EXPECT_EQ(line.s.set.nodal[1][i], 0) << i;
  }
}

TEST(IterationSupportTest, AConsistentSingularSystemIsSolved) {
  // A load of mean zero balances: the system has solutions, equal up to a constant.
  NeumannLine line(60, [](double x) { return std::cos(M_PI * x); });
  double sum = 0;
  for (int i = 1; i <= 60; ++i) sum += line.b[i];
  for (int i = 1; i <= 60; ++i) line.b[i] -= sum / 60;  // balanced to rounding
  // One solve: the refinement steps after it would only move the free level.
  line.s.p.settings.LINUPDATE = 1;
  EXPECT_EQ(line.solve(false), "");
  // Every row of the system holds: T u = b.
  for (int i = 1; i <= 60; ++i) {
    double r = line.b[i];
    for (int j = std::max(1, i - 1); j <= std::min(60, i + 1); ++j) r -= line.T(i, j) * line.s.set.nodal[1][j];
    EXPECT_NEAR(r, 0, 1e-5) << i;
  }
}
