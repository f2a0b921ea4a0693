// The Newton iteration of a parsed plane problem through the problem's own assembly:
// -div((1 + u^2) grad u) = f with a non-polynomial manufactured u converges quadratically and
// ends with full steps on the direct path, a linear u at order 1 is found to tolerance, and the
// problem written for s u takes the same steps and fractions for s = 1e-6 and 1e6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "problem/Evaluator.h"
#include "solve/CGSolve.h"
#include "support/DebugCapture.h"
#include "support/IterationSystem.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace {

// u = sin(x) e^y / 2 is harmonic, so -div((1 + u^2) grad u) = -2 u |grad u|^2 = -sin(x) e^(3y) / 4.
double smooth(double x, double y) { return std::sin(x) * std::exp(y) / 2; }
double plane(double x, double y) { return x + y; }

// The script of the problem for s u: -div((1 + (u/s)^2) grad u) = s f, u = s ue on the boundary.
std::string script(const char* exact, const char* source, double s) {
  char text[512];
  snprintf(text, sizeof text,
           "VARIABLES u\nDEFINITIONS s = %.17g\nEQUATIONS u: -div((1 + (u/s)^2)*grad(u)) = s*(%s)\n"
           "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=s*(%s) LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND",
           s, source, exact);
  return text;
}

struct PlaneRun {
  std::vector<double> fractions, xnorms, resnorms;
  std::vector<std::string> log;
  std::string debug, failed;
  double max_error = 0;
};

// Solves the problem on the n x n square of the order from u = 0 (or from s start (x + y))
// and returns what the iteration logged and the largest nodal error against s ue.
PlaneRun newton(const std::string& text, int n, int order, double s, double (*exact)(double, double),
                double start = 0) {
  PlaneRun r;
  PoissonScript p(text, n, order);
  if (!p.error.empty()) {
    r.failed = p.error;
    return r;
  }
  if (start != 0) p.set_solution(1, [s, start](double x, double y) { return s * start * (x + y); });
  p.problem.job_log = [&r](const char* line) { r.log.emplace_back(line); };
  Evaluator E;
  DebugCapture debug;
  r.failed = raised([&] { CGSolve::do_nonlinear(p.problem, E, 1); });
  const std::string d = r.debug = debug.text();
  r.fractions = debug_values(d, "N-R STEP FRACTION=", "FRACTION=");
  r.xnorms = debug_values(d, "NEWTON STEP", "XNORM=");
  r.resnorms = debug_values(d, "NEWTON STEP", "RESNORM=");
  const CompMesh& M = *p.mesh;
  for (int c = 1; c <= M.meshdof; ++c)
    if ((M.ucofflags[c] & 7) == 1) {
      const DPoint3& x = M.pos[M.ucofindex[c]];
      r.max_error = std::max(r.max_error, std::fabs(p.uset->nodal[1][c] - s * exact(x.x, x.y)));
    }
  return r;
}

// The debug lines that begin with the prefix, each with its newline.
std::vector<std::string> lines_of(const std::string& text, const char* prefix) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find(prefix, at)) != std::string::npos) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end - at + 1));
    at = end;
  }
  return out;
}

int newton_steps(const PlaneRun& r) {
  int count = 0;
  for (const std::string& line : r.log) count += line.find("Newton Step") != std::string::npos;
  return count;
}

}  // namespace

