// The two-mode heat problem on the rectangle [0,2] x [0,1] for the console ladders: u_t =
// div(grad(u)), u = 0 on x = 0, y = 0, y = 1, natural on x = 2, u0 = sin(pi x/4) sin(pi y) +
// sin(7 pi x/4) sin(3 pi y), P2 on a fixed mesh (NGRID 20, 1,013 unknowns), tables of u on
// 41 x 21 points at t = 0.01, 0.1, 0.3. Helpers read the tables and the step lines back.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace heat_ladder {

inline constexpr int plot_count = 3;
inline constexpr int table_points = 41 * 21;

// The script at TERRLIM `terrlim` and TORDER `torder`; `extra` is added to the SELECT section.
inline std::string script(const std::string& terrlim, int torder, const std::string& extra = "") {
  return "TITLE 'ladder'\nSELECT\n  ORDER = 2\n  NGRID = 20\n  REGRID = OFF\n  TERRLIM = " + terrlim +
         "\n  TORDER = " + std::to_string(torder) + "\n" + extra +
         "VARIABLES\n  u\nEQUATIONS\n  u: dt(u) = div(grad(u))\nINITIAL VALUES\n"
         "  u = sin(pi*x/4)*sin(pi*y) + sin(7*pi*x/4)*sin(3*pi*y)\n"
         "BOUNDARIES\n  REGION 1\n    START(0,0) VALUE(u) = 0 LINE TO (2,0)\n"
         "    NATURAL(u) = 0 LINE TO (2,1)\n    VALUE(u) = 0 LINE TO (0,1) TO CLOSE\n"
         "TIME 0 TO 0.3\nPLOTS\n  FOR T = 0.01 0.1 0.3\n  TABLE(u) POINTS=(41,21) EXPORT\nEND\n";
}

// The values of the named block of a table file.
inline std::vector<double> data_block(const std::string& text, const std::string& name) {
  std::vector<double> out;
  const size_t at = text.find("DATA { " + name + " }");
  if (at == std::string::npos) return out;
  std::istringstream in(text.substr(text.find('}', at) + 1));
  double v;
  while (in >> v) out.push_back(v);
  return out;
}

// The accepted steps of a job log: (time, length) of each step line.
inline std::vector<std::pair<double, double>> steps_of(const std::string& log) {
  std::vector<std::pair<double, double>> steps;
  for (size_t at = log.find("| Step "); at != std::string::npos; at = log.find("| Step ", at + 1)) {
    const size_t t = log.find("Time=", at), d = log.find("Dt=", at);
    if (t != std::string::npos && d != std::string::npos)
      steps.emplace_back(std::stod(log.substr(t + 5)), std::stod(log.substr(d + 3)));
  }
  return steps;
}

// The discrete L2 norm over the table points (of a - b when b is given).
inline double norm(const std::vector<double>& a, const std::vector<double>* b = nullptr) {
  double s = 0;
  for (size_t j = 0; j < a.size(); ++j) {
    const double d = a[j] - (b && j < b->size() ? (*b)[j] : 0.0);
    s += d * d;
  }
  return std::sqrt(s);
}

// u0 at the table points.
inline std::vector<double> initial_table() {
  std::vector<double> u0(table_points);
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 40; ++i) {
      const double x = 0.05 * i, y = 0.05 * j;
      u0[j * 41 + i] =
          std::sin(M_PI * x / 4) * std::sin(M_PI * y) + std::sin(7 * M_PI * x / 4) * std::sin(3 * M_PI * y);
    }
  return u0;
}

}  // namespace heat_ladder
