// Regions bounded by splines mesh and solve to the script's domain: a spline circle gives the
// disk's Poisson solution, and the area integral of every spline region (alone, after lines,
// inside a square, filling a spline hole) is the area enclosed by its natural cubic splines,
// computed here independently of the program.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ConsoleProgram.h"
#include "support/TableFile.h"

namespace {

constexpr double pi = std::numbers::pi;

struct Point {
  double x, y;
};

// One run of a boundary path: LINE or SPLINE through the points, optionally on to the path's
// start (TO CLOSE).
struct Run {
  bool spline;
  std::vector<Point> to;
  bool close;
};

struct Path {
  Point start;
  std::vector<Run> runs;
};

std::string number(double v) {
  char text[40];
  snprintf(text, sizeof text, "%.15g", v);
  return text;
}

// The path as a script writes it, with the boundary condition (if any) after its START.
std::string path_text(const Path& p, const std::string& bc = "") {
  std::string s = "START(" + number(p.start.x) + "," + number(p.start.y) + ")" + bc;
  for (const Run& r : p.runs) {
    s += r.spline ? " SPLINE" : " LINE";
    for (const Point& q : r.to) s += " TO (" + number(q.x) + "," + number(q.y) + ")";
    if (r.close) s += " TO CLOSE";
  }
  return s;
}

// The second derivatives of the natural cubic spline through (t, v), zero at both ends: the
// tridiagonal system h0 m[i-1] + 2 (h0 + h1) m[i] + h1 m[i+1] = 6 (slope right - slope left)
// of the inner points, by elimination and back substitution.
std::vector<double> natural_second_derivatives(const std::vector<double>& t, const std::vector<double>& v) {
  const int n = static_cast<int>(t.size());
  std::vector<double> m(t.size(), 0), diag(t.size(), 1), rhs(t.size(), 0), upper(t.size(), 0);
  for (int i = 1; i + 1 < n; ++i) {
    const double h0 = t[i] - t[i - 1], h1 = t[i + 1] - t[i];
    diag[i] = 2 * (h0 + h1);
    upper[i] = h1;
    rhs[i] = 6 * ((v[i + 1] - v[i]) / h1 - (v[i] - v[i - 1]) / h0);
    if (i > 1) {
      const double f = h0 / diag[i - 1];
      diag[i] -= f * upper[i - 1];
      rhs[i] -= f * rhs[i - 1];
    }
  }
  for (int i = n - 2; i >= 1; --i) m[i] = (rhs[i] - upper[i] * m[i + 1]) / diag[i];
  return m;
}

// A spline chain as the program builds it: natural cubic splines in x and y over a parameter
// that starts as the chord lengths and is replaced by the measured arc lengths (40 chords a
// span) until the total length settles to 1e-6.
struct Chain {
  std::vector<double> s, x, y, mx, my;
  explicit Chain(const std::vector<Point>& points) {
    for (const Point& p : points) x.push_back(p.x), y.push_back(p.y);
    s.assign(points.size(), 0);
    for (size_t i = 1; i < points.size(); ++i) s[i] = s[i - 1] + std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
    for (int iteration = 0; iteration < 10; ++iteration) {
      mx = natural_second_derivatives(s, x);
      my = natural_second_derivatives(s, y);
      std::vector<double> d(s.size(), 0);
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        double span = 0;
        Point a = at(i, s[i]);
        for (int k = 1; k <= 40; ++k) {
          const Point b = at(i, s[i] + (s[i + 1] - s[i]) * k / 40);
          span += std::hypot(b.x - a.x, b.y - a.y);
          a = b;
        }
        d[i + 1] = d[i] + span;
      }
      if (std::fabs(s.back() - d.back()) <= 1e-6 * s.back()) break;
      s = d;
    }
  }
  // The point of span i at parameter t, and its derivative.
  Point at(size_t i, double t) const { return eval(i, t, false); }
  Point slope(size_t i, double t) const { return eval(i, t, true); }
  Point eval(size_t i, double t, bool derivative) const {
    const double h = s[i + 1] - s[i], A = (s[i + 1] - t) / h, B = 1 - A;
    auto value = [&](const std::vector<double>& v, const std::vector<double>& m) {
      if (derivative)
        return (v[i + 1] - v[i]) / h - (3 * A * A - 1) / 6 * h * m[i] + (3 * B * B - 1) / 6 * h * m[i + 1];
      return A * v[i] + B * v[i + 1] + ((A * A * A - A) * m[i] + (B * B * B - B) * m[i + 1]) * h * h / 6;
    };
    return {value(x, mx), value(y, my)};
  }
  // The integral of x dy along the chain: three Gauss points a span are exact for it.
  double x_dy() const {
    const double nodes[3] = {-std::sqrt(0.6), 0, std::sqrt(0.6)}, weights[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
    double sum = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      const double mid = 0.5 * (s[i] + s[i + 1]), half = 0.5 * (s[i + 1] - s[i]);
      for (int g = 0; g < 3; ++g) {
        const double t = mid + half * nodes[g];
        sum += weights[g] * half * at(i, t).x * slope(i, t).y;
      }
    }
    return sum;
  }
};

// The area a closed path encloses (positive either way round): the integral of x dy along its
// lines and spline chains.
double enclosed_area(const Path& p) {
  double sum = 0;
  Point here = p.start;
  for (const Run& r : p.runs) {
    std::vector<Point> points{here};
    points.insert(points.end(), r.to.begin(), r.to.end());
    if (r.close) points.push_back(p.start);
    if (r.spline) {
      sum += Chain(points).x_dy();
    } else {
      for (size_t i = 0; i + 1 < points.size(); ++i)
        sum += 0.5 * (points[i].x + points[i + 1].x) * (points[i + 1].y - points[i].y);
    }
    here = points.back();
  }
  return std::fabs(sum);
}

