// Tests of the moves of solution values between coefficient sets: the basis conversion round
// trip, the power-basis fit of point values (exact for polynomials of the basis order, the
// first cell owning a shared entity), and the split interpolation after a bisection
// (polynomials reproduced, the old element chosen by tolerance, failure outside).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "eval/CellElement.h"
#include "refine/CoreRefine.h"
#include "support/CompMeshFixtures.h"
#include "support/LogCapture.h"

namespace {

double quadratic(const DPoint3& p) { return 0.5 + p.x - 2 * p.y + 3 * p.x * p.y - p.x * p.x + 0.25 * p.y * p.y; }
double cubic(const DPoint3& p) { return quadratic(p) + p.x * p.x * p.y - 2 * p.y * p.y * p.y + 0.75 * p.x * p.x * p.x; }

TEST(CompMeshConvertTest, PowerBasisReproducesPolynomialsAndTheFirstCellOwnsSharedEntities) {
  NumberedSquare q(3, 2), c(3, 3);
  represent(q, quadratic);
  represent(c, cubic);
  EXPECT_LT(field_error(q, quadratic), 1e-12);
  // The cubic's reversed side functions have their nodes where the first cell sees them: any
  // other owner would fit values taken at other points.
  EXPECT_LT(field_error(c, cubic), 1e-12);

  // Cells of another material are left out, and so are inputs of one value.
  for (int k = 1; k <= c.mesh.ncells; ++k) c.mesh.cellmat[k] = k == 1 ? 2 : 1;
  DVector2 in = point_values(c.mesh, cubic), out;
  in.Resize(2, 2);
  in[2].resize(1, 1);
  CellElement e;
  EXPECT_EQ(c.mesh.convert_to_power_basis(e, out, in, 2), 0);
  ASSERT_EQ(out.length, 2);
  int set = 0;
  for (int g = 1; g <= out[1].length; ++g) set += out[1][g] != 0;
  EXPECT_EQ(set, 10);  // the ten coefficients of cell 1
  EXPECT_EQ(out[2].length, 1);
  EXPECT_EQ(out[2][1], 0);
}

TEST(CompMeshConvertTest, CellByCellFitMatchesTheSharedFitForConsistentValues) {
  NumberedSquare s(2, 2);
  CompMesh& m = s.mesh;
  const DVector2 in = point_values(m, quadratic);
  LVector2 tables;
  tables.resize_all(6, m.ncells);
  CellElement e;
  for (int c = 1; c <= m.ncells; ++c) {
    m.load_element(e, c);
    for (int j = 1; j <= 6; ++j) tables[j][c] = e.ecofix[j];
  }
  DVector2 shared, separate;
  m.convert_to_power_basis(e, shared, in, 0);
  LVector counts;
  counts.push(6);
  EXPECT_EQ(m.element_to_power_basis(e, separate, in, tables, counts), 0);
  for (int g = 1; g <= m.meshdof; ++g) EXPECT_NEAR(separate[1][g], shared[1][g], 1e-13) << g;
  counts[1] = 3;  // only the vertex coefficients kept
  m.element_to_power_basis(e, separate, in, tables, counts);
  for (int g = 1; g <= m.meshdof; ++g)
    EXPECT_EQ(separate[1][g] == 0, g > m.nnodes) << g;
}

TEST(CompMeshConvertTest, QuadraticToCubicAndBackKeepsSharedSlotsBitForBit) {
  NumberedSquare s(2, 2);
  CompMesh& m = s.mesh;
  for (int c = 1; c <= m.meshdof; ++c) s.u[c] = std::sqrt(2.0) * c + 1.0 / 3;
  DVector original;
  original.copy(s.u);
  const int dof = m.meshdof;
  const BasisDescriptor* tri6 = m.basis;

  m.set_basis(2, 3, 1);
  m.convert_coefficients(tri6, m.basis);
  EXPECT_EQ(m.meshdof, m.nnodes + 2 * m.nsides + m.ncells);
  ASSERT_EQ(m.cellcoflist.length, 1);
  EXPECT_EQ(m.legcoflist.length, 0);
  EXPECT_EQ(m.built, 1);
  for (int n = 1; n <= m.nnodes; ++n) EXPECT_EQ(s.u[m.nodecoflist[1][n]], original[n]);
  for (int d = 1; d <= m.nsides; ++d) {
    EXPECT_EQ(s.u[m.sidecoflist[1][d]], original[m.nnodes + d]);
    EXPECT_EQ(s.u[m.sidecoflist[2][d]], 0);
    EXPECT_EQ(m.ucofflags[m.sidecoflist[2][d]], 0x382);  // side, slot 2, level 3
  }
  for (int c = 1; c <= m.ncells; ++c) EXPECT_EQ(s.u[m.cellcoflist[1][c]], 0);

  const BasisDescriptor* tri10 = m.basis;
  m.set_basis(2, 2, 1);
  m.convert_coefficients(tri10, m.basis);
  EXPECT_EQ(m.meshdof, dof);
  EXPECT_EQ(m.cellcoflist.length, 0);
  ASSERT_EQ(s.u.length, dof);
  for (int c = 1; c <= dof; ++c) EXPECT_EQ(s.u[c], original[c]) << c;
  LogCapture log(true);
  EXPECT_EQ(m.check_mesh("CONVERTED", 0x100, 0), "");
}

TEST(CompMeshConvertTest, EqualSlotCountsKeepEveryNumber) {
  NumberedSquare s(2, 2);
  for (int c = 1; c <= s.mesh.meshdof; ++c) s.u[c] = c * 0.5;
  LVector nodes, sides;
  nodes.copy(s.mesh.nodecoflist[1]);
  sides.copy(s.mesh.sidecoflist[1]);
  s.mesh.convert_coefficients(s.mesh.basis, s.mesh.basis);
  for (int n = 1; n <= s.mesh.nnodes; ++n) EXPECT_EQ(s.mesh.nodecoflist[1][n], nodes[n]);
  for (int d = 1; d <= s.mesh.nsides; ++d) EXPECT_EQ(s.mesh.sidecoflist[1][d], sides[d]);
  for (int c = 1; c <= s.mesh.meshdof; ++c) EXPECT_EQ(s.u[c], c * 0.5);
}

// Bisects cell a of the mesh and fills the new coefficients of the four cells from the old
// pair; u must then equal the exact representation of f at every coefficient.
void split_reproduces(int order, const Field& f) {
  NumberedSquare s(2, order);
  CompMesh& m = s.mesh;
  represent(s, f);
  const int a = 3;
  CellElementArray old;
  int k = 1;
  for (int i = 2; i <= 3; ++i)
    if (m.side_length(a, i) > m.side_length(a, k)) k = i;
  const int partner = m.nabor(a, k);
  ASSERT_GT(partner, 0);
  m.load_element_pair(a, partner, old);
  const int before = m.meshdof;
  const int node = CoreRefine::bisect_cell2(m, a, 1);
  ASSERT_GT(node, 0);
  LVector cells, masks;
  for (int c : {a, partner, m.ncells - 1, m.ncells}) {
    cells.push(c);
    int mask = mask_interior;
    for (int v = 1; v <= 3; ++v)
      if (m.nodix(c, v) == node) mask |= vertex_bit(v);
    for (int side = 1; side <= 3; ++side) mask |= side_bit(side);
    masks.push(mask);
  }
  DVector areas;
  EXPECT_EQ(m.interpolate_split(cells, masks, areas, old, 0), 1);
  ASSERT_EQ(areas.length, 4);
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(areas[i], 1.0 / 16);
  DVector2 exact;
  CellElement e;
  m.convert_to_power_basis(e, exact, point_values(m, f), 0);
  ASSERT_EQ(s.u.length, exact[1].length);
  for (int c = 1; c <= m.meshdof; ++c) EXPECT_NEAR(s.u[c], exact[1][c], 1e-12) << c << " of " << before;
  EXPECT_LT(field_error(s, f), 1e-12);
}

TEST(CompMeshConvertTest, SplitInterpolationReproducesTheBasisPolynomials) {
  {
    SCOPED_TRACE("tri6");
    split_reproduces(2, quadratic);
  }
  {
    SCOPED_TRACE("tri10");
    split_reproduces(3, cubic);
  }
}

// The transfer as the old elements' point placement and the new element's own fit make it:
// every candidate placed at the fitted node until one holds it, else the one it lies least
// outside; the values taken there and fitted. The split interpolation must give these numbers
// to the bit, whatever shortcuts it takes.
int placed_and_fitted(CompMesh& m, const LVector& cells, const LVector& masks, CellElementArray& old) {
  const int nvec = m.ucoflist.length;
  DVector2 values;
  values.resize_all(nvec, m.basis->Ndof);
  LVector selection;
  CellElement e;
  int result = 1;
  for (int i = 1; i <= cells.length; ++i) {
    m.select_coefficients(selection, masks[i], 3);
    m.load_element(e, cells[i]);
    if (selection.length == 0) continue;
    e.gather_slices(m.ucoflist, m.ucofnum);
    for (int t = 1; t <= selection.length; ++t) {
      const int j = selection[t];
      const DPoint3 p = e.map_point(Basis::node(m.basis->id, j));
      int holder = 0, best_k = 0;
      double best = -1;
      for (int k = 1; k <= old.count; ++k) {
        double margin = 0;
        if (old[k].point.localize_inside(p, 0.001, margin)) {
          holder = k;
          break;
        }
        if (old[k].point.min_coordinate(m.dim) > best) {
          best = old[k].point.min_coordinate(m.dim);
          best_k = k;
        }
      }
      if (!holder) {
        holder = best_k ? best_k : 1;
        if (best < -0.1) result = 0;
      }
      CellElement& o = old[holder];
      o.point.localize(p);
      for (int k = 1; k <= nvec; ++k) values[k][j] = o.point.value(o.cslices[k]);
    }
    e.fit_slices(values, selection);
    for (int k = 1; k <= nvec; ++k) {
      DVector& v = *static_cast<DVector*>(m.ucoflist[k]);
      for (int c = 1; c <= e.ncof; ++c) v[e.ecofix[c]] = e.cslices[k][c];
    }
  }
  return result;
}

TEST(CompMeshConvertTest, SplitInterpolationGivesThePlacedAndFittedValuesBitForBit) {
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    NumberedSquare s(4, order);
    CompMesh& m = s.mesh;
    // A second variable, and values no polynomial of the basis holds.
    DVector w;
    w.name = "w";
    w.resize(m.meshdof, m.meshdof);
    m.ucoflist.push(&w);
    m.ucofnum.push(m.basis->Ndof);
    uint32_t seed = 99;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    };
    for (int c = 1; c <= m.meshdof; ++c) s.u[c] = next(), w[c] = next();
    // The old pair is two neighbours near the middle; the "new" cells are every cell of the
    // mesh, so that most fitted nodes lie outside both (near and far), and every mask.
    const int a = 12, b = m.nabor(a, 1) > 0 ? m.nabor(a, 1) : m.nabor(a, 2);
    ASSERT_GT(b, 0);
    CellElementArray old;
    m.load_element_pair(a, b, old);
    LVector cells, masks;
    const int choices[] = {mask_interior,
                           vertex_bit(1) | side_bit(2) | mask_interior,
                           vertex_bit(3) | side_bit(1) | side_bit(2) | mask_interior,
                           vertex_bit(1) | vertex_bit(2) | vertex_bit(3) | side_bit(1) | side_bit(2) | side_bit(3) |
                               mask_interior};
    int n = 0;
    for (int c = 1; c <= m.ncells; ++c)
      for (int mask : choices) {
        cells.push(c);
        masks.push(mask);
        ++n;
      }
    DVector u0, w0, u1, w1;
    u0.copy(s.u);
    w0.copy(w);
    DVector areas;
    const int result = m.interpolate_split(cells, masks, areas, old, 0);
    u1.copy(s.u);
    w1.copy(w);
    s.u.copy(u0);
    w.copy(w0);
    m.load_element_pair(a, b, old);
    EXPECT_EQ(placed_and_fitted(m, cells, masks, old), result);
    EXPECT_EQ(result, 0) << "far nodes are reported";
    ASSERT_EQ(areas.length, n);
    int changed = 0;
    for (int c = 1; c <= m.meshdof; ++c) {
      EXPECT_EQ(u1[c], s.u[c]) << c;
      EXPECT_EQ(w1[c], w[c]) << c;
      changed += u1[c] != u0[c] ? 1 : 0;
    }
    EXPECT_GT(changed, m.meshdof / 2);
  }
}

