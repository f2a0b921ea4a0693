// Field lines on a plot mesh: a line from a start point that follows the gradient of the
// linear interpolant of a nodal field cell by cell (up the gradient, or down it when it starts
// at a cell's largest value), through sides, across vertices and over image links.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "eval/BasisPoint.h"
#include "mesh/MeshTables.h"
#include "plot/PlotMesh.h"

using mesh_tables::side2;

namespace {

constexpr int trace_room = 500;
// Crossings this close to a side's ends (in side parameter) count as passing the vertex.
constexpr double end_margin = 1e-4;
// Sides this close to parallel (squared sine of their angle) to the direction are not hit.
constexpr double parallel_limit = 1e-10;
// Most cells visited around one vertex when looking for the way on.
constexpr int ring_limit = 256;
// A point this close to a vertex (relative to the cell's size) stands on it; a ray passing
// this close to a vertex passes through it.
constexpr double on_vertex = 1e-9;
constexpr double near_ray = 1e-2;

DPoint2 xy(const DPoint3& p) { return {p.x, p.y}; }
int next_side(int k) { return k == 3 ? 1 : k + 1; }
int previous_side(int k) { return k == 1 ? 3 : k - 1; }

// The crossing of the ray P + r D with the segment p0 + s (p1 - p0).
struct RayHit {
  bool parallel = true;
  double s = 0, r = 0;
  // Crossed inside its span (away from its ends) ahead of P.
  bool inside() const { return !parallel && s > end_margin && s < 1 - end_margin; }
  bool ahead() const { return !parallel && r > 0; }
};

RayHit ray_hit(const DPoint2& P, const DPoint2& D, const DPoint2& p0, const DPoint2& p1) {
  RayHit h;
  const double ex = p1.x - p0.x, ey = p1.y - p0.y;
  const double cross = D.x * ey - D.y * ex;
  if (cross * cross <= parallel_limit * (ex * ex + ey * ey) * (D.x * D.x + D.y * D.y)) return h;
  const double wx = p0.x - P.x, wy = p0.y - P.y;
  h.parallel = false;
  h.r = (wx * ey - wy * ex) / cross;
  h.s = (wx * D.y - wy * D.x) / cross;
  return h;
}

DPoint2 along(const DPoint2& a, const DPoint2& b, double s) { return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y)}; }

// The vertex P stands on (within a tiny fraction of the cell's size), 0 none.
int vertex_at(const DPoint3Vector& pos, const DPoint2& P, std::initializer_list<int> vertices) {
  double size = 0;
  for (int v : vertices) size = std::fmax(size, std::hypot(pos[v].x - P.x, pos[v].y - P.y));
  for (int v : vertices)
    if (std::hypot(pos[v].x - P.x, pos[v].y - P.y) <= on_vertex * size) return v;
  return 0;
}

// When the side rules decide nothing (a start point on a side, a direction along a side), the
// line goes on from the vertex that lies ahead of P on the ray within a small fraction of the
// cell's size from it; 0 when none does.
int vertex_ahead(const DPoint3Vector& pos, const DPoint2& P, const DPoint2& D, std::initializer_list<int> vertices) {
  const double dd = std::sqrt(D.x * D.x + D.y * D.y);
  double size = 0;
  for (int v : vertices) size = std::fmax(size, std::hypot(pos[v].x - P.x, pos[v].y - P.y));
  int best = 0;
  double nearest = near_ray * size;
  for (int v : vertices) {
    const double qx = pos[v].x - P.x, qy = pos[v].y - P.y;
    if (qx * D.x + qy * D.y <= 0 || std::hypot(qx, qy) <= on_vertex * size) continue;  // behind, or P
    const double off = std::fabs(qx * D.y - qy * D.x) / dd;
    if (off <= nearest) {
      nearest = off;
      best = v;
    }
  }
  return best;
}

}  // namespace