TEST(NewtonPlaneTest, ConvergesQuadraticallyWithFullStepsOnTheDirectPath) {
  // Order 2 on the 3 x 3 square: 49 coefficients, under the direct limit of 50.
  const PlaneRun r = newton(script("sin(x)*exp(y)/2", "-sin(x)*exp(3*y)/4", 1), 3, 2, 1, smooth);
  ASSERT_EQ(r.failed, "");
  ASSERT_GE(r.xnorms.size(), 3u);
  ASSERT_GE(r.fractions.size(), 2u);
  EXPECT_EQ(r.fractions.back(), 1);
  EXPECT_EQ(r.fractions[r.fractions.size() - 2], 1);
  for (const std::string& line : r.log) EXPECT_NE(line.find(" Direct(0)\n"), std::string::npos) << line;
  // r(k+1) / r(k)^2 of the relative increments (XNORM, from step 2 on), while they are above
  // rounding; the merit's root is shown beside them.
  for (size_t k = 0; k + 1 < r.xnorms.size(); ++k) {
    const double ratio = r.xnorms[k + 1] / (r.xnorms[k] * r.xnorms[k]);
    printf("step %zu: XNORM %.3e sqrt(RESNORM) %.3e ratio %.3e\n", k + 3, r.xnorms[k + 1],
           std::sqrt(r.resnorms[k + 1]), ratio);
    if (r.xnorms[k + 1] < 1e-12) break;
    if (r.xnorms[k] < 0.1) {
      EXPECT_LT(ratio, 10.0) << "step " << k + 3;
    }
  }
  EXPECT_LE(r.xnorms.back(), 0.002 * 0.001);
  // The norm and fraction lines read back and written again give their own text.
  int steps = 0, fractions = 0;
  for (const std::string& line : lines_of(r.debug, "NEWTON STEP ")) {
    int k = 0;
    double x = 0, m = 0;
    char label[64] = "", again[256];
    if (sscanf(line.c_str(), "NEWTON STEP %d XNORM=%lg RESNORM=%lg %63s", &k, &x, &m, label) != 4) continue;
    snprintf(again, sizeof again, CGSolve::newton_debug_text, k, x, m, label);
    EXPECT_EQ(line, again);
    EXPECT_EQ(k, ++steps + 1);
  }
  for (const std::string& line : lines_of(r.debug, "N-R STEP FRACTION=")) {
    double a = 0, b = 0, c = 0;
    char again[256];
    ASSERT_EQ(sscanf(line.c_str(), "N-R STEP FRACTION=%lg, RESIDUAL=%lg, INITIAL=%lg", &a, &b, &c), 3) << line;
    snprintf(again, sizeof again, CGSolve::fraction_text, a, b, c);
    EXPECT_EQ(line, again);
    ++fractions;
  }
  // One fraction line per step; the first step's norm line has the other form.
  EXPECT_EQ(fractions, newton_steps(r));
  EXPECT_EQ(steps + 1, newton_steps(r));
  // The discrete solution differs from ue by the discretisation error only.
  printf("largest nodal error %.3e\n", r.max_error);
  EXPECT_LT(r.max_error, 1e-3);
}

TEST(NewtonPlaneTest, LinearSolutionIsExactAtOrderOne) {
  // -div((1 + u^2) grad u) = -4 (x + y) for u = x + y, which the order-1 basis holds; the
  // element integrals of the weak form are exact for it.
  // 6 x 6 at order 1: 49 coefficients, on the direct path.
  const PlaneRun r = newton(script("x+y", "-4*(x+y)", 1), 6, 1, 1, plane);
  ASSERT_EQ(r.failed, "");
  EXPECT_GE(newton_steps(r), 2);
  for (const std::string& line : r.log) EXPECT_NE(line.find(" Direct(0)\n"), std::string::npos) << line;
  for (size_t k = 0; k < r.xnorms.size(); ++k) printf("step %zu: XNORM %.3e\n", k + 2, r.xnorms[k]);
  EXPECT_EQ(r.fractions.back(), 1);
  EXPECT_LT(r.max_error, 1e-9);
}

TEST(NewtonPlaneTest, ScaledProblemTakesTheSameStepsAndFractions) {
  // Started away from 0: a variable without a range yet clamps its trial steps against the
  // absolute floor 0.01, which is not scaled with u. From s (x + y) / 4 every step is full;
  // from 8 s (x + y) the line search cuts steps 2 and 3 (cubic backtracking) before the
  // full steps of the end.
  const char* exact = "sin(x)*exp(y)/2";
  const char* source = "-sin(x)*exp(3*y)/4";
  for (double start : {0.25, 8.0}) {
    SCOPED_TRACE("start " + std::to_string(start));
    const PlaneRun reference = newton(script(exact, source, 1), 3, 2, 1, smooth, start);
    ASSERT_EQ(reference.failed, "");
    EXPECT_GE(newton_steps(reference), 3);
    ASSERT_GE(reference.fractions.size(), 2u);
    EXPECT_EQ(reference.fractions.back(), 1);
    EXPECT_EQ(reference.fractions[reference.fractions.size() - 2], 1);
    const double smallest = *std::min_element(reference.fractions.begin(), reference.fractions.end());
    if (start > 1) {
      EXPECT_LT(smallest, 0.5);
      EXPECT_GT(smallest, 0.1);  // a model minimiser, not the floor of a tenth
    } else {
      EXPECT_EQ(smallest, 1);
    }
    for (double s : {1e-6, 1e6}) {
      SCOPED_TRACE(s);
      const PlaneRun r = newton(script(exact, source, s), 3, 2, s, smooth, start);
      ASSERT_EQ(r.failed, "");
      EXPECT_EQ(newton_steps(r), newton_steps(reference));
      ASSERT_EQ(r.fractions.size(), reference.fractions.size());
      for (size_t i = 0; i < r.fractions.size(); ++i)
        EXPECT_NEAR(r.fractions[i], reference.fractions[i], 1e-6) << "step " << i + 1;
      ASSERT_EQ(r.xnorms.size(), reference.xnorms.size());
      for (size_t i = 0; i < r.xnorms.size(); ++i)
        if (reference.xnorms[i] > 1e-8) {
          EXPECT_NEAR(r.xnorms[i] / reference.xnorms[i], 1, 1e-4) << "step " << i + 2;
        }
      EXPECT_LT(r.max_error, 1e-3 * s);
    }
  }
}
