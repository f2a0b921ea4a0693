// The field items on meshed squares: FIT reproduces the polynomials its basis holds and a
// smoothed FIT gives harmonic functions back and damps a wave by 1/(1 + (k s)^2); a FIT with a
// variable's value conditions held keeps the variable's boundary values; SAVE is exact for
// what the basis holds, averages over the cells that share a coefficient and with key 1
// fills only the vertex coefficients; LUMP of a constant is that constant and the same bit for
// bit on 1, 4 and 8 workers; the leaves read a valid item and refuse an invalid one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/FitSystem.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FitItemValues.h"
#include "problem/FitList.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

using namespace tb;

namespace {

using Field = std::function<double(double, double, double)>;
constexpr double pi = 3.14159265358979323846;

std::string square(const std::string& definitions, const char* boundary = "0") {
  return "VARIABLES u\nDEFINITIONS\n" + definitions +
         "\nEQUATIONS div(grad(u)) = 0\nBOUNDARIES\nREGION 1 START(0,0) VALUE(u)=" + boundary +
         " LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
}

FitItem& first_item(PoissonScript& s, int op) {
  for (int k = 1; k <= s.problem.fits->count(); ++k)
    if (s.problem.fits->item(k)->op == op) return *s.problem.fits->item(k);
  ADD_FAILURE() << "no item of op " << op;
  return *s.problem.fits->item(1);
}

// Validates the item with an evaluator of the mesh; the error text, "" when none.
std::string validate(PoissonScript& s, FitItem& item) {
  Evaluator* E = Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
  const std::string failed = raised([&] { Fit::validate_fit(item, s.problem, *E); });
  Evaluator::release_evaluator(E);
  return failed;
}

// The interpolant of f by coefficient (through u, whose values it replaces).
DVector interpolant(PoissonScript& s, const Field& f) {
  s.set_solution(1, f);
  DVector out;
  out.copy(s.uset->nodal[1]);
  return out;
}

bool vertex(const CompMesh& M, int c) { return (M.ucofflags[c] & 7) == 1; }
const DPoint3& vertex_position(const CompMesh& M, int c) { return M.pos[M.ucofindex[c]]; }

}  // namespace

TEST(FitFieldItemTest, FitsReproduceWhatTheBasisHoldsWithOrWithoutSmoothing) {
  struct Case {
    int order;
    const char* fit;
    Field f;
  } cases[] = {
      {1, "FIT(2*x - 3*y + 1)", [](double x, double y, double) { return 2 * x - 3 * y + 1; }},
      {2, "FIT(x*y + y^2 - x)", [](double x, double y, double) { return x * y + y * y - x; }},
      {1, "FIT(2*x - 3*y + 1, 0.1)", [](double x, double y, double) { return 2 * x - 3 * y + 1; }},
      {2, "FIT(x^2 - y^2, 0.1)", [](double x, double y, double) { return x * x - y * y; }},
  };
  for (const Case& c : cases) {
    PoissonScript s(square(std::string("g = ") + c.fit), 4, c.order);
    ASSERT_EQ(s.error, "") << c.fit;
    FitItem& item = first_item(s, treeop::fitfun);
    ASSERT_EQ(validate(s, item), "") << c.fit;
    EXPECT_TRUE(item.valid);
    EXPECT_EQ(item.basis_mark, s.mesh->basis->id);
    const DVector& g = item.values->field_result;
    const DVector want = interpolant(s, c.f);
    ASSERT_EQ(g.length, want.length) << c.fit;
    for (int k = 1; k <= g.length; ++k) EXPECT_NEAR(g[k], want[k], 1e-6) << c.fit << " " << k;
  }
}