void PlotMesh::trace_field(DPoint2Vector& buffer, const DVector& values, int A, int B, int cell, int side,
                           const DPoint2& start) {
  buffer.resize(0, buffer.limit() > 0 ? buffer.limit() : trace_room);
  BitVector& visited = workbits1;
  DPoint2 P = start;
  buffer.push(P);
  double C = 1;
  bool first = true;
  while (cell >= 1 && cell <= ncells && !visited.test(cell)) {
    const int W = nodix(cell, side);
    const DPoint2 a = xy(pos[A]), b = xy(pos[B]), w = xy(pos[W]);
    const double dA = values[A] - values[W], dB = values[B] - values[W];
    if (first && dA * dB > 0) C = dA < 0 ? 1 : -1;
    const DPoint2 D{C * ((b.y - w.y) * dA - (a.y - w.y) * dB), C * ((a.x - w.x) * dB - (b.x - w.x) * dA)};
    // A field that is constant on the cell gives no direction: the line ends here.
    if (D.x == 0 && D.y == 0) break;
    const RayHit bw = ray_hit(P, D, b, w), aw = ray_hit(P, D, a, w);
    // The side the line leaves by: 1 through B-W, 2 through A-W, 3 back through the entry
    // side (only in the first cell, whose start point is inside the cell), 0 a vertex.
    int way = 0;
    double s = 0;
    if (bw.inside() && bw.ahead() && !(aw.inside() && aw.ahead() && aw.r < bw.r)) {
      way = 1;
      s = bw.s;
    } else if (aw.inside() && aw.ahead()) {
      way = 2;
      s = aw.s;
    } else if (aw.ahead() && aw.s > 0 && aw.s < end_margin) {
      way = 2;
      s = aw.s;
    } else if (bw.ahead() && bw.s > 0 && bw.s < end_margin) {
      way = 1;
      s = bw.s;
    } else if (first) {
      const RayHit ab = ray_hit(P, D, a, b);
      if (ab.inside() && ab.ahead()) {
        way = 3;
        s = ab.s;
      }
    }
    int exit = 0;
    DPoint2 first_end, second_end;  // the exit side's ends in side order of this cell
    if (way == 1) {
      P = along(b, w, s);
      A = W;
      exit = next_side(side);
    } else if (way == 2) {
      P = along(a, w, s);
      B = W;
      exit = previous_side(side);
    } else if (way == 3) {
      P = along(a, b, s);
      exit = side;
    } else {
      // The line passes a vertex: go on in the cell around it that the direction enters.
      // A start point on a vertex goes on from it (the pivot rules below expect P on the
      // entry side, away from its ends).
      int V = first ? vertex_at(pos, P, {W, A, B}) : 0;
      if (V == 0 && (aw.s > 1 - end_margin || bw.s > 1 - end_margin))
        V = W;
      else if (V == 0 && aw.s < 0 && aw.ahead())
        V = A;
      else if (V == 0 && bw.s < 0 && bw.ahead())
        V = B;
      if (V == 0) V = vertex_ahead(pos, P, D, {W, A, B});
      if (V == 0) break;
      const DPoint2 v = xy(pos[V]);
      int next = 0, local = 0;
      // The cells around V, turning one way across the sides through V, then the other.
      for (int turn = 0; turn < 2 && next == 0; ++turn) {
        int c = cell;
        for (int step = 0; step < ring_limit && next == 0; ++step) {
          int j = 0;
          for (int k = 1; k <= 3; ++k)
            if (nodix(c, k) == V) j = k;
          if (j == 0) break;
          if (c != cell && !visited.test(c)) {
            const DPoint2 p = xy(pos[nodix(c, next_side(j))]), q = xy(pos[nodix(c, previous_side(j))]);
            const RayHit h = ray_hit(v, D, p, q);
            if (h.ahead() && h.s >= -end_margin && h.s <= 1 + end_margin) {
              next = c;
              local = j;
            }
          }
          const int n = nabor(c, turn == 0 ? next_side(j) : previous_side(j));
          if (n <= 0 || n > ncells || !cell_live(n) || n == cell) break;
          c = n;
        }
      }
      if (next == 0) {
        // No cell goes on from V (the boundary, or a maximum): the line ends on it.
        buffer.push(v);
        break;
      }
      visited.set(cell);
      if (P.x != v.x || P.y != v.y) buffer.push(v);
      P = v;
      A = V;
      B = nodix(next, next_side(local));
      side = previous_side(local);  // the local number of W, the vertex after B
      cell = next;
      first = false;
      continue;
    }
    if (way == 3) {
      first_end = a;
      second_end = b;
    } else {
      first_end = xy(pos[nodix(cell, side2[exit - 1][0])]);
      second_end = xy(pos[nodix(cell, side2[exit - 1][1])]);
    }
    buffer.push(P);
    visited.set(cell);
    first = false;
    const int n = nabor(cell, exit);
    if (n == 0) break;
    const int to = n > 0 ? n : -n;
    if (to > ncells || !cell_live(to)) break;
    const int back = nabor_index(to, n > 0 ? cell : -cell);
    if (back == 0) break;
    // The entry side in the new cell's side order (the reverse of this cell's on a mesh of
    // one orientation); an image cell's side lies elsewhere, so P moves to its own point.
    A = nodix(to, side2[back - 1][0]);
    B = nodix(to, side2[back - 1][1]);
    if (n < 0) {
      const double ex = second_end.x - first_end.x, ey = second_end.y - first_end.y;
      const double len2 = ex * ex + ey * ey;
      const double u = len2 > 0 ? ((P.x - first_end.x) * ex + (P.y - first_end.y) * ey) / len2 : 0.5;
      P = along(xy(pos[B]), xy(pos[A]), u);
      buffer.push(P);
    }
    side = back;
    cell = to;
  }
}

void PlotMesh::start_field(Drawing& drawing, const DVector& values, const DPoint2& start, int cell, int number,
                           FILE* file) {
  TRACE_ROUTINE("PlotMesh::start_field");
  char caption[80] = "";
  if (file) std::snprintf(caption, sizeof caption, "FIELDLINE %d\n", number);
  BitVector& visited = workbits1;
  if (visited.length != ncells) visited.resize(ncells, ncells);
  visited.clear();
  if (!cell_live(cell)) return;
  double lambda[4] = {0, 0, 0, 0};
  const DPoint3 p{start.x, start.y, 0};
  ::triangle_coords(lambda, pos[nodix(cell, 1)], pos[nodix(cell, 2)], pos[nodix(cell, 3)], p);
  const double least = std::fmin(lambda[1], std::fmin(lambda[2], lambda[3]));
  int k = 0;
  for (int j = 3; j >= 1; --j)
    if (lambda[j] == least) k = j;
  if (k == 0) return;
  DPoint2Vector buffer(0, trace_room);
  trace_field(buffer, values, nodix(cell, next_side(k)), nodix(cell, previous_side(k)), cell, k, start);
  if (buffer.length == 0) return;
  print_trace(file, caption, buffer, buffer.length);
  if (buffer.length >= 2) drawing.polyline(buffer);
}
