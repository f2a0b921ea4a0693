// Point location and cell geometry: barycentric coordinates of a point in a cell of any kind,
// the neighbour walk to the cell that holds a point with its ring-search fallback, region
// tests, tetrahedron volumes and the helpers that order the cells or nodes around a node.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "geometry/DGeom.h"
#include "mesh/CoreMesh.h"
#include "problem/FrontEnd.h"

namespace {

// Ends in Exec_Error, so a switch default that calls it needs no return value. The format must
// hold exactly one %s; a null descriptor borrows the name of descriptor 0, and snprintf cuts a
// message longer than 95 characters.
[[noreturn]] void cell_error(const char* format, const BasisDescriptor* d) {
  char text[96];
  snprintf(text, sizeof text, format, (d ? *d : basis_descriptor(0)).name);
  Exec_Error(text);
}

// Coordinates are 1-based here: lambda[1] to lambda[n] are read and lambda[0] is not, so arrays
// need n + 1 entries and n must be at least 1.
double min_of(const double* lambda, int n) {
  double m = lambda[1];
  for (int i = 2; i <= n; ++i) m = std::min(m, lambda[i]);
  return m;
}

DPoint3 minus(const DPoint3& a, const DPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
DPoint3 cross(const DPoint3& a, const DPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot3(const DPoint3& a, const DPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Bounds the memory of search_point_cell: a loop longer than this many cells escapes the revisit
// test and is ended by the step limit instead.
constexpr int visited_limit = 100;

}  // namespace

// The result is signed: (0,0,0), (1,0,0), (0,1,0), (0,0,1) give +1/6, and swapping two vertices
// gives -1/6. tet_coords divides two such volumes, so the orientation of the cell cancels there.
double tet_volume(const DPoint3& p0, const DPoint3& p1, const DPoint3& p2, const DPoint3& p3) {
  return dot3(cross(minus(p1, p0), minus(p2, p0)), minus(p3, p0)) / 6;
}

// Scales each plane distance by that plane's own A before comparing, so the result is not a plain
// distance. The array must hold four planes.
double tet_face_min(const DPlane* planes, const DPoint3& p) {
  double m = planes[0].distance(p) * planes[0].A;
  for (int k = 1; k < 4; ++k) m = std::min(m, planes[k].distance(p) * planes[k].A);
  return m;
}

// For vertices counterclockwise about plane.N, an inside point makes each product negative: edge
// (0,0) to (1,0) with q = (0.2,0.2) gives -0.2. Reversing the vertices or N turns the answer
// round. Only the three edges are tested, not how far q lies from the plane.
bool point_in_triangle3(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, const DPoint3& q,
                        const DPlane& plane, double tolerance) {
  const double s = tolerance * tolerance * plane.A;
  // The first vertex is repeated so that the third edge runs from p3 back to p1.
  const DPoint3* v[4] = {&p1, &p2, &p3, &p1};
  for (int i = 0; i < 3; ++i)
    if (dot3(cross(minus(q, *v[i]), minus(*v[i + 1], *v[i])), plane.N) > s) return false;
  return true;
}

// A positive selector matches the region number, a negative one the material number, and 0 takes
// each live cell. Selector -3 thus means material 3; a cell beyond the end of cellmat matches no
// material.
bool CoreMesh::cell_in_region(int cell, int selector) const {
  if (!cell_live(cell)) return false;
  if (selector > 0) return cellreg[cell] == selector;
  if (selector < 0) return cellmat.length >= cell && cellmat[cell] == -selector;
  return true;
}

double CoreMesh::tet_volume(int a, int b, int c, int d) const {
  return ::tet_volume(pos[a], pos[b], pos[c], pos[d]);
}

double CoreMesh::in_line2(int cell, const DPoint3& p, double* lambda) const {
  const DPoint3 &a = pos[nodix(cell, 1)], &b = pos[nodix(cell, 2)];
  // Along the segment's own direction, so segments of a 1D mesh embedded in space work too.
  const DPoint3 d = minus(b, a);
  const double L2 = dot3(d, d);
  // A point beside the segment is projected onto it, so its offset does not show in the result.
  // With a at 0 and b at 2 on the x axis, x = 3 gives t = 1.5, coordinates -0.5 and 1.5, and a
  // return value of -0.5.
  const double t = L2 > 0 ? dot3(minus(p, a), d) / L2 : 0;
  lambda[1] = 1 - t;
  lambda[2] = t;
  lambda[3] = lambda[4] = 0;
  return std::min(lambda[1], lambda[2]);
}

double CoreMesh::triangle_coords(int cell, double* lambda, const DPoint3& p) const {
  const DPoint3 &a = pos[nodix(cell, 1)], &b = pos[nodix(cell, 2)], &c = pos[nodix(cell, 3)];
  // Only x and y enter. The sign of det cancels in the quotients, so clockwise and
  // counterclockwise cells give the same coordinates; in (0,0), (1,0), (0,1) the point (0.25,0.25)
  // gets 0.5, 0.25, 0.25.
  const double det = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (det == 0) {
    // A flat cell has no coordinates; the huge negative value makes it fail the callers' test
    // against -t for any ordinary tolerance.
    lambda[1] = lambda[2] = lambda[3] = -1e30;
    lambda[4] = 0;
    return -1e30;
  }
  // Each coordinate is the signed area opposite its vertex: exactly 0 on that side.
  lambda[1] = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / det;
  lambda[2] = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / det;
  lambda[3] = ((a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x)) / det;
  lambda[4] = 0;
  return min_of(lambda, 3);
}

double CoreMesh::tet_coords(int cell, const DPoint3& p, double* lambda) const {
  const DPoint3* v[4] = {&pos[nodix(cell, 1)], &pos[nodix(cell, 2)], &pos[nodix(cell, 3)], &pos[nodix(cell, 4)]};
  const double vol = ::tet_volume(*v[0], *v[1], *v[2], *v[3]);
  if (vol == 0) {
    for (int k = 1; k <= 4; ++k) lambda[k] = -1e30;
    return -1e30;
  }
  // The volume of the tetrahedron with vertex k replaced by the point, over the whole.
  for (int k = 0; k < 4; ++k) {
    // The vertex list is rebuilt on each turn, so just one vertex at a time is replaced by the
    // point.
    const DPoint3* w[4] = {v[0], v[1], v[2], v[3]};
    w[k] = &p;
    lambda[k + 1] = ::tet_volume(*w[0], *w[1], *w[2], *w[3]) / vol;
  }
  return min_of(lambda, 4);
}

namespace {

// Newton iteration on the curved cell map x(lambda) of the geometric basis, from the straight
// coordinates; the free coordinates are lambda 2..d+1 with lambda 1 = 1 - their sum.
void newton_localize(CoreMesh& m, int cell, CellElement& e, const DPoint3& p, double* lambda) {
  // The caller must have loaded the cell into e and put a starting guess in lambda, which is
  // refined in place. No status comes back: after 20 rounds or a zero determinant the last iterate
  // stays.
  const int d = m.dim;
  auto at = [&](const double* l) {
    for (int k = 1; k <= 4; ++k) e.point.lambda[k] = k <= d + 1 ? l[k] : 0;
    return m.cell_point(cell, e);
  };
  for (int iteration = 0; iteration < 20; ++iteration) {
    const DPoint3 x = at(lambda);
    const double r[3] = {p.x - x.x, p.y - x.y, p.z - x.z};
    // The limit grows with the size of the coordinates, as rounding does; the 1 keeps it above
    // zero for points near the origin.
    if (std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]) < 1e-14 * (1 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)))
      return;
    double J[3][3] = {};
    const double h = 1e-7;
    for (int j = 0; j < d; ++j) {
      double l[5] = {0, lambda[1], lambda[2], lambda[3], lambda[4]};
      // Moving h from lambda 1 to the free coordinate keeps the sum at 1, so each column of J is a
      // forward difference along the cell map.
      l[j + 2] += h;
      l[1] -= h;
      const DPoint3 y = at(l);
      J[0][j] = (y.x - x.x) / h;
      J[1][j] = (y.y - x.y) / h;
      J[2][j] = (y.z - x.z) / h;
    }
    double step[3] = {};
    if (d == 2) {
      const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
      if (det == 0) return;
      step[0] = (r[0] * J[1][1] - r[1] * J[0][1]) / det;
      step[1] = (J[0][0] * r[1] - J[1][0] * r[0]) / det;
    } else if (d == 3) {
      const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                         J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                         J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
      if (det == 0) return;
      // Cramer's rule: column j of J is replaced by the residual, and that determinant over det is
      // step j.
      for (int j = 0; j < 3; ++j) {
        double A[3][3];
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) A[a][b] = b == j ? r[a] : J[a][b];
        step[j] = (A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                   A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0])) / det;
      }
    } else {
      return;
    }
    for (int j = 0; j < d; ++j) {
      lambda[j + 2] += step[j];
      // Lambda 1 gives up what the others gain, which keeps the sum at 1 through the iteration.
      lambda[1] -= step[j];
    }
  }
}

}  // namespace