// g - s^2 lap(g) = cos(4 pi x) with s = 0.1/pi: g = cos(4 pi x) / (1 + 0.4^2) away from the
// edges x = 0 and 1, where the fit holds no boundary condition.
TEST(FitFieldItemTest, SmoothingDampsAWaveByTheKnownFactor) {
  PoissonScript s(square("g = FIT(cos(4*pi*x), 0.1)"), 16, 2);
  ASSERT_EQ(s.error, "");
  FitItem& item = first_item(s, treeop::fitfun);
  ASSERT_EQ(validate(s, item), "");
  const DVector& g = item.values->field_result;
  const double damping = 1 / (1 + 0.4 * 0.4);
  int checked = 0;
  for (int c = 1; c <= g.length; ++c) {
    if (!vertex(*s.mesh, c)) continue;
    const DPoint3& p = vertex_position(*s.mesh, c);
    if (p.x < 0.2 || p.x > 0.8) continue;
    EXPECT_NEAR(g[c], damping * std::cos(4 * pi * p.x), 0.005 * damping) << p.x << "," << p.y;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// The fit of v with v's value-condition coefficients held keeps v's values there (u = 5 on
// the boundary) and fits the rest (here 2x + 1 inside).
TEST(FitFieldItemTest, HeldCoefficientsKeepTheVariablesValues) {
  PoissonScript s(square("g = 2*x + 1", "5"), 4, 1);
  ASSERT_EQ(s.error, "");
  Residual::tabulate_bcs(s.problem, false);
  s.set_solution(1, [](double, double, double) { return 5.0; });
  Owned f(add(mul(num(2), coord(1)), num(1)));
  DVector fitted;
  ASSERT_EQ(raised([&] {
              Fit::fit_matrix(s.problem, 0, nullptr, 1, false);
              Fit::fit_field(s.problem, fitted, 0, {f.t}, 1, true);
            }),
            "");
  ASSERT_EQ(fitted.length, s.mesh->meshdof);
  int held = 0;
  for (int c = 1; c <= fitted.length; ++c) {
    const DPoint3& p = vertex_position(*s.mesh, c);
    const bool edge = p.x == 0 || p.x == 1 || p.y == 0 || p.y == 1;
    if (edge) {
      EXPECT_NEAR(fitted[c], 5, 1e-12) << p.x << "," << p.y;
      ++held;
    }
  }
  EXPECT_EQ(held, 16);
  // Without the keep flag the held rows are unit rows of a zero right side.
  ASSERT_EQ(raised([&] { Fit::fit_field(s.problem, fitted, 0, {f.t}, 1, false); }), "");
  for (int c = 1; c <= fitted.length; ++c) {
    const DPoint3& p = vertex_position(*s.mesh, c);
    if (p.x == 0 || p.x == 1 || p.y == 0 || p.y == 1) {
      EXPECT_EQ(fitted[c], 0) << p.x << "," << p.y;
    }
  }
}

TEST(FitFieldItemTest, SaveIsExactForTheBasisAndFillsOnlyTheLevelsOfItsKey) {
  const Field quadratic = [](double x, double, double) { return x * x; };
  struct Case {
    const char* save;
    bool sides;  // the side coefficients are filled
  } cases[] = {{"SAVE(x^2)", true}, {"SAVE(x^2, 2)", true}, {"SAVE(x^2, 1)", false}};
  for (const Case& c : cases) {
    PoissonScript s(square(std::string("g = ") + c.save), 3, 2);
    ASSERT_EQ(s.error, "") << c.save;
    FitItem& item = first_item(s, treeop::SAVE);
    ASSERT_EQ(validate(s, item), "") << c.save;
    const DVector& g = item.values->field_result;
    const DVector want = interpolant(s, quadratic);
    int sides = 0;
    for (int k = 1; k <= g.length; ++k) {
      const bool side = !vertex(*s.mesh, k);
      sides += side;
      EXPECT_NEAR(g[k], side && !c.sides ? 0.0 : want[k], 1e-12) << c.save << " " << k;
    }
    EXPECT_GT(sides, 0);
  }
}

// SAVE(dx(u)) of a piecewise-linear u: each vertex gets the mean of the slopes of the cells
// around it.
TEST(FitFieldItemTest, SaveAveragesOverTheCellsThatShareACoefficient) {
  PoissonScript s(square("g = SAVE(dx(u))"), 4, 1);
  ASSERT_EQ(s.error, "");
  s.set_solution(1, [](double x, double y, double) { return x * x + 3 * x * y; });
  FitItem& item = first_item(s, treeop::SAVE);
  ASSERT_EQ(validate(s, item), "");
  const CompMesh& M = *s.mesh;
  const DVector& u = s.uset->nodal[1];
  std::vector<double> sum(static_cast<size_t>(M.meshdof) + 1, 0);
  std::vector<int> count(sum.size(), 0);
  CellElement e;
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    const_cast<CompMesh&>(M).load_element(e, c);
    const DPoint3 &a = e.pos[1], &b = e.pos[2], &d = e.pos[3];
    const double ua = u[e.ecofix[1]], ub = u[e.ecofix[2]], ud = u[e.ecofix[3]];
    const double det = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
    const double slope = ((ub - ua) * (d.y - a.y) - (ud - ua) * (b.y - a.y)) / det;
    for (int i = 1; i <= 3; ++i) {
      sum[static_cast<size_t>(e.ecofix[i])] += slope;
      ++count[static_cast<size_t>(e.ecofix[i])];
    }
  }
  const DVector& g = item.values->field_result;
  bool varies = false;
  for (int k = 1; k <= M.meshdof; ++k) {
    ASSERT_GT(count[static_cast<size_t>(k)], 0);
    const double mean = sum[static_cast<size_t>(k)] / count[static_cast<size_t>(k)];
    EXPECT_NEAR(g[k], mean, 1e-12) << k;
    varies = varies || count[static_cast<size_t>(k)] == 1;
  }
  EXPECT_TRUE(varies);  // corner vertices of one cell keep that cell's slope
}

TEST(FitFieldItemTest, LumpIsTheCellMeanAndTheSameOnEveryWorkerCount) {
  PoissonScript s(square("c = LUMP(3.5)\ng = LUMP(x*y + sin(3*x))"), 8, 2);
  ASSERT_EQ(s.error, "");
  FitItem* constant = nullptr;
  FitItem* varying = nullptr;
  for (int k = 1; k <= s.problem.fits->count(); ++k) {
    FitItem& f = *s.problem.fits->item(k);
    if (f.op != treeop::LUMP) continue;
    (constant ? varying : constant) = &f;
  }
  ASSERT_TRUE(constant && varying);
  ASSERT_EQ(validate(s, *constant), "");
  ASSERT_EQ(constant->values->field_result.length, s.mesh->ncells);
  for (int c = 1; c <= s.mesh->ncells; ++c) EXPECT_NEAR(constant->values->field_result[c], 3.5, 1e-14) << c;
  std::vector<std::vector<double>> results;
  for (int workers : {1, 4, 8}) {
    auto team = s.team(workers);
    s.problem.service_team = team.get();
    varying->valid = 0;
    const std::string failed = validate(s, *varying);
    s.problem.service_team = nullptr;
    ASSERT_EQ(failed, "") << workers;
    const DVector& g = varying->values->field_result;
    results.emplace_back(&g[1], &g[1] + g.length);
  }
  for (size_t k = 1; k < results.size(); ++k)
    EXPECT_EQ(std::memcmp(results[0].data(), results[k].data(), results[0].size() * sizeof(double)), 0) << k;
}

// A worker's evaluation error reaches the caller, and every evaluator goes back to its pool:
// failing more often than a pool holds evaluators leaves the next LUMP running.
TEST(FitFieldItemTest, ALumpWorkersErrorIsRaisedOnTheCaller) {
  PoissonScript s(square("g = LUMP(ln(x - 0.5))\nh = LUMP(2)"), 4, 1);
  ASSERT_EQ(s.error, "");
  FitItem* failing = nullptr;
  FitItem* good = nullptr;
  for (int k = 1; k <= s.problem.fits->count(); ++k)
    if (s.problem.fits->item(k)->op == treeop::LUMP) (failing ? good : failing) = s.problem.fits->item(k);
  ASSERT_TRUE(failing && good);
  auto team = s.team(4);
  s.problem.service_team = team.get();
  for (int round = 0; round < 12; ++round) {
    const std::string failed = validate(s, *failing);
    EXPECT_NE(failed.find("Log of negative number"), std::string::npos) << failed;
    EXPECT_FALSE(failing->valid);
  }
  EXPECT_EQ(validate(s, *good), "");
  s.problem.service_team = nullptr;
  for (int c = 1; c <= s.mesh->ncells; ++c) EXPECT_EQ(good->values->field_result[c], 2) << c;
}

TEST(FitFieldItemTest, LeavesReadAValidItemAndRefuseAnInvalidOne) {
  PoissonScript s(square("g = FIT(2*x - 3*y + 1)\nh = LUMP(x)"), 4, 1);
  ASSERT_EQ(s.error, "");
  FitItem& fit = first_item(s, treeop::fitfun);
  FitItem& lump = first_item(s, treeop::LUMP);
  ASSERT_EQ(validate(s, fit), "");
  ASSERT_EQ(validate(s, lump), "");
  Evaluator* E = Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
  s.mesh->load_element(*E->cell, 5);
  const DPoint3 at = E->cell->center();
  auto value = [&](Tree* t) {
    Owned o(t);
    double v = 0;
    const std::string failed = raised([&] { v = E->eval_root_p3(o.t, at); });
    EXPECT_EQ(failed, "");
    return v;
  };
  EXPECT_NEAR(value(leaf(treeop::fitfun, fit.item_number)), 2 * at.x - 3 * at.y + 1, 1e-7);
  EXPECT_NEAR(value(tagged(leaf(treeop::fitfun, fit.item_number), 2)), -3, 1e-6);
  EXPECT_NEAR(value(leaf(treeop::LUMP, lump.item_number)), at.x, 1e-12);
  EXPECT_EQ(value(tagged(leaf(treeop::LUMP, lump.item_number), 1)), 0);
  fit.valid = 0;
  Owned invalid(leaf(treeop::fitfun, fit.item_number));
  std::string log;
  const std::string failed = raised([&] { E->eval_root_p3(invalid.t, at); }, &log);
  Evaluator::release_evaluator(E);
  char text[64], line[96];
  std::snprintf(text, sizeof text, "Invalid FIT Reference(%d).", fit.item_number);
  std::snprintf(line, sizeof line, "FITFUN/SAVEFUN #%d CELL 5 FITVALID=0\n", fit.item_number);
  EXPECT_NE(failed.find(text), std::string::npos) << failed;
  EXPECT_NE(log.find(line), std::string::npos) << log;
}

// A fit whose solve fails (here on a right side that overflows) is logged with its item, and
// said once in the job's log however many fits fail.
TEST(FitFieldItemTest, AFitThatDoesNotConvergeIsReportedOnce) {
  PoissonScript s(square("g = FIT(exp(600)*exp(600)*(1 + x))"), 3, 1);
  ASSERT_EQ(s.error, "");
  FitItem& item = first_item(s, treeop::fitfun);
  std::string log;
  char line[64];
  std::snprintf(line, sizeof line, "FIT item %d: the solve did not converge", item.item_number);
  for (int round = 0; round < 2; ++round) {
    item.valid = 0;
    Evaluator* E = Evaluator::get_mesh_evaluator(*s.mesh, s.uset.get(), -1, 0);
    std::string text;
    const std::string failed = raised([&] { Fit::validate_fit(item, s.problem, *E); }, &text);
    Evaluator::release_evaluator(E);
    ASSERT_EQ(failed, "");
    log += text;
  }
  size_t count = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
  EXPECT_GE(count, 2u) << log;  // each fit on the thread's log, the first once more on the job's
  EXPECT_EQ(s.problem.fit_system->unconverged, 2);
}
