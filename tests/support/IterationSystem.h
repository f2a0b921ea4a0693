// Test helper for the steady iterations: a small block system the test supplies in place of
// the mesh assembly. One field variable on n unknowns, the finite-difference form of
// -((1 + (u/s)^2) u')' = s f on (0, 1) with u(0), u(1) given (or a linear form), its Jacobian
// and residual loaded into a real master matrix, scaled by the variable ranges as the
// assembly scales them.
#pragma once

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "eval/SolutionSet.h"
#include "problem/PDEData.h"
#include "solve/CGSolve.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"
#include "sparse/SolverStrategy.h"

struct IterationSystem {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  PDEData& p = *slot;
  MasterMatrix m;
  SolverStrategy strategy;
  SolutionSet set{1, 0, false};
  LVector2 layers;  // every unknown is a node coefficient
  int n;
  double h;
  double scale = 1;               // s
  bool nonlinear = true;          // k(u) = 1 + (u/s)^2, else k = 1
  double left = 0, right = 0;     // boundary values (of s u)
  std::vector<double> f;          // f at the unknowns, 1-based
  std::function<void(DVector& R)> residual_override;  // replaces the residual when set
  int matrix_builds = 0, residual_builds = 0;
  bool fault_in_matrix = false;  // the matrix assembly ends in SIGSEGV before it allocates
  std::vector<std::string> log;   // the job-log lines
  CGSolve::AssemblyScope scope{assembly()};

  explicit IterationSystem(int unknowns) : n(unknowns), h(1.0 / (unknowns + 1)), f(unknowns + 1, 0.0) {
    p.quiet = true;
    p.variable_count = 1;
    p.variables.add(BString("u"), 1);
    p.master = &m;
    p.current_solution = &set;
    p.settings.SCALING = 11;
    p.job_log = [this](const char* text) { log.emplace_back(text); };
    set.nodal[1].resize(n, 0);
    layers.Resize(1, 1);
    layers[1].resize(n, 0);
    for (int j = 1; j <= n; ++j) layers[1][j] = j;
    m.set_strategy(strategy);
    m.create_row_maps(1, n, 0, 0);
    for (int c = 1; c <= n; ++c) m.map_block('I', 1, c);
    m.map_matrix();
  }
  double x(int i) const { return i * h; }
  double u(int i) const { return i == 0 ? left : i == n + 1 ? right : set.nodal[1][i]; }
  double k(double v) const { return nonlinear ? 1 + (v / scale) * (v / scale) : 1; }
  double dk(double v) const { return nonlinear ? 2 * v / (scale * scale) : 0; }
  // The flux through the face between unknowns i and i+1, with k at the face mean.
  double flux(int i) const { return k(0.5 * (u(i) + u(i + 1))) * (u(i + 1) - u(i)) / h; }
  // R_i = -(flux(i) - flux(i-1)) / h - s f_i.
  double R(int i) const { return -(flux(i) - flux(i - 1)) / h - scale * f[i]; }
  // f from an exact solution w, so that the discrete solution is w at the unknowns.
  void manufacture(const std::function<double(double)>& w) {
    DVector saved;
    saved.copy(set.nodal[1]);
    const double s = scale;
    scale = 1;
    left = w(0);
    right = w(1);
    for (int i = 1; i <= n; ++i) set.nodal[1][i] = w(x(i));
    for (int i = 1; i <= n; ++i) f[i] = 0;
    std::vector<double> r(n + 1);
    for (int i = 1; i <= n; ++i) r[i] = R(i);
    for (int i = 1; i <= n; ++i) f[i] = r[i];
    scale = s;
    left *= s;
    right *= s;
    set.nodal[1].copy(saved);
  }

  // Starts from the line between the boundary values.
  void start_linear() {
    for (int i = 1; i <= n; ++i) set.nodal[1][i] = left + (right - left) * x(i);
  }

  CGSolve::Assembly assembly() {
    CGSolve::Assembly a;
    a.map = [](PDEData&) {};
    a.build_matrix = [this](PDEData& q, SolutionSet& S) {
      if (fault_in_matrix) raise(SIGSEGV);
      ++matrix_builds;
      Measure::get_range(q, S, layers);
      m.reset_values();
      for (int i = 1; i <= n; ++i) {
        // dR_i/du_j of the face fluxes: face i (i, i+1) and face i-1 (i-1, i).
        auto face = [&](int a, double sign) {
          const double mean = 0.5 * (u(a) + u(a + 1)), du = (u(a + 1) - u(a)) / h;
          const double d_left = (0.5 * dk(mean) * du - k(mean) / h) / h * sign;
          const double d_right = (0.5 * dk(mean) * du + k(mean) / h) / h * sign;
          if (a >= 1) m.Tmx.add_element_checked(i, a, 0, d_left);
          if (a + 1 <= n) m.Tmx.add_element_checked(i, a + 1, 0, d_right);
        };
        face(i, -1);
        face(i - 1, 1);
      }
      DVector signs(1);
      signs[1] = 1;
      m.scale_factors(q.ranges->field_scales, q.ranges->global_scales, signs, q.settings.SCALING);
      m.apply_scaling();
    };
    a.build_residual = [this](PDEData&, SolutionSet&, bool, bool scale_it) {
      ++residual_builds;
      DVector r(n);
      for (int i = 1; i <= n; ++i) r[i] = R(i);
      if (residual_override) residual_override(r);
      for (int i = 1; i <= n; ++i) m.RHS[i] = -r[i];
      if (scale_it) m.scale_rhs();
    };
    return a;
  }
  // The job-log lines that contain the text.
  int lines_with(const char* text) const {
    int count = 0;
    for (const std::string& line : log) count += line.find(text) != std::string::npos;
    return count;
  }
  double max_error(const std::function<double(double)>& w) const {
    double e = 0;
    for (int i = 1; i <= n; ++i) e = std::max(e, std::fabs(set.nodal[1][i] - scale * w(x(i))));
    return e;
  }
};

// The values of "key=" on every line of a debug text that holds the prefix.
inline std::vector<double> debug_values(const std::string& text, const char* prefix, const char* key) {
  std::vector<double> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(prefix) == std::string::npos) continue;
    const size_t at = line.find(key);
    if (at != std::string::npos) out.push_back(std::stod(line.substr(at + std::string(key).size())));
  }
  return out;
}