// A spline closed through n points of the circle of radius r about the origin.
Path spline_circle(int n, double r, bool clockwise = false) {
  Path p{{r, 0}, {{true, {}, true}}};
  for (int k = 1; k < n; ++k) {
    const double a = (clockwise ? -2 : 2) * pi * k / n;
    p.runs[0].to.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

const Path square2{{0, 0}, {{false, {{2, 0}, {2, 2}, {0, 2}}, true}}};
const Path spline_inside{{0.5, 0.5}, {{true, {{1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, true}}};

double integral(const std::string& svg) {
  const size_t at = svg.find("Integral= ");
  return at == std::string::npos ? NAN : std::stod(svg.substr(at + 10));
}

// The meshes' curved cells hold the areas of these curves to within this share (the worst
// seen: 2.2e-4 for the spline inside the square at the default grid).
constexpr double area_share = 5e-4;

class SplineRegionsTest : public ConsoleProgram {};

}  // namespace

TEST_F(SplineRegionsTest, SplineRegionsMeshToTheAreaTheirCurvesEnclose) {
  const Path after_lines{{0, 0}, {{false, {{1, 0}, {1, 1}}, false}, {true, {{0.5, 1.3}, {0, 1}}, true}}};
  const Path before_line{{0, 0}, {{true, {{1, 0}, {1, 1}, {0, 1}}, false}, {false, {}, true}}};
  const Path between_lines{{0, 0}, {{false, {{1, 0}}, false}, {true, {{1.5, 0.5}, {1, 1}}, false},
                                    {false, {{0, 1}}, true}}};
  const struct {
    const char* name;
    std::string regions;   // the BOUNDARIES lines after REGION 1's path
    Path outline;          // REGION 1's outer path
    double inner_area;     // the area of REGION 2, 0 when there is none
  } cases[] = {
      {"four_point_circle", "", spline_circle(4, 1), 0},
      {"clockwise_circle", "", spline_circle(12, 1, true), 0},
      {"lines_then_a_spline", "", after_lines, 0},
      {"a_spline_then_a_line", "", before_line, 0},
      {"a_spline_between_lines", "", between_lines, 0},
      {"a_spline_region_in_a_square", "REGION 2 " + path_text(spline_inside) + "\n", square2,
       enclosed_area(spline_inside)},
      {"a_spline_hole_filled", path_text(spline_inside) + "\nREGION 2 " + path_text(spline_inside) + "\n", square2,
       enclosed_area(spline_inside)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plots = "CONTOUR(1) SVG\n";
    if (c.inner_area > 0) plots += "CONTOUR(1) ON REGION 2 SVG\n";
    write_script(c.name, std::string("TITLE '") + c.name + "'\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\n"
                         "BOUNDARIES\nREGION 1 " + path_text(c.outline, " VALUE(u)=0") + "\n" + c.regions +
                         "PLOTS\n" + plots + "END\n");
    const std::string out = run("-S " + std::string(c.name));
    if (code != 0 || out.find(std::string("DONE  ") + c.name + ": ended normally\n") == std::string::npos) {
      ADD_FAILURE() << "status " << code << "\n" << out;
      continue;
    }
    const double area = enclosed_area(c.outline);
    EXPECT_NEAR(integral(read_file(output_dir(c.name) + c.name + "_01.svg")), area, area_share * area);
    if (c.inner_area > 0) {
      EXPECT_NEAR(integral(read_file(output_dir(c.name) + c.name + "_02.svg")), c.inner_area, area_share * c.inner_area);
    }
  }
}

// -div(grad(u)) = 1 with u = 0 on a spline through 48 points of the unit circle: the disk's
// solution u = (1 - r^2)/4, 0.25 at the centre, whose integral is pi/8, within the run's error
// limit (0.002 of the solution); the area is the spline's.
TEST_F(SplineRegionsTest, ASplineCircleGivesTheDisksPoissonSolution) {
  const Path circle = spline_circle(48, 1);
  write_script("disk", "TITLE 'disk'\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 1 = 0\nBOUNDARIES\nREGION 1 " +
                           path_text(circle, " VALUE(u)=0") + "\nPLOTS\nCONTOUR(u) SVG\nCONTOUR(1) SVG\n"
                           "CONTOUR(u - (1 - x^2 - y^2)/4) SVG\nTABLE(u) POINTS=3\nEND\n");
  const std::string out = run("-S disk");
  ASSERT_EQ(code, 0) << out;
  const TableFile table = TableFile::read(read_file(output_dir("disk") + "disk_01.tbl"));
  ASSERT_EQ(table.data.size(), 9u) << out;
  EXPECT_NEAR(table.x[1], 0, 1e-3);
  EXPECT_NEAR(table.y[1], 0, 1e-3);
  EXPECT_NEAR(table.data[4], 0.25, 0.002 * 0.25);
  EXPECT_NEAR(integral(read_file(output_dir("disk") + "disk_01.svg")), pi / 8, 0.002 * pi / 8);
  const double area = enclosed_area(circle);
  EXPECT_NEAR(area, pi, 1e-3);
  EXPECT_NEAR(integral(read_file(output_dir("disk") + "disk_02.svg")), area, area_share * area);
  EXPECT_LT(std::fabs(integral(read_file(output_dir("disk") + "disk_03.svg"))), 0.002 * pi / 8);
}