// A one-cell linear mesh whose first vertex lies at p; the old elements are the two halves of
// the unit square (below and above the diagonal) holding the constants 1 and 2.
struct Probe {
  NumberedSquare old_mesh{1, 1};
  PDEData pde;
  CompMesh mesh{&pde};
  DVector u;
  CellElementArray old;
  explicit Probe(const DPoint3& p) {
    mesh.set_basis(2, 1, 1);
    const int a = mesh.new_node(p, 0), b = mesh.new_node(DPoint3{p.x + 1, p.y, 0}, 0),
              c = mesh.new_node(DPoint3{p.x, p.y + 1, 0}, 0);
    mesh.make_triangle(a, b, c, 1);
    mesh.resolve_nabors2();
    mesh.build_side_lists(false);
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(3);
    mesh.build_coefficients();
    for (int i = 1; i <= 3; ++i) u[i] = -1;
    old_mesh.mesh.load_element_pair(1, 2, old);
    for (int k = 1; k <= 2; ++k)
      for (int i = 1; i <= 3; ++i) old[k].cslices[1][i] = k;
  }
  // The interpolated value at the first vertex, and the result.
  int run(int choice, double& value) {
    LVector cells, masks;
    cells.push(1);
    masks.push(vertex_bit(1));
    DVector areas;
    const int result = mesh.interpolate_split(cells, masks, areas, old, choice);
    value = u[mesh.nodecoflist[1][1]];
    return result;
  }
};

