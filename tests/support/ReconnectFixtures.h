// Test helper: a small hand-made triangle mesh (given points and counter-clockwise triangles,
// one region, linear unless another basis order is given) with sides built, one solution vector and mesh reconnection switched
// on for every operation; the boundary sides and nodes are domain-edge entities. An optional
// shaping step (given the mesh once its sides are built) links periodic images or curves
// boundary sides. With the measures that reconnection tests check after every change, and
// three shaped meshes: a strip periodic in x, a square whose bottom lies on a circular arc and a
// square of two materials.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"
#include "support/ReconnectSwitches.h"
#include "vector/DVector.h"

struct ReconnectMesh {
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  using Shape = std::function<void(CompMesh&)>;
  ReconnectMesh(const std::vector<std::pair<double, double>>& points, const std::vector<std::array<int, 3>>& cells,
                double spacing = 0.25, int order = 1, const Shape& shape = {}, int geometry = 1) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    mesh.set_dim_order(2, order, geometry);
    for (const auto& p : points) mesh.new_node(DPoint3{p.first, p.second, 0}, 0);
    for (const auto& t : cells) mesh.make_triangle(t[0], t[1], t[2], 1);
    finish(spacing, order, shape, geometry);
  }
  // The grid of nx x ny rectangles over [0, w] x [0, h], each cut by its rising diagonal,
  // with its inner nodes moved at random by up to 0.3 of a rectangle.
  static std::pair<std::vector<std::pair<double, double>>, std::vector<std::array<int, 3>>> grid(
      int nx, int ny, double w, double h, unsigned seed) {
    std::vector<std::pair<double, double>> points;
    std::vector<std::array<int, 3>> cells;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> shift(-0.3, 0.3);
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        double x = w * i / nx, y = h * j / ny;
        if (i > 0 && i < nx && j > 0 && j < ny) {
          x += shift(random) * w / nx;
          y += shift(random) * h / ny;
        }
        points.push_back({x, y});
      }
    auto id = [nx](int i, int j) { return j * (nx + 1) + i + 1; };
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
        cells.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
      }
    return {points, cells};
  }
  // The boundary sides take edge ids: bottom 1, right 2, top 3, left 4 of the box [0, w] x [0, h].
  static void number_box_edges(CompMesh& m, double w, double h) {
    for (int s = 1; s <= m.nsides; ++s) {
      if (m.sidecells(s, 2) != 0) continue;
      int a = 0, b = 0;
      m.side_endpoints(a, b, s);
      const DPoint3 mid = 0.5 * (m.pos[a] + m.pos[b]);
      m.sbdid[s] = mid.y < 1e-9 ? 1 : mid.x > w - 1e-9 ? 2 : mid.y > h - 1e-9 ? 3 : 4;
    }
  }
  // The jittered strip [0, 2] x [0, 1] of 8 x 4 rectangles whose sides x = 0 (edge 4) and
  // x = 2 (edge 2) are periodic images: the cells on either side link to each other as
  // negated neighbours, their sides are each other's images and flagged periodic.
  static constexpr double strip_period = 2.0;
  static ReconnectMesh periodic_strip(int order = 1) {
    const int nx = 8, ny = 4;
    auto [points, cells] = grid(nx, ny, strip_period, 1.0, 13);
    return ReconnectMesh(points, cells, 0.25, order, [](CompMesh& m) {
      number_box_edges(m, strip_period, 1.0);
      if (m.sideimage.length < m.nsides) m.sideimage.resize(m.nsides, m.nsides);
      auto id = [](int i, int j) { return j * (nx + 1) + i + 1; };
      auto place = [&m](int c, int a, int b) {
        for (int k = 1; k <= 3; ++k)
          if (m.nodix(c, k) != a && m.nodix(c, k) != b) return k;
        return 0;
      };
      for (int j = 0; j < ny; ++j) {
        const int a = id(0, j), b = id(0, j + 1), f = id(nx, j), g = id(nx, j + 1);
        const int h = m.common_cell(a, b), l = m.common_cell(f, g);
        const int p = place(h, a, b), o = place(l, f, g);
        m.nabor(h, p) = -l;
        m.nabor(l, o) = -h;
        const int sh = m.sidix(h, p), sl = m.sidix(l, o);
        m.sideimage[sh] = sl;
        m.sideimage[sl] = sh;
        m.add_sidecell(sh, -l);
        m.add_sidecell(sl, -h);
        for (int s : {sh, sl}) m.sideflags[s] |= SideFlag::PBC;
      }
      for (int c = 1; c <= m.ncells; ++c) CoreRefine::fix_bflag2(m, c);
    });
  }
  // The jittered unit square of 4 x 4 whose bottom nodes lie on the circular arc through
  // (0, 0) and (1, 0) that sags by `arc_sag` at x = 1/2; the bottom sides (edge 1) are curved
  // along it, quadratic in geometry.
  static constexpr double arc_sag = 0.15;
  static DPoint3 arc_centre() { return DPoint3{0.5, arc_radius() - arc_sag, 0}; }
  static double arc_radius() { return (0.25 + arc_sag * arc_sag) / (2 * arc_sag); }
  // The arc's point halfway between two of its points, less the midpoint of their chord.
  static DPoint3 arc_bulge(const DPoint3& p, const DPoint3& q) {
    const DPoint3 mid = 0.5 * (p + q), c = arc_centre();
    const DPoint3 d = mid - c;
    return c + (arc_radius() / DPoint::length(d)) * d - mid;
  }
  static ReconnectMesh curved_edge(int order = 2) {
    const int n = 4;
    auto [points, cells] = grid(n, n, 1.0, 1.0, 17);
    const DPoint3 c = arc_centre();
    const double R = arc_radius();
    for (int i = 0; i <= n; ++i) {
      const double x = points[i].first;
      points[i].second = c.y - std::sqrt(R * R - (x - c.x) * (x - c.x));
    }
    return ReconnectMesh(
        points, cells, 0.25, order,
        [](CompMesh& m) {
          number_box_edges(m, 1.0, 1.0);
          m.curved = 1;
          for (int s = 1; s <= m.nsides; ++s) {
            if (m.sbdid[s] != 1) continue;
            int a = 0, b = 0;
            m.side_endpoints(a, b, s);
            m.sideflags[s] |= SideFlag::WARPED;
            m.bulge[s] = arc_bulge(m.pos[a], m.pos[b]);
            m.nbdid[a] = m.nbdid[b] = 1;
          }
          for (int c = 1; c <= m.ncells; ++c) CoreRefine::fix_bflag2(m, c);
        },
        2);
  }
  // The jittered unit square of 6 x 6 in two materials: region 1 left of x = 1/2, region 2
  // right of it. The nodes of the line x = 1/2 keep their x; its sides are the inner edge 5
  // between the two regions, domain-edge entities like their nodes.
  static constexpr double interface_x = 0.5;
  static ReconnectMesh two_materials(int order = 1) {
    const int n = 6;
    auto [points, cells] = grid(n, n, 1.0, 1.0, 19);
    for (int j = 0; j <= n; ++j) points[static_cast<size_t>(j * (n + 1) + n / 2)].first = interface_x;
    return ReconnectMesh(points, cells, 0.1, order, [](CompMesh& m) {
      number_box_edges(m, 1.0, 1.0);
      if (m.cellmat.length < m.ncells) m.cellmat.resize(m.ncells, m.ncells);
      for (int c = 1; c <= m.ncells; ++c) {
        double x = 0;
        for (int k = 1; k <= 3; ++k) x += m.pos[m.nodix(c, k)].x / 3;
        m.cellreg[c] = m.cellmat[c] = x < interface_x ? 1 : 2;
      }
      for (int s = 1; s <= m.nsides; ++s) {
        const int a = m.sidecells(s, 1), b = m.sidecells(s, 2);
        if (a < 1 || b < 1 || m.cellreg[a] == m.cellreg[b]) continue;
        m.sidekind[s] = EntityKind::Edge;
        m.sbdid[s] = 5;
        int p = 0, q = 0;
        m.side_endpoints(p, q, s);
        for (int node : {p, q}) {
          m.nodekind[node] = EntityKind::Edge;
          if (m.nbdid[node] == 0) m.nbdid[node] = 5;
        }
      }
      for (int c = 1; c <= m.ncells; ++c) CoreRefine::fix_bflag2(m, c);
    });
  }
  // The sides between cells of different regions, by their end nodes.
  static std::vector<std::pair<int, int>> interface_sides(const CompMesh& m) {
    std::vector<std::pair<int, int>> out;
    for (int s = 1; s <= m.nsides; ++s) {
      if (!m.side_live(s)) continue;
      const int a = m.sidecells(s, 1), b = m.sidecells(s, 2);
      if (a < 1 || b < 1 || m.cellreg[a] == m.cellreg[b]) continue;
      int p = 0, q = 0;
      m.side_endpoints(p, q, s);
      out.push_back({std::min(p, q), std::max(p, q)});
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The area of the live cells of region r.
  double region_area(int r) const {
    double sum = 0;
    for (int c = 1; c <= mesh.ncells; ++c)
      if (mesh.cell_live(c) && mesh.cellreg[c] == r) sum += cell_area(c);
    return sum;
  }
  // The unit square of n x n squares, each cut by its rising diagonal.
  static std::pair<std::vector<std::pair<double, double>>, std::vector<std::array<int, 3>>> square(int n) {
    std::vector<std::pair<double, double>> points;
    std::vector<std::array<int, 3>> cells;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) points.push_back({double(i) / n, double(j) / n});
    auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        cells.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
        cells.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
      }
    return {points, cells};
  }
  // The unit square of n x n squares with its inner nodes moved at random by up to 0.3 of a
  // square, spacing 0.1.
  static ReconnectMesh jittered(int n, unsigned seed, int order = 1) {
    auto [points, cells] = grid(n, n, 1.0, 1.0, seed);
    return ReconnectMesh(points, cells, 0.1, order);
  }
  void finish(double spacing, int order, const Shape& shape, int geometry) {
    mesh.set_basis(2, order, geometry);
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    mesh.default_spacing = spacing;
    for (int s = 1; s <= mesh.nsides; ++s)
      if (mesh.sidecells(s, 2) == 0) {
        mesh.sidekind[s] = EntityKind::Edge;
        int a = 0, b = 0;
        mesh.side_endpoints(a, b, s);
        mesh.nodekind[a] = mesh.nodekind[b] = EntityKind::Edge;
      }
    if (shape) shape(mesh);
    switch_on_reconnection(pde, mesh);
    mesh.get_reconnect_data_2d(nullptr);
    mesh.reconnect_angle = 0;
  }
  // u takes the element coefficients of f.
  void represent(const std::function<double(const DPoint3&)>& f) {
    DVector2 in;
    in.resize_all(1, mesh.meshdof);
    std::vector<bool> done(mesh.meshdof + 1, false);
    CellElement e;
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c)) continue;
      mesh.load_element(e, c);
      for (int j = 1; j <= e.ncof; ++j) {
        const int g = e.ecofix[j];
        if (done[g]) continue;
        done[g] = true;
        in[1][g] = f(e.map_point(Basis::node(mesh.basis->id, j)));
      }
    }
    DVector2 out;
    mesh.convert_to_power_basis(e, out, in, 0);
    u.copy(out[1]);
  }
  // The largest difference of the field from f at a few points of every live cell.
  double field_error(const std::function<double(const DPoint3&)>& f) {
    CellElement e;
    double worst = 0;
    static const double points[][5] = {{0, 0.2, 0.3, 0.5, 0}, {0, 0.7, 0.1, 0.2, 0}, {0, 1.0 / 3, 1.0 / 3, 1.0 / 3, 0}};
    for (int c = 1; c <= mesh.ncells; ++c) {
      if (!mesh.cell_live(c)) continue;
      mesh.load_element(e, c);
      DVector slice;
      e.coef_slice(slice, u);
      for (const auto& l : points) {
        e.point.set_reference(l);
        worst = std::max(worst, std::fabs(e.point.value(slice) - f(e.point.point)));
      }
    }
    return worst;
  }
  double cell_area(int c) const {
    const DPoint3 &a = mesh.pos[mesh.nodix(c, 1)], &b = mesh.pos[mesh.nodix(c, 2)], &d = mesh.pos[mesh.nodix(c, 3)];
    return 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
  }
  // The area of the mesh, curved cells with their curved sides.
  double total_area() {
    CellElement e;
    double sum = 0;
    for (int c = 1; c <= mesh.ncells; ++c)
      if (mesh.cell_live(c)) sum += mesh.curved ? mesh.cell_area(c, e) : cell_area(c);
    return sum;
  }
  double smallest_area() const {
    double least = 1e300;
    for (int c = 1; c <= mesh.ncells; ++c)
      if (mesh.cell_live(c)) least = std::min(least, cell_area(c));
    return least;
  }
  int live_cells() const {
    int n = 0;
    for (int c = 1; c <= mesh.ncells; ++c) n += mesh.cell_live(c);
    return n;
  }
};
