// The moving mesh of a time run: node placement from the motion variables (positions,
// velocities, curved midpoints, fixed coordinates), and the volume and shape change of the
// cells over a step in 1D, 2D and 3D against formulas computed here from the geometry.
#include "solve/TimeMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "solve/TimeSolve.h"
#include "support/CompMeshFixtures.h"
#include "support/DebugCapture.h"
#include "support/MeshFixtures.h"
#include "vector/DVector2.h"

namespace {

using Map = std::function<DPoint3(const DPoint3&)>;

constexpr double dt = 0.1;
constexpr double terrlim = 0.002;

// A mesh of the dimension on the unit interval, square or cube (4, 8 and 6 cells).
struct MovingMesh {
  PDEData pde;
  CompMesh mesh{&pde};
  DPoint3Vector vel;
  explicit MovingMesh(int dim) {
    pde.quiet = true;
    pde.mesh = &mesh;
    pde.dimension = dim;
    pde.dt_try = dt;
    pde.terrlim = terrlim;
    if (dim == 1) {
      mesh.set_dim_order(1, 1, 1);
      for (double x : {0.0, 0.25, 0.5, 0.75, 1.0}) mesh.new_node(DPoint3{x, 0, 0}, 0);
      for (int k = 1; k <= 4; ++k) mesh.make_segment(k, k + 1, 1);
    } else if (dim == 2) {
      fill_square(mesh, 2);
    } else {
      fill_kuhn_cube(mesh, 1);
    }
  }
  // Velocities that carry every node to map(node) over the step.
  void move_to(const Map& map) {
    vel.resize(mesh.nnodes, mesh.nnodes);
    for (int n = 1; n <= mesh.nnodes; ++n) {
      const DPoint3 p = mesh.pos[n], q = map(p);
      vel[n] = DPoint3{(q.x - p.x) / dt, (q.y - p.y) / dt, (q.z - p.z) / dt};
    }
  }
  DPoint3 target(int n) const {
    const DPoint3& p = mesh.pos[n];
    return DPoint3{p.x + dt * vel[n].x, p.y + dt * vel[n].y, p.z + dt * vel[n].z};
  }
};

double distance(const DPoint3& a, const DPoint3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Circumradius over inradius of a triangle from its sides: (abc / 4A) / (A / s).
double triangle_ratio(const DPoint3& p, const DPoint3& q, const DPoint3& r) {
  const double a = distance(q, r), b = distance(p, r), c = distance(p, q), s = (a + b + c) / 2;
  const double A = std::sqrt(s * (s - a) * (s - b) * (s - c));
  return a * b * c * s / (4 * A * A);
}

DPoint3 sub(const DPoint3& a, const DPoint3& b) { return DPoint3{a.x - b.x, a.y - b.y, a.z - b.z}; }
DPoint3 cross(const DPoint3& a, const DPoint3& b) {
  return DPoint3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const DPoint3& a, const DPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const DPoint3& a) { return std::sqrt(dot(a, a)); }

// Circumradius over inradius of a tetrahedron: the circumcentre solves 2 (p_i - p_0) . c = |p_i - p_0|^2,
// the inradius is 3 V over the faces' area.
double tetra_ratio(const DPoint3& p0, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3) {
  const DPoint3 a = sub(p1, p0), b = sub(p2, p0), c = sub(p3, p0);
  const double det = dot(a, cross(b, c));
  const DPoint3 bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
  const double la = dot(a, a), lb = dot(b, b), lc = dot(c, c);
  const DPoint3 centre{(la * bc.x + lb * ca.x + lc * ab.x) / (2 * det), (la * bc.y + lb * ca.y + lc * ab.y) / (2 * det),
                       (la * bc.z + lb * ca.z + lc * ab.z) / (2 * det)};
  const double R = norm(centre);
  const double faces = (norm(cross(a, b)) + norm(cross(b, c)) + norm(cross(c, a)) +
                        norm(cross(sub(p2, p1), sub(p3, p1)))) / 2;
  const double r = std::fabs(det) / 2 / faces;  // 3 V / S with V = |det| / 6
  return R / r;
}

// The largest shape change of the mesh's cells under the motion and its first cell.
std::pair<double, int> largest_shape_change(const MovingMesh& m) {
  double worst = 0;
  int cell = 0;
  for (int k = 1; k <= m.mesh.ncells; ++k) {
    double w;
    const auto node = [&](int i) { return m.mesh.nodix(k, i); };
    if (m.mesh.dim == 2) {
      const double o = triangle_ratio(m.mesh.pos[node(1)], m.mesh.pos[node(2)], m.mesh.pos[node(3)]);
      const double n = triangle_ratio(m.target(node(1)), m.target(node(2)), m.target(node(3)));
      w = std::fabs(std::sqrt(n / o) - 1);
    } else {
      const double o = tetra_ratio(m.mesh.pos[node(1)], m.mesh.pos[node(2)], m.mesh.pos[node(3)], m.mesh.pos[node(4)]);
      const double n = tetra_ratio(m.target(node(1)), m.target(node(2)), m.target(node(3)), m.target(node(4)));
      w = std::fabs(std::sqrt(o / n) - 1);
    }
    if (w > worst) worst = w, cell = k;
  }
  return {worst, cell};
}

}  // namespace

TEST(TimeMotionTest, TheVolumeAndShapeChangeFollowTheGeometry) {
  const double h = 0.1;
  const double volchange = 0.3;
  const Map rest = [](const DPoint3& p) { return p; };
  const Map dilate = [h](const DPoint3& p) {
    const double e = std::exp(h);
    return DPoint3{e * p.x, e * p.y, e * p.z};
  };
  const Map shear = [](const DPoint3& p) { return DPoint3{p.x + 0.2 * p.y, p.y, p.z}; };
  // Every cell turned over (a mirror image) or flattened: each counts 1, the first cell is named.
  const Map mirror = [](const DPoint3& p) { return DPoint3{-p.x, p.y, p.z}; };
  const Map flatten = [](const DPoint3& p) { return DPoint3{p.x, 0, 0}; };
  const Map flatten3 = [](const DPoint3& p) { return DPoint3{p.x, p.y, 0}; };
  const Map collapse1 = [](const DPoint3& p) { return p.x == 0.25 ? DPoint3{0, 0, 0} : p; };
  const double dilation = (std::exp(h) - 1) * terrlim / volchange;
  const double full = terrlim / volchange;
  struct Case {
    const char* name;
    int dim;
    const Map* map;
    double value;  // < 0: the largest shape change computed here
    int kind;
    int cell;      // 0: the cell of the largest shape change
  } cases[] = {
      {"1D at rest", 1, &rest, 0, 'x', 0},
      {"2D at rest (no 1.1 offset)", 2, &rest, 0, 'x', 0},
      {"3D at rest", 3, &rest, 0, 'x', 0},
      {"1D dilated by e^h: first of equal cells", 1, &dilate, dilation, 'x', 1},
      {"2D dilated by e^h", 2, &dilate, dilation, 'x', 1},
      {"3D dilated by e^h", 3, &dilate, (std::exp(1.5 * h) - 1) * terrlim / volchange, 'x', 1},
      {"2D shear keeps areas: shape change", 2, &shear, -1, 's', 0},
      {"3D shear keeps volumes: shape change", 3, &shear, -1, 's', 0},
      {"1D cells turned over count 1", 1, &mirror, full, 'x', 1},
      {"1D cell of length 0 and one doubled count 1", 1, &collapse1, full, 'x', 1},
      {"2D cells turned over count 1", 2, &mirror, full, 'x', 1},
      {"2D cells of area 0 count 1", 2, &flatten, full, 'x', 1},
      {"3D cells turned over count 1", 3, &mirror, full, 'x', 1},
      {"3D cells of volume 0 count 1", 3, &flatten3, full, 'x', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovingMesh m(c.dim);
    m.move_to(*c.map);
    int cell = -1, kind = 0;
    const double got = TimeSolve::vol_change(m.pde, m.mesh.pos, m.vel, cell, kind);
    EXPECT_TRUE(std::isfinite(got));
    EXPECT_EQ(kind, c.kind);
    if (c.value >= 0) {
      EXPECT_NEAR(got, c.value, 1e-12 * std::max(1.0, c.value));
    } else {
      const auto [w, wcell] = largest_shape_change(m);
      EXPECT_GT(w, 0.01);
      EXPECT_NEAR(got, w * terrlim / m.pde.settings.SKEWCHANGE, 1e-12);
      EXPECT_EQ(cell, wcell);
    }
    if (c.cell > 0) {
      EXPECT_EQ(cell, c.cell);
    }
  }
}

TEST(TimeMotionTest, AVolumeChangeIsATimeErrorOnlyWhenItIsLarger) {
  MovingMesh m(2);
  m.pde.MOVING = 1;
  m.mesh.moving = 1;
  m.move_to([](const DPoint3& p) { return DPoint3{std::exp(0.1) * p.x, std::exp(0.1) * p.y, 0}; });
  m.mesh.nodevel.copy(m.vel);
  const double change = (std::exp(0.1) - 1) * terrlim / 0.3;
  for (double error : {0.1 * change, 10 * change}) {
    m.pde.max_time_error = MaxErrRecord{};
    m.pde.max_time_error.update('C', 3, 1, 0, error);
    DebugCapture debug;
    DPoint3 centre{9, 9, 9};
    const double E = TimeSolve::motion_error(m.pde, error, centre);
    EXPECT_DOUBLE_EQ(E, std::max(error, change));
    // Cell 1 of the square: (0,0), (0.5,0), (0.5,0.5).
    char line[160];
    snprintf(line, sizeof line, TimeSolve::volume_change_text, change, 1.0 / 3, 1.0 / 6, 0.0, 1);
    EXPECT_EQ(debug.text(), line);
    if (error < change) {
      EXPECT_EQ(m.pde.max_time_error.tag, 'x');
      EXPECT_EQ(m.pde.max_time_error.first, 1);
      EXPECT_NEAR(centre.x, 1.0 / 3, 1e-15);
    } else {
      EXPECT_EQ(m.pde.max_time_error.tag, 'C');
      EXPECT_EQ(centre.x, 9);
    }
  }
}

TEST(TimeMotionTest, TheTetrahedronDumpShowsBothVolumes) {
  MovingMesh m(3);
  m.mesh.moving = 1;
  m.move_to([](const DPoint3& p) { return DPoint3{2 * p.x, p.y, p.z}; });
  m.mesh.nodevel.copy(m.vel);
  DebugCapture debug;
  TimeSolve::dberrvol3(m.pde, 1);
  const std::string text = debug.text();
  EXPECT_EQ(text.rfind("VOL CHANGE CELL 1 REGION 1\n", 0), 0u) << text;
  EXPECT_NE(text.find("NODES \n"), std::string::npos) << text;
  // Six-fold volume 1 of a Kuhn tetrahedron, doubled: ERRV1 = max(2/2 - 1, 2) = 2.
  char line[160];
  snprintf(line, sizeof line, TimeSolve::volume_dump_text, 1.0, 2.0, 2.0, std::sqrt(2.0) - 1);
  EXPECT_NE(text.find(line), std::string::npos) << text;
}

TEST(TimeMotionTest, TheNodesTakeTheMotionVariablesCoordinatesAndRates) {
  NumberedSquare s(2, 2);
  PDEData& p = s.pde;
  CompMesh& mesh = s.mesh;
  p.mesh = &mesh;
  p.dimension = 2;
  p.movevar.resize(3, 3);
  p.movevar[1] = 1;  // x moves with variable 1; y has no motion variable
  const int n = mesh.meshdof;
  DVector2 nodal, rates;
  nodal.Resize(1, 1);
  rates.Resize(1, 1);
  nodal[1].resize(n, n);
  rates[1].resize(n, n);
  const auto moved_x = [](const DPoint3& q) { return q.x + 0.1 * q.y * q.y; };
  // Node coefficients are values; a side's is the quadratic bubble's, the midpoint value less
  // the mean of the ends.
  for (int j = 1; j <= n; ++j) {
    const int kind = mesh.ucofflags[j] & 7, e = mesh.ucofindex[j];
    nodal[1][j] = moved_x(s.entity_point(j));
    if (kind == 2) {
      int a = 0, b = 0;
      mesh.side_endpoints(a, b, e);
      nodal[1][j] -= (moved_x(mesh.pos[a]) + moved_x(mesh.pos[b])) / 2;
    }
    rates[1][j] = 2 + j;
  }
  DPoint3Vector before;
  before.copy(mesh.pos);
  mesh.nodevel.resize(mesh.nnodes, mesh.nnodes);
  for (int k = 1; k <= mesh.nnodes; ++k) mesh.nodevel[k] = DPoint3{0, 7, 0};
  mesh.bulge.resize(mesh.nsides, mesh.nsides);
  for (int k = 1; k <= mesh.nsides; ++k) mesh.bulge[k] = DPoint3{5, 5, 0};
  // The first side that is not horizontal is warped: its bulge is not 0.
  int warped = 0;
  for (int k = 1; k <= mesh.nsides && warped == 0; ++k) {
    int a = 0, b = 0;
    if (mesh.side_endpoints(a, b, k) > 0 && mesh.pos[a].y != mesh.pos[b].y) warped = k;
  }
  ASSERT_GT(warped, 0);
  mesh.sideflags[warped] |= SideFlag::WARPED;
  TimeSolve::move_nodes(p, nodal, rates);
  for (int k = 1; k <= mesh.nnodes; ++k) {
    const int j = mesh.nodecoflist[1][k];
    EXPECT_DOUBLE_EQ(mesh.pos[k].x, moved_x(before[k])) << k;
    EXPECT_EQ(mesh.pos[k].y, before[k].y) << k;
    EXPECT_EQ(mesh.nodevel[k].x, 2 + j) << k;
    EXPECT_EQ(mesh.nodevel[k].y, 7) << k;  // a coordinate without a motion variable keeps it
  }
  for (int k = 1; k <= mesh.nsides; ++k) {
    int a = 0, b = 0;
    ASSERT_GT(mesh.side_endpoints(a, b, k), 0);
    // The warped side bulges by f(mid) - (f(a) + f(b)) / 2 = -0.1 (y_a - y_b)^2 / 4.
    const double dy = before[a].y - before[b].y;
    EXPECT_NEAR(mesh.bulge[k].x, k == warped ? -0.1 * dy * dy / 4 : 0, 1e-15) << k;
    EXPECT_EQ(mesh.bulge[k].y, 5) << k;
  }
}
