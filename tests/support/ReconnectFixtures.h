// Test helper: a small hand-made triangle mesh (given points and counter-clockwise triangles,
// one region, linear unless another basis order is given) with sides built, one solution vector and mesh reconnection switched
// on for every operation; the boundary sides and nodes are domain-edge entities. With the
// measures that reconnection tests check after every change.
#pragma once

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
#include "vector/DVector.h"

struct ReconnectMesh {
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  ReconnectMesh(const std::vector<std::pair<double, double>>& points, const std::vector<std::array<int, 3>>& cells,
                double spacing = 0.25, int order = 1) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    mesh.set_dim_order(2, order, 1);
    for (const auto& p : points) mesh.new_node(DPoint3{p.first, p.second, 0}, 0);
    for (const auto& t : cells) mesh.make_triangle(t[0], t[1], t[2], 1);
    finish(spacing, order);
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
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> shift(-0.3, 0.3);
    auto [points, cells] = square(n);
    for (int j = 1; j < n; ++j)
      for (int i = 1; i < n; ++i) {
        auto& p = points[j * (n + 1) + i];
        p.first += shift(random) / n;
        p.second += shift(random) / n;
      }
    return ReconnectMesh(points, cells, 0.1, order);
  }
  void finish(double spacing, int order) {
    mesh.set_basis(2, order, 1);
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
    pde.reconnect = mesh.reconnect = 1;
    pde.any_swap = pde.any_split = pde.any_insert = pde.any_purge = pde.any_recenter = 1;
    for (LVector* v : {&pde.swaplegs, &pde.splitlegs, &pde.insertnodes, &pde.purgenodes, &pde.recenternodes}) {
      v->resize(1, 1);
      (*v)[1] = 1;
    }
    pde.anyreconnect.resize(1, 1);
    pde.anyreconnect[1] = 1;
    SelectorSettings& s = pde.settings;
    s.SWAPTRIGGER = s.SPLITTRIGGER = s.INSERTTRIGGER = s.PURGETRIGGER = 1.0;
    s.BULGESCALE = 0.1;
    s.RECONNECT_PASSES = 3;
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
  double total_area() const {
    double sum = 0;
    for (int c = 1; c <= mesh.ncells; ++c)
      if (mesh.cell_live(c)) sum += cell_area(c);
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