double CoreMesh::curved_triangle_coords(int cell, BasisPoint& bp) {
  // The order matters: the element must hold this cell before newton_localize evaluates it, and
  // the straight coordinates are its starting guess. Without bp.element the mesh's own element is
  // overwritten.
  load_element(bp.element ? *bp.element : *element, cell);
  triangle_coords(cell, bp.lambda, bp.point);
  newton_localize(*this, cell, bp.element ? *bp.element : *element, bp.point, bp.lambda);
  return min_of(bp.lambda, 3);
}

double CoreMesh::curved_tet_coords(int cell, BasisPoint& bp) {
  load_element(bp.element ? *bp.element : *element, cell);
  tet_coords(cell, bp.point, bp.lambda);
  newton_localize(*this, cell, bp.element ? *bp.element : *element, bp.point, bp.lambda);
  return min_of(bp.lambda, 4);
}

double CoreMesh::cell_coords(int cell, BasisPoint& bp) {
  // Live warped cells take the geometric basis, others the linear one. A number outside 1..ncells
  // becomes a null descriptor, which falls to the default case and raises the error.
  const BasisDescriptor* d = cell_live(cell) && (cellflags[cell] & CellFlag::WARPED) ? gbasis : lbasis;
  if (cell < 1 || cell > ncells) d = nullptr;
  switch (d ? d->id : 0) {
    case 1:
    case 2:
    case 3:
      return in_line2(cell, bp.point, bp.lambda);
    case 4:
      return triangle_coords(cell, bp.lambda, bp.point);
    case 5:
    case 6:
    case 7:
      return curved_triangle_coords(cell, bp);
    case 8:
      return tet_coords(cell, bp.point, bp.lambda);
    case 9:
    case 10:
      return curved_tet_coords(cell, bp);
    default:
      cell_error(bad_cell_type, d);
  }
}

