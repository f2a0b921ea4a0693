// The Jacobian of a time step on a moving mesh against the residual it differentiates: every
// column, the motion variable's among them, equals the central difference of the unreduced,
// unscaled residual when the unknown and its time derivative (w_new times the change) move
// together and the nodes follow the motion variable, with group loading on and off and the
// motion selectors either way (without MOVEJAC the motion columns leave out the nodes' move).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "mesh/CompMesh.h"
#include "problem/EquationList.h"
#include "problem/PDEData.h"
#include "solve/Coupling.h"
#include "solve/Loading.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"
#include "solve/TimeMotion.h"
#include "solve/TimeSolve.h"
#include "support/Raised.h"
#include "support/TimeStepSystem.h"

namespace {

// u is heated by the moving coordinate and drifts with the mesh; xm moves the nodes in x with
// a velocity that depends on u, so the equations couple both ways.
const std::string script =
    "TITLE 'moving'\nVARIABLES u xm = MOVE(x)\n"
    "EQUATIONS u: dt(u) = div((1 + u^2)*grad(u)) + x^2\n"
    "  xm: dt(xm) = 0.01*div(grad(xm)) + 0.1*u*sin(pi*xm)\n"
    "BOUNDARIES REGION 1 START(0,0) VALUE(u)=0 VALUE(xm)=x LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
    "TIME 0 TO 1\nEND\n";

using Dense = std::vector<std::vector<double>>;

struct MovingStep {
  TimeStepSystem ts{script, 3, 2};
  PDEData& p = ts.p;
  double h = 0.05;

  // Levels at t = 0 and a trial value at t = h that differs from them, its rates those of
  // the backward-Euler step.
  void prepare() {
    ts.set_field(1, [](double x, double y) { return 0.3 + x * y * (1 - x); });
    ts.set_field(2, [](double x, double) { return x; });
    ts.start(0, h);
    SolutionSet& u = *p.uset;
    for (int j = 1; j <= u.nodal[1].length; ++j) u.nodal[1][j] += 0.01 * std::sin(j);
    // The nodes move; the straight sides' bubbles of xm stay 0 (they are held there).
    const CompMesh& mesh = *p.mesh;
    for (int j = 1; j <= u.nodal[2].length; ++j)
      if ((mesh.ucofflags[j] & 7) == 1) u.nodal[2][j] += 0.002 * std::cos(j);
    TimeSolve::follow_motion(p, u);
    p.time_new = h;
    p.current_time = h;
    TimeSolve::set_udot(p, 1);
    p.time_residual = 1;
    p.full_residual = 1;
    p.settings.FULLBMATRIX = 1;
    Loading::map_active_coefficients(p);
    Loading::map_master(p);
  }
  // The residual on the nodes the motion variable gives.
  DVector residual() {
    TimeSolve::follow_motion(p, *p.uset);
    Fit::invalidate_fits(p, 3, false);
    Residual::build_residual(p, *p.uset, false, false, p.time_new);
    DVector r;
    r.copy(ts.s.master.RHS);
    return r;
  }
  // The assembled matrix without its scaling (T), the central differences (D), dense, and the
  // owner of every row.
  void compare(Dense& T, Dense& D, std::vector<RowOwner>& owner) {
    MasterMatrix& M = ts.s.master;
    const std::string error = raised([&] { Coupling::build_matrix(p, *p.uset, p.time_new); });
    ASSERT_EQ(error, "");
    M.remove_scaling();
    const int n = M.nT;
    T.assign(n + 1, std::vector<double>(n + 1, 0));
    D = T;
    owner.assign(n + 1, RowOwner{});
    for (int i = 1; i <= n; ++i) {
      owner[i] = M.row_owner(i);
      for (int j = 1; j <= n; ++j) T[i][j] = M.Tmx.get_element(i, j);
    }
    const double w = p.bdf_weights[0];
    for (int j = 1; j <= n; ++j) {
      const RowOwner o = owner[j];
      if (o.variable < 1 || o.variable > p.variable_count) continue;
      double& value = p.uset->nodal[o.variable][o.number];
      double& rate = p.uset->nodal_rates[o.variable][o.number];
      const double v0 = value, r0 = rate, d = 1e-6 * (1 + std::fabs(v0));
      value = v0 + d;
      rate = r0 + w * d;
      const DVector plus = residual();
      value = v0 - d;
      rate = r0 - w * d;
      const DVector minus = residual();
      value = v0;
      rate = r0;
      for (int i = 1; i <= n; ++i) D[i][j] = -(plus[i] - minus[i]) / (2 * d);
    }
    TimeSolve::follow_motion(p, *p.uset);
  }
  // A coefficient of the mover that is held at 0 (a straight side's bubble).
  bool held(const RowOwner& o) const { return o.variable == 2 && (p.mesh->ucofflags[o.number] & 7) != 1; }
};

// Largest deviation of the columns passing `keep`, over the rows that are not held, relative to
// the column's largest entry.
template <class Keep>
double worst(const Dense& T, const Dense& D, const std::vector<RowOwner>& owner, const MovingStep& m, Keep keep) {
  double out = 0;
  const int n = static_cast<int>(T.size()) - 1;
  for (int j = 1; j <= n; ++j) {
    if (owner[j].variable < 1 || m.held(owner[j]) || !keep(owner[j])) continue;
    double big = 0, diff = 0;
    for (int i = 1; i <= n; ++i) {
      if (m.held(owner[i])) continue;
      big = std::max({big, std::fabs(T[i][j]), std::fabs(D[i][j])});
      diff = std::max(diff, std::fabs(T[i][j] - D[i][j]));
    }
    if (big > 0) out = std::max(out, diff / big);
  }
  return out;
}

}  // namespace

