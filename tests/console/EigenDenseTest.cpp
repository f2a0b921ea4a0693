// The eigenvalues of a small quadratic-triangle mesh are those of the dense generalized problem
// K x = lambda M x of that mesh's own stiffness and mass matrices: the test reads the mesh
// (node positions, cells with their vertices and sides, each one's coefficient) back from the
// run's restart file, builds K and M in closed form and solves them with LAPACK. Both the
// default run (factored sweeps) and one with the iterative solver (ITERATE given) agree.
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lapacke.h>

#include "support/ConsoleProgram.h"
#include "support/PoissonSystems.h"

namespace {

class EigenDense : public ConsoleProgram {};

std::vector<double> eigenvalues(const std::string& text) {
  std::vector<double> out;
  std::stringstream lines(text.substr(std::min(text.size(), text.find("EIGENVALUES"))));
  std::string line;
  while (std::getline(lines, line)) {
    int mode = 0;
    double re = 0;
    if (std::sscanf(line.c_str(), " %d: %lf", &mode, &re) == 2) out.push_back(re);
  }
  return out;
}

// The quadratic triangle mesh of a 2D restart file: node positions and coefficients, side
// coefficients, and per cell its three nodes and the three sides (side k opposite node k).
struct QuadraticMesh {
  struct Node {
    double x = 0, y = 0;
    int coefficient = 0;
  };
  std::vector<Node> nodes;     // by node number (index 0 unused)
  std::vector<int> sides;      // side number -> coefficient
  std::vector<std::array<int, 6>> cells;  // three nodes, three sides
  int coefficients = 0;
};

// The count at the head of the block line holding `label`, and the stream after that line.
bool block(const std::string& text, const char* label, std::stringstream& lines, int& count) {
  const size_t at = text.find(label);
  if (at == std::string::npos) return false;
  const size_t start = text.rfind('\n', at) + 1;
  lines.str(text.substr(start));
  std::string line;
  std::getline(lines, line);
  return std::sscanf(line.c_str(), " %d", &count) == 1;
}

QuadraticMesh read_mesh(const std::string& text) {
  QuadraticMesh m;
  std::stringstream lines;
  std::string line;
  int count = 0;
  if (block(text, " NODES {", lines, count)) {
    m.nodes.resize(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count && std::getline(lines, line); ++i) {
      int n = 0, kind = 0, bd = 0, c = 0;
      double x = 0, y = 0;
      if (std::sscanf(line.c_str(), " %d %lf %lf %d %d %d", &n, &x, &y, &kind, &bd, &c) == 6 && n >= 1 && n <= count)
        m.nodes[static_cast<size_t>(n)] = {x, y, c};
    }
  }
  if (block(text, " SIDES ", lines, count)) {
    m.sides.assign(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < count && std::getline(lines, line); ++i) {
      int s = 0, flags = 0, bd = 0, c = 0;
      if (std::sscanf(line.c_str(), " %d %d %d %d", &s, &flags, &bd, &c) == 4 && s >= 1 && s <= count)
        m.sides[static_cast<size_t>(s)] = c;
    }
  }
  if (block(text, " CELLS {", lines, count)) {
    for (int i = 0; i < count && std::getline(lines, line); ++i) {
      int c = 0, flags = 0;
      std::array<int, 6> v{};
      if (std::sscanf(line.c_str(), " %d %d %d %d %d %d %d %d", &c, &flags, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 8)
        m.cells.push_back(v);
    }
  }
  if (block(text, " MESHDOF", lines, count)) m.coefficients = count;
  return m;
}

}  // namespace

// The rectangle [0,2] x [0,1], u = 0 on x = 0, y = 0 and y = 1, natural at x = 2, quadratic
// cells, a few hundred unknowns: the ten eigenvalues equal the dense ones to 1e-8.
TEST_F(EigenDense, QuadraticRectangleValuesAreThoseOfItsDenseStiffnessAndMass) {
  struct Case {
    const char* name;
    const char* extra;
  } cases[] = {{"factored", ""}, {"iterative", " ITERATE = 3000\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_script(c.name, std::string("TITLE 'dense'\nSELECT\n MODES = 10\n ERRLIM = 1e-9\n ORDER = 2\n REGRID = OFF\n"
                                     " DIGITS = 13\n NGRID = 8\n") +
                             c.extra +
                             "VARIABLES u\nEQUATIONS u: div(grad(u)) + lambda*u = 0\nBOUNDARIES\n"
                             " REGION 1 START(0,0) VALUE(u) = 0 LINE TO (2,0) NATURAL(u) = 0 LINE TO (2,1)"
                             " VALUE(u) = 0 LINE TO (0,1) TO CLOSE\nEND\n");
    const std::string out = run(std::string("-S ") + c.name);
    ASSERT_EQ(code, 0) << out;
    const std::vector<double> values = eigenvalues(read_file(output_dir(c.name) + c.name + "_eigen.txt"));
    ASSERT_EQ(values.size(), 10u);
    const QuadraticMesh mesh = read_mesh(read_file(output_dir(c.name) + c.name + "_mode1_restart.xfr"));
    ASSERT_GT(mesh.coefficients, 100);
    ASSERT_FALSE(mesh.cells.empty());
    // Every coefficient's position: a node's own, a side's midpoint from the cells.
    const int N = mesh.coefficients;
    std::vector<double> px(static_cast<size_t>(N) + 1, NAN), py(px);
    for (const auto& node : mesh.nodes)
      if (node.coefficient >= 1 && node.coefficient <= N) {
        px[static_cast<size_t>(node.coefficient)] = node.x;
        py[static_cast<size_t>(node.coefficient)] = node.y;
      }
    std::vector<std::array<int, 6>> cofs;
    for (const auto& cell : mesh.cells) {
      double x[3], y[3];
      std::array<int, 6> k{};
      for (int v = 0; v < 3; ++v) {
        const auto& node = mesh.nodes.at(static_cast<size_t>(cell[static_cast<size_t>(v)]));
        x[v] = node.x;
        y[v] = node.y;
        k[static_cast<size_t>(v)] = node.coefficient;
      }
      // Local midpoints of edges 01, 12, 20: the sides opposite nodes 2, 0, 1.
      const int opposite[3] = {2, 0, 1};
      for (int e = 0; e < 3; ++e) {
        const int side = cell[3 + static_cast<size_t>(opposite[e])];
        const int cof = mesh.sides.at(static_cast<size_t>(side));
        k[3 + static_cast<size_t>(e)] = cof;
        const int a = e, b = (e + 1) % 3;
        px.at(static_cast<size_t>(cof)) = 0.5 * (x[a] + x[b]);
        py.at(static_cast<size_t>(cof)) = 0.5 * (y[a] + y[b]);
      }
      cofs.push_back(k);
    }
    // The unknowns: every coefficient off the value boundary.
    std::vector<int> unknown(static_cast<size_t>(N) + 1, -1);
    int n = 0;
    for (int k = 1; k <= N; ++k) {
      const double x = px[static_cast<size_t>(k)], y = py[static_cast<size_t>(k)];
      ASSERT_FALSE(std::isnan(x)) << "coefficient " << k << " has no position";
      if (std::fabs(x) > 1e-9 && std::fabs(y) > 1e-9 && std::fabs(y - 1) > 1e-9) unknown[static_cast<size_t>(k)] = n++;
    }
    ASSERT_GT(n, 100);
    ASSERT_LT(n, 600);
    std::vector<double> K(static_cast<size_t>(n) * static_cast<size_t>(n), 0), M(K.size(), 0);
    // The quadratic mass matrix: area/180 times this (vertex - opposite midpoint -4).
    const double mass[6][6] = {{6, -1, -1, 0, -4, 0},   {-1, 6, -1, 0, 0, -4},  {-1, -1, 6, -4, 0, 0},
                               {0, 0, -4, 32, 16, 16}, {-4, 0, 0, 16, 32, 16}, {0, -4, 0, 16, 16, 32}};
    for (size_t e = 0; e < mesh.cells.size(); ++e) {
      double x[3], y[3], Ke[6][6];
      for (int v = 0; v < 3; ++v) {
        x[v] = px[static_cast<size_t>(cofs[e][static_cast<size_t>(v)])];
        y[v] = py[static_cast<size_t>(cofs[e][static_cast<size_t>(v)])];
      }
      poisson_systems::p2_element_stiffness(x, y, Ke);
      const double area = 0.5 * std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
      for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
          const int i = unknown[static_cast<size_t>(cofs[e][static_cast<size_t>(a)])];
          const int j = unknown[static_cast<size_t>(cofs[e][static_cast<size_t>(b)])];
          if (i < 0 || j < 0) continue;
          K[static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j)] += Ke[a][b];
          M[static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j)] += area / 180 * mass[a][b];
        }
    }
    std::vector<double> w(static_cast<size_t>(n));
    ASSERT_EQ(LAPACKE_dsygv(LAPACK_ROW_MAJOR, 1, 'N', 'U', n, K.data(), n, M.data(), n, w.data()), 0);
    for (size_t k = 0; k < 10; ++k) EXPECT_NEAR(values[k], w[k], 1e-8 * w[k]) << "mode " << k + 1 << " of " << n;
  }
}