void CoreMesh::straight_cell_coords(int cell, const DPoint3& p) {
  const BasisDescriptor* d = cell_live(cell) && (cellflags[cell] & CellFlag::WARPED) ? gbasis : lbasis;
  if (cell < 1 || cell > ncells) d = nullptr;
  double lambda[5] = {};
  switch (d ? d->id : 0) {
    case 1:
    case 2:
    case 3:
      in_line2(cell, p, lambda);
      return;
    case 4:
      triangle_coords(cell, lambda, p);
      return;
    case 8:
      tet_coords(cell, p, lambda);
      return;
    default:
      cell_error(bad_cell_geometry, d);
  }
}

int CoreMesh::search_point_cell(const DPoint3& p, int start, BasisPoint& bp, double t) {
  // Returns the cell that holds the point, minus the cell where the search gave up, or 0 for a
  // dead start.
  if (!cell_live(start)) return 0;
  int visited[visited_limit];
  int count = 0, first = 0;  // a ring buffer of the last cells walked
  bp.point = p;
  // A walk longer than the live cells has gone round; the ring search ends it.
  const int steps = std::max(1, ncells - deadcells);
  int a = start;
  for (int step = 0; step <= steps; ++step) {
    if (count < visited_limit) {
      visited[count++] = a;
    } else {
      visited[first] = a;
      first = (first + 1) % visited_limit;
    }
    const double e = cell_coords(a, bp);
    // The vertices of the dim smallest coordinates, in increasing order.
    int order[4] = {1, 2, 3, 4};
    // Insertion sort of vertex numbers by coordinate: 0.7, -0.5, 0.8 gives the order 2, 1, 3, so
    // the side opposite vertex 2 is tried first.
    for (int i = 1; i < nvert; ++i)
      for (int j = i; j > 0 && bp.lambda[order[j]] < bp.lambda[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    int g = 0;
    // Coordinates that sum to 1 cannot all be negative, so the dim smallest include each side the
    // point lies beyond. If the first such side has no way through, the next is tried.
    for (int i = 0; i < dim && !g; ++i) {
      const int k = order[i];
      if (!(bp.lambda[k] < 0)) break;
      const int n = nabor(a, k);
      if (n > 0) {
        g = n;
      } else if (n < 0) {
        // Periodic sides are never crossed; contact (jump) sides are.
        const int s = validsides ? sidix(a, k) : 0;
        const bool periodic = dim != 1 && s >= 1 && s <= nsides && (sideflags[s] & SideFlag::PBC);
        if (!periodic) g = -n;
      }
    }
    // The tolerance counts only here, once no side can be crossed; a slightly negative coordinate
    // still moves the walk on while a neighbour exists.
    if (!g) return e > -t ? a : -a;
    if (!cell_live(g)) return e > -t ? a : -a;
    bool seen = false;
    for (int i = 0; i < count && !seen; ++i) seen = visited[i] == g;
    // Coming back to a remembered cell means the walk is circling, so the ring search takes over
    // from the present cell.
    if (seen) return walk_to_point(p, a, bp, t);
    a = g;
  }
  return walk_to_point(p, a, bp, t);
}

int CoreMesh::walk_to_point(const DPoint3& p, int start, BasisPoint& bp, double t) {
  if (!cell_live(start)) return 0;
  bp.point = p;
  if (cell_coords(start, bp) > -t) return start;
  LVector ring, next;
  auto add_around = [&](LVector& out, int a) {
    for (int k = 1; k <= nvert; ++k) {
      int n = nabor(a, k);
      if (n == 0) continue;
      if (n < 0) {
        if (side_walk_stop(validsides ? sidix(a, k) : 0)) continue;
        n = -n;
      }
      // Duplicates are checked within the list being built only, so a later ring may hold cells of
      // an earlier one and test them again.
      if (cell_live(n) && !out.find(n)) out.push(n);
    }
  };
  add_around(ring, start);
  // Tests rings one to four, that is, cells up to four side crossings from start. On failure bp
  // keeps the coordinates of the last cell tested, which need not be start.
  for (int round = 0; round < 4; ++round) {
    for (int i = 1; i <= ring.length; ++i)
      if (cell_coords(ring[i], bp) > -t) return ring[i];
    next.length = 0;
    for (int i = 1; i <= ring.length; ++i) add_around(next, ring[i]);
    ring.swap_header(next);
  }
  return -start;
}

void CoreMesh::rotate_node_ring(int node, const LVector& values) {
  LVector& L = nodecells[node];
  if (L.length < 2) return;
  auto v = [&](int c) { return c >= 1 && c <= values.length ? values[c] : 0; };
  if (v(L[1]) != v(L[L.length])) return;
  bool differs = false;
  // With one value all round, the rotation below would never end, so that case returns first.
  for (int i = 2; i <= L.length && !differs; ++i) differs = v(L[i]) != v(L[1]);
  if (!differs) return;
  // Turns the ring until its ends differ: values 5, 7, 7, 5 become 7, 7, 5, 5, so no run is cut by
  // the ends of the list. nodecells itself is changed.
  while (v(L[1]) == v(L[L.length])) {
    const int first = L[1];
    for (int i = 1; i < L.length; ++i) L[i] = L[i + 1];
    L[L.length] = first;
  }
}

int CoreMesh::node_ring_split(int node, const LVector& values) {
  if (order_nodecells(node) < 0) return 1;
  // Without this, the ring 5, 7, 7, 5 would show 5 in two runs and be reported as split.
  rotate_node_ring(node, values);
  const LVector& L = nodecells[node];
  auto v = [&](int c) { return c >= 1 && c <= values.length ? values[c] : 0; };
  LVector seen;
  if (L.length >= 1) seen.push(v(L[1]));
  for (int i = 2; i <= L.length; ++i) {
    if (v(L[i]) == v(L[i - 1])) continue;
    // A value that returns after another has come between occupies two separate runs, as in 5, 7,
    // 5, 7. The result 1 also covers a ring that could not be ordered.
    if (seen.find(v(L[i]))) return 1;
    seen.push(v(L[i]));
  }
  return 0;
}

bool CoreMesh::chain_nodes(LVector& list, int b) {
  if (list.length <= 1) return true;
  LVector remaining, chain, around;
  for (int i = 2; i <= list.length; ++i) remaining.push(list[i]);
  chain.push(list[1]);
  auto adjacent = [&](int from, int which) {
    // The which-th remaining listed node adjacent to `from`, in node-neighbour order.
    node_nabors(around, from);
    int found = 0;
    for (int i = 1; i <= around.length; ++i)
      if (remaining.find(around[i]) && ++found == which) return around[i];
    return 0;
  };
  // The second node b must be among the first two listed neighbours of list[1]; it fixes the
  // direction of the chain. Otherwise the list is written back unchanged and the result is false.
  bool ok = adjacent(list[1], 1) == b || adjacent(list[1], 2) == b;
  if (ok) {
    remaining.remove_ordered(b);
    chain.push(b);
    while (remaining.length > 0) {
      // Takes the first unused neighbour and does not backtrack, so where a node has several, the
      // neighbour order decides the path.
      const int next = adjacent(chain[chain.length], 1);
      if (!next) {
        ok = false;
        break;
      }
      remaining.remove_ordered(next);
      chain.push(next);
    }
  }
  for (int i = 1; i <= chain.length; ++i) list[i] = chain[i];
  // Nodes the chain did not reach follow it, so after a failure the list is partly reordered but
  // keeps them.
  for (int i = 1; i <= remaining.length; ++i) list[chain.length + i] = remaining[i];
  return ok;
}
