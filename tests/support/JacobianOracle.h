// Test helper: the Jacobian of a parsed problem against the residual it differentiates. With
// the boundary block kept (FULLBMATRIX) and the scaling removed, every column of the assembled
// matrix must equal the central difference of the unreduced, unscaled residual by that unknown.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "eval/Fit.h"
#include "solve/Coupling.h"
#include "solve/Loading.h"
#include "solve/Residual.h"
#include "support/PoissonScript.h"
#include "support/Raised.h"

namespace jacobian_oracle {

using Dense = std::vector<std::vector<double>>;

// The negative residual (the right side) at the current solution.
inline DVector residual_rhs(PoissonScript& s) {
  // Integrals of the solution are taken again, as the Newton trials do.
  Fit::invalidate_fits(s.problem, 3, false);
  Residual::build_residual(s.problem, *s.uset, false, false, 0);
  DVector r;
  r.copy(s.master.RHS);
  return r;
}

// Keeps the boundary block, maps the unknowns, sets every field variable v to the smooth
// 0.3 + 0.5 v x y + 0.2 x^2 and every global g to 0.4 + 0.3 g, and assembles the Jacobian there;
// the error text, "" on success.
inline std::string assemble_kept_boundary(PoissonScript& s) {
  s.problem.settings.FULLBMATRIX = 1;
  Loading::map_active_coefficients(s.problem);
  Loading::map_master(s.problem);
  for (int v = 1; v <= s.problem.variable_count; ++v)
    s.set_solution(v, [v](double x, double y) { return 0.3 + 0.5 * v * x * y + 0.2 * x * x; });
  for (int g = 1; g <= s.problem.global_count && g <= s.uset->global_values.length; ++g)
    s.uset->global_values[g] = 0.4 + 0.3 * g;
  return raised([&] { Coupling::build_matrix(s.problem, *s.uset, 0); });
}

// The assembled matrix with its scaling removed (T) and the central differences of the residual
// by every field and global unknown (D), both dense and 1-based; columns of other unknowns
// (constraint values) stay 0 in D. Call once per assembly: it removes the scaling.
struct Comparison {
  Dense T, D;
  std::vector<RowOwner> owner;
  explicit Comparison(PoissonScript& s) {
    MasterMatrix& M = s.master;
    const int n = M.nT;
    M.remove_scaling();
    T.assign(n + 1, std::vector<double>(n + 1, 0));
    D = T;
    owner.resize(n + 1);
    for (int i = 1; i <= n; ++i) {
      owner[i] = M.row_owner(i);
      for (int j = 1; j <= n; ++j) T[i][j] = M.Tmx.get_element(i, j);
    }
    const int nf = s.problem.variable_count, ng = s.problem.global_count;
    for (int j = 1; j <= n; ++j) {
      const RowOwner o = owner[j];
      if (o.variable < 1 || o.variable > nf + ng) continue;
      // The unknown of the column: a field coefficient or a global value.
      double& u = o.variable <= nf ? s.uset->nodal[o.variable][o.number] : s.uset->global_values[o.variable - nf];
      const double saved = u, h = 1e-6 * (1 + std::fabs(saved));
      u = saved + h;
      const DVector plus = residual_rhs(s);
      u = saved - h;
      const DVector minus = residual_rhs(s);
      u = saved;
      for (int i = 1; i <= n; ++i) D[i][j] = -(plus[i] - minus[i]) / (2 * h);
    }
  }
  int size() const { return static_cast<int>(T.size()) - 1; }

  // Largest deviation of a differenced column (its owner passing keep) from the matrix,
  // relative to the largest entry of either.
  template <class Keep>
  double worst_column(Keep keep) const {
    double worst = 0;
    for (int j = 1; j <= size(); ++j) {
      if (!keep(owner[j])) continue;
      double big = 0, diff = 0;
      for (int i = 1; i <= size(); ++i) {
        big = std::max({big, std::fabs(T[i][j]), std::fabs(D[i][j])});
        diff = std::max(diff, std::fabs(T[i][j] - D[i][j]));
      }
      if (big > 0) worst = std::max(worst, diff / big);
    }
    return worst;
  }
  double worst_column() const {
    return worst_column([](const RowOwner&) { return true; });
  }

  // The same by rows (owner passing keep) over the differenced columns, relative to the row's
  // largest entry: a global's or a constraint's dense row checked on its own scale.
  template <class Keep>
  double worst_row(int differenced_variables, Keep keep) const {
    double worst = 0;
    for (int i = 1; i <= size(); ++i) {
      if (!keep(owner[i])) continue;
      double big = 0, diff = 0;
      for (int j = 1; j <= size(); ++j) {
        if (owner[j].variable < 1 || owner[j].variable > differenced_variables) continue;
        big = std::max({big, std::fabs(T[i][j]), std::fabs(D[i][j])});
        diff = std::max(diff, std::fabs(T[i][j] - D[i][j]));
      }
      if (big > 0) worst = std::max(worst, diff / big);
    }
    return worst;
  }
};

// Every column of every field and global unknown.
inline double worst_column(PoissonScript& s) {
  const int n = s.problem.variable_count + s.problem.global_count;
  return Comparison(s).worst_column([n](const RowOwner& o) { return o.variable >= 1 && o.variable <= n; });
}

}  // namespace jacobian_oracle
