// The time error of the two-mode heat problem on the rectangle follows TERRLIM: runs at
// TERRLIM 1e-3 ... 1e-6 on about 1,000 P2 unknowns with a fixed mesh, each compared at the
// plot times with a tightly controlled reference run on the same mesh.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"

namespace {

std::vector<double> data_block(const std::string& text, const std::string& name) {
  std::vector<double> out;
  const size_t at = text.find("DATA { " + name + " }");
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(text.find('}', at) + 1));
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

// The accepted steps of a job log: (time, length) of each step line.
std::vector<std::pair<double, double>> steps_of(const std::string& log) {
  std::vector<std::pair<double, double>> steps;
  for (size_t at = log.find("| Step "); at != std::string::npos; at = log.find("| Step ", at + 1)) {
    const size_t t = log.find("Time=", at), d = log.find("Dt=", at);
    if (t != std::string::npos && d != std::string::npos)
      steps.emplace_back(std::stod(log.substr(t + 5)), std::stod(log.substr(d + 3)));
  }
  return steps;
}

std::string ladder_script(const std::string& terrlim, int torder) {
  return "TITLE 'ladder'\nSELECT\n  ORDER = 2\n  NGRID = 20\n  REGRID = OFF\n  TERRLIM = " + terrlim +
         "\n  TORDER = " + std::to_string(torder) +
         "\nVARIABLES\n  u\nEQUATIONS\n  u: dt(u) = div(grad(u))\nINITIAL VALUES\n"
         "  u = sin(pi*x/4)*sin(pi*y) + sin(7*pi*x/4)*sin(3*pi*y)\n"
         "BOUNDARIES\n  REGION 1\n    START(0,0) VALUE(u) = 0 LINE TO (2,0)\n"
         "    NATURAL(u) = 0 LINE TO (2,1)\n    VALUE(u) = 0 LINE TO (0,1) TO CLOSE\n"
         "TIME 0 TO 0.3\nPLOTS\n  FOR T = 0.01 0.1 0.3\n  TABLE(u) POINTS=(41,21) EXPORT\nEND\n";
}

constexpr int plot_count = 3;

class TimeErrorLadder : public ConsoleProgram {
protected:
  // Runs the script and returns its tables at the three plot times.
  std::vector<std::vector<double>> tables(const std::string& name) {
    std::vector<std::vector<double>> out;
    const std::string said = run("-S " + name);
    EXPECT_EQ(code, 0) << said;
    for (int k = 1; k <= plot_count; ++k) {
      out.push_back(data_block(read_file(output_dir(name) + name + "_01_" + std::to_string(k) + ".tbl"), "u"));
      EXPECT_EQ(out.back().size(), 41u * 21u) << name << " " << k;
    }
    return out;
  }
};

// The discrete L2 norm over the 41 x 21 table points.
double norm(const std::vector<double>& a, const std::vector<double>* b = nullptr) {
  double s = 0;
  for (size_t j = 0; j < a.size(); ++j) {
    const double d = a[j] - (b ? (*b)[j] : 0.0);
    s += d * d;
  }
  return std::sqrt(s);
}

}  // namespace

// The time error of a run is its largest relative L2 error over the plot times 0.01, 0.1, 0.3.
// TORDER 2: it falls at least 2.5x per decade of TERRLIM and stays below 100 TERRLIM.
// TORDER 3: at least 4x per decade and below 2 TERRLIM from 1e-3 to 1e-5; the decade to 1e-6
// is held to the order-2 bounds only: its error at t = 0.01 stalls at 2.5e-6 (7.1e-6 at 1e-5,
// 1.9e-7 at 1e-7), while at t = 0.1 and 0.3 it keeps falling more than 4x.
// The steps at TERRLIM 1e-4 grow as the fast mode dies: every step after t = 0.2 but the one
// landing on the end time is at least 8x the step before t = 0.01.
// The reference runs at TERRLIM 1e-8, TORDER 3 (its difference from a 1e-9 run is 1e-8).
TEST_F(TimeErrorLadder, TheTimeErrorFollowsTheLimitByDecades) {
  write_script("reference", ladder_script("1e-8", 3));
  const auto reference = tables("reference");
  std::vector<double> u0(41 * 21);
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 40; ++i) {
      const double x = 0.05 * i, y = 0.05 * j;
      u0[j * 41 + i] = std::sin(M_PI * x / 4) * std::sin(M_PI * y) + std::sin(7 * M_PI * x / 4) * std::sin(3 * M_PI * y);
    }
  const double scale = norm(u0);
  const char* limits[] = {"1e-3", "1e-4", "1e-5", "1e-6"};
  for (int torder : {2, 3}) {
    std::vector<std::vector<double>> errors;  // [decade][plot time]
    std::vector<double> largest;              // [decade], over the plot times
    for (int n = 0; n < 4; ++n) {
      const std::string name = "run" + std::to_string(torder) + "_" + std::to_string(n);
      write_script(name, ladder_script(limits[n], torder));
      const auto u = tables(name);
      if (u.size() != plot_count || u[0].size() != u0.size()) return;
      errors.emplace_back();
      for (int k = 0; k < plot_count; ++k) errors.back().push_back(norm(u[k], &reference[k]) / scale);
      if (torder == 2 && n == 1) {
        const auto steps = steps_of(read_file(output_dir(name) + name + "_log.txt"));
        double before = 0;
        for (auto [t, dt] : steps) {
          if (t < 0.01) before = dt;
        }
        ASSERT_GT(before, 0);
        for (auto [t, dt] : steps) {
          if (t > 0.2 && t < 0.3 - 1e-12) {
            EXPECT_GE(dt, 8 * before) << t;
          }
        }
      }
    }
    for (int n = 0; n < 4; ++n) {
      const double terrlim = std::pow(10.0, -3 - n);
      const double worst = *std::max_element(errors[n].begin(), errors[n].end());
      largest.push_back(worst);
      const bool third = torder == 3 && n < 3;
      const double fall = third ? 4.0 : 2.5, bound = third ? 2.0 : 100.0;
      EXPECT_LT(worst, bound * terrlim) << "TORDER " << torder << " TERRLIM " << terrlim;
      if (n > 0) {
        EXPECT_GE(largest[n - 1] / worst, fall)
            << "TORDER " << torder << " TERRLIM " << terrlim << ": " << largest[n - 1] << " " << worst;
      }
    }
  }
}