TEST(CompMeshConvertTest, TheOldElementIsChosenByTolerance) {
  struct Case {
    DPoint3 p;
    int choice;
    int result;
    double value;
  } cases[] = {
      {{0.5, 0.5, 0}, 0, 1, 1},      // on the shared side: the first candidate accepts it
      {{0.5, 0.5004, 0}, 0, 1, 1},   // 0.0004 outside the first: still within tolerance
      {{0.5, 0.502, 0}, 0, 1, 2},    // 0.002 outside the first: the second holds it
      {{0.5, 1.05, 0}, 0, 1, 2},     // outside both, within 0.1 of the second
      {{0.5, 1.5, 0}, 0, 0, 2},      // 0.5 outside every old element: failure
      {{0.5, 0.502, 0}, 1, 1, 1},    // only element 1 is a candidate
      {{0.5, 0.5, 0}, 3, 0, -1},     // no element 3: no candidate, nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.y << " choice " << c.choice);
    Probe probe(c.p);
    double value = 0;
    EXPECT_EQ(probe.run(c.choice, value), c.result);
    EXPECT_NEAR(value, c.value, 1e-12);
  }
  Probe probe(DPoint3{0.5, 0.5, 0});
  LVector none;
  DVector areas;
  EXPECT_EQ(probe.mesh.interpolate_split(none, none, areas, probe.old, 0), 1);
  EXPECT_EQ(areas.length, 0);
}

}  // namespace