TEST(CouplingMotionTest, TheMovingStepsJacobianIsTheDerivativeOfItsResidual) {
  struct Case {
    const char* name;
    int groupload, movejac, tmovej;
    bool follows;  // the motion columns take the nodes' move
  } cases[] = {
      {"locked loads", 0, 1, 0, true},
      {"group loads", 1, 1, 0, true},
      {"motion blocks off", 0, 0, 0, false},
      {"time motion blocks on, group loads", 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovingStep m;
    ASSERT_EQ(m.ts.s.error, "");
    ASSERT_EQ(m.p.coordinate_mover[1], 2);
    m.p.settings.GROUPLOAD = static_cast<uint8_t>(c.groupload);
    m.p.settings.MOVEJAC = static_cast<uint8_t>(c.movejac);
    m.p.settings.TMOVEJ = static_cast<uint8_t>(c.tmovej);
    m.prepare();
    Dense T, D;
    std::vector<RowOwner> owner;
    m.compare(T, D, owner);
    const double motion = worst(T, D, owner, m, [](const RowOwner& o) { return o.variable == 2; });
    if (c.follows)
      EXPECT_LT(motion, 1e-6) << "motion columns";
    else
      EXPECT_GT(motion, 1e-3) << "motion columns";
    EXPECT_LT(worst(T, D, owner, m, [](const RowOwner& o) { return o.variable != 2; }), 1e-6) << "other columns";
    // A held row is the mover's own unit row, scaled: nothing else in it, nothing in its residual.
    int held = 0;
    for (int i = 1; i < static_cast<int>(T.size()); ++i) {
      if (!m.held(owner[i])) continue;
      ++held;
      EXPECT_GT(T[i][i], 0);
      for (int j = 1; j < static_cast<int>(T.size()); ++j) {
        if (j != i) {
          EXPECT_EQ(T[i][j], 0) << i << " " << j;
        }
        EXPECT_EQ(D[i][j], 0) << i << " " << j;
      }
    }
    EXPECT_GT(held, 0);
  }
}

namespace {

// The assembled matrix without its scaling, dense, and the owners of its rows.
Dense assembled(MovingStep& m, std::vector<RowOwner>& owner) {
  MasterMatrix& M = m.ts.s.master;
  m.p.motion_assembled = 0;
  EXPECT_EQ(raised([&] { Coupling::build_matrix(m.p, *m.p.uset, m.p.time_new); }), "");
  M.remove_scaling();
  const int n = M.nT;
  Dense T(n + 1, std::vector<double>(n + 1, 0));
  owner.assign(n + 1, RowOwner{});
  for (int i = 1; i <= n; ++i) {
    owner[i] = M.row_owner(i);
    for (int j = 1; j <= n; ++j) T[i][j] = M.Tmx.get_element(i, j);
  }
  return T;
}

}  // namespace

// A constant geometric form g = 1 gives, on each cell, the integrals of d(phi_k)/dx in every
// row of the cell: against the mover's coefficients of x (the nodes' x, bubbles 0) each row of
// the equation sums to the area of the cells that carry its coefficient, against those of y to
// 0. The time form's block is w_new times as large; the mover's own equation takes the block in
// its rows that are not held, and without MOVEJAC (or TMOVEJ for the time form) nothing
// changes. The forms of the analysis are taken away first.
TEST(CouplingMotionTest, AGeometricMotionFormFillsTheMoversColumns) {
  struct Case {
    const char* name;
    bool space, time, on_mover;
    int movejac, tmovej, groupload, workers;
    bool formed;  // the block is formed
  } cases[] = {
      {"space form, locked loads", true, false, false, 1, 0, 0, 1, true},
      {"space form, group loads", true, false, false, 1, 0, 1, 1, true},
      {"both forms, locked loads, 4 workers", true, true, false, 1, 1, 0, 4, true},
      {"both forms, group loads, 4 workers", true, true, false, 1, 1, 1, 4, true},
      {"time form with TMOVEJ, group loads", false, true, false, 1, 1, 1, 1, true},
      {"time form without TMOVEJ", false, true, false, 1, 0, 0, 1, false},
      {"space form without MOVEJAC", true, false, false, 0, 0, 0, 1, false},
      {"form on the mover's own equation", true, true, true, 1, 1, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovingStep m;
    ASSERT_EQ(m.ts.s.error, "");
    std::unique_ptr<ServiceThreadVector> team;
    if (c.workers > 1) {
      team = m.ts.s.team(c.workers);
      m.p.service_team = team.get();
    }
    struct Unbind {
      PDEData& p;
      ~Unbind() { p.service_team = nullptr; }
    } unbind{m.p};
    m.prepare();
    m.p.settings.MOVEJAC = static_cast<uint8_t>(c.movejac);
    m.p.settings.TMOVEJ = static_cast<uint8_t>(c.tmovej);
    m.p.settings.GROUPLOAD = static_cast<uint8_t>(c.groupload);
    for (int e = 1; e <= 2; ++e) {
      m.p.equations[e]->motion_space_form.resize(0);
      m.p.equations[e]->motion_shear_form.resize(0);
    }
    std::vector<RowOwner> owner;
    const Dense before = assembled(m, owner);
    EXPECT_EQ(m.p.motion_assembled.load(), 0);
    Equation& E = *m.p.equations[c.on_mover ? 2 : 1];
    E.motion_space_form.resize(1);
    E.motion_time_form.resize(1);
    if (c.space) E.motion_space_form.set(1, Tree::make(1.0));
    if (c.time) E.motion_time_form.set(1, Tree::make(1.0));
    const Dense after = assembled(m, owner);
    EXPECT_EQ(m.p.motion_assembled.load(), c.formed ? 1 : 0);
    CompMesh& mesh = *m.p.mesh;
    // The area of the cells around every coefficient.
    std::vector<double> around(static_cast<size_t>(mesh.meshdof) + 1, 0);
    for (int k = 1; k <= mesh.ncells; ++k) {
      const DPoint3 &a = mesh.pos[mesh.nodix(k, 1)], &b = mesh.pos[mesh.nodix(k, 2)], &q = mesh.pos[mesh.nodix(k, 3)];
      const double area = std::fabs((b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y)) / 2;
      mesh.load_element(*mesh.element, k);
      for (int i = 1; i <= mesh.element->ecofix.length; ++i) around[static_cast<size_t>(mesh.element->ecofix[i])] += area;
    }
    // Both forms: 1 + w_new.
    const double scale = c.space && c.time ? 1 + m.p.bdf_weights[0] : c.time ? m.p.bdf_weights[0] : 1;
    const int row_variable = c.on_mover ? 2 : 1;
    double elsewhere = 0, worst_x = 0, worst_y = 0;
    int rows = 0;
    for (size_t i = 1; i < after.size(); ++i) {
      double along_x = 0, along_y = 0;
      bool any = false;
      for (size_t j = 1; j < after.size(); ++j) {
        const double d = after[i][j] - before[i][j];
        if (owner[i].variable == row_variable && owner[j].variable == 2) {
          const int k = owner[j].number;
          any = any || d != 0;
          if ((mesh.ucofflags[k] & 7) != 1) continue;
          const DPoint3& q = mesh.pos[mesh.ucofindex[k]];
          along_x += d * q.x;
          along_y += d * q.y;
        } else {
          elsewhere = std::max(elsewhere, std::fabs(d));
        }
      }
      if (!any) continue;
      ++rows;
      worst_x = std::max(worst_x, std::fabs(along_x - (c.formed ? scale : 0) * around[static_cast<size_t>(owner[i].number)]));
      worst_y = std::max(worst_y, std::fabs(along_y));
    }
    // Every interior row of u takes the block: 4 interior nodes and 21 interior sides of the 3 x
    // 3 square; of the mover, whose straight sides' bubbles are held, the 4 nodes.
    EXPECT_EQ(rows, c.formed ? (c.on_mover ? 4 : 25) : 0);
    EXPECT_LT(worst_x, 1e-12 * scale);
    EXPECT_LT(worst_y, 1e-12 * scale);
    EXPECT_EQ(elsewhere, 0);
  }
}
