// The barrier-energy node step: facing sides (faces) of the node's cells, their local lengths
// from the node scales lowered by the ring's own geometry, then Newton's iteration on the sum
// of the per-side energies.
#include "mesh/MeshRelax.h"

#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"

using namespace mesh_tables;

MeshRelax::MeshRelax(int dim, double shape) : dimension(dim), p(shape) {
  // b solves e^(2b)/p - 2 b e^b + 1 = 0 (Newton from 1); with k = b e^(-b) / 2 the energy
  // e^(-b d) + k d^2 is least at d = 1 and its curvature there is p k.
  b = 1.0;
  for (int i = 0; i < 100; ++i) {
    const double E = std::exp(b);
    const double delta = (E * E / p - 2 * b * E + 1) / (2 * (1 - b) * E - (b + 1));
    b += delta;
    ++construction_steps;
    if (std::fabs(delta) <= 0.001) break;
  }
  k = 0.5 * b * std::exp(-b);
}

double MeshRelax::phi(double d) const { return std::exp(-b * d) + k * d * d; }
double MeshRelax::dphi(double d) const { return -b * std::exp(-b * d) + 2 * k * d; }

void MeshRelax::minimise(int q, double a, int dims) {
  DPoint3& X = mesh->pos[q];
  const DPoint3 start = X;
  const int n = h.length;
  last_steps = 0;
  for (int step = 0; step < max_steps; ++step) {
    // H = sum f n n^T, r = -sum g n with d = (n . q - c)/h.
    double H[3][3] = {}, r[3] = {};
    for (int i = 1; i <= n; ++i) {
      const DPoint3& N = normals[static_cast<size_t>(i) - 1];
      const double d = (DPoint::dot(N, X) - offsets[i]) / h[i];
      const double E = std::exp(-b * d);
      const double f = (b * b * E + 2 * k) / (h[i] * h[i]);
      const double g = (2 * k * d - b * E) / h[i];
      const double v[3] = {N.x, N.y, N.z};
      for (int r1 = 0; r1 < dims; ++r1) {
        r[r1] -= g * v[r1];
        for (int c1 = 0; c1 < dims; ++c1) H[r1][c1] += f * v[r1] * v[c1];
      }
    }
    DPoint3 s{0, 0, 0};
    if (dims == 2) {
      const double det = H[0][0] * H[1][1] - H[0][1] * H[1][0];
      if (det == 0 || !std::isfinite(det)) break;
      s.x = (r[0] * H[1][1] - H[0][1] * r[1]) / det;
      s.y = (H[0][0] * r[1] - r[0] * H[1][0]) / det;
    } else {
      for (int r1 = 0; r1 < 3; ++r1)
        for (int c1 = 0; c1 < 3; ++c1) hessian(r1 + 1, c1 + 1) = H[r1][c1];
      if (!hessian.Solve3(r[0], r[1], r[2], s.x, s.y, s.z)) break;
    }
    double len = DPoint::length(s);
    if (!std::isfinite(len)) break;
    // One Newton step moves at most one convergence length: far from the minimum the
    // barrier's exponential makes the quadratic model overshoot.
    if (len > a) {
      s = (a / len) * s;
      len = a;
    }
    X.x += s.x, X.y += s.y;
    if (dims == 3) X.z += s.z;
    ++last_steps;
    if (len <= 0.001 * a) break;
  }
  // The step is kept only as far as every cell around the node stays positive.
  const DPoint3 full = X - start;
  X = start;
  mesh->move_positive(q, full, 6);
}

template <class Visit>
void MeshRelax::each_ring_cell(int q, Visit visit) {
  ring.length = first.length = second.length = third.length = 0;
  offsets.length = h.length = 0;
  normals.clear();
  const LVector& cells = mesh->nodecells[q];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    const int j = mesh->cell_live(c) ? mesh->vertex_index(c, q) : 0;
    if (j) visit(c, j);
  }
}

double MeshRelax::mean_length() const {
  double sum = 0;
  for (int i = 1; i <= h.length; ++i) sum += h[i];
  return h.length > 0 ? sum / h.length : 0.0;
}

void MeshRelax::settle(int q, double a, int dims) {
  if (h.length == 0 || !(a > 0) || !std::isfinite(a)) return;
  lower_lengths(dims);
  for (int i = 1; i <= h.length; ++i) h[i] = std::max(h[i], min_length * a);
  minimise(q, a, dims);
}

void MeshRelax::relax_node2(int q, const DVector* scales, double x) {
  TRACE_ROUTINE("MeshRelax::relax_node2");
  CoreMesh& m = *mesh;
  const bool scaled = scales && scales->length >= m.nnodes;
  each_ring_cell(q, [&](int c, int j) {
    const int P = m.nodix(c, tri_rotation[1][j - 1]), Q = m.nodix(c, tri_rotation[2][j - 1]);
    const double dx = m.pos[Q].x - m.pos[P].x, dy = m.pos[Q].y - m.pos[P].y;
    const double l = std::sqrt(dx * dx + dy * dy);
    if (!(l > 0)) return;
    const DPoint3 N{-dy / l, dx / l, 0};
    ring.push_unique_nonzero(P);
    ring.push_unique_nonzero(Q);
    first.push(P);
    second.push(Q);
    normals.push_back(N);
    offsets.push(N.x * m.pos[P].x + N.y * m.pos[P].y);
    h.push(scaled ? ((*scales)[P] + (*scales)[q] + (*scales)[Q]) / 3 : 1.0);
  });
  settle(q, x * mean_length(), 2);
}

void MeshRelax::lower_lengths(int dims) {
  const CoreMesh& m = *mesh;
  const double share = dims == 2 ? 0.5 : 1.0;
  for (int i = 1; i <= h.length; ++i) {
    const DPoint3& N = normals[static_cast<size_t>(i) - 1];
    double sum = 0;
    int count = 0;
    for (int j = 1; j <= ring.length; ++j) {
      const int r = ring[j];
      if (r == first[i] || r == second[i] || (dims == 3 && r == third[i])) continue;
      const double d = DPoint::dot(N, m.pos[r]) - offsets[i];
      sum += d * d;
      ++count;
    }
    // Lowered, never raised: a side whose far ring nodes lie close to its line takes that
    // distance as its length, a wide ring keeps the spacing the scales ask for.
    if (count > 0) h[i] = std::min(h[i], std::sqrt(share * sum / count));
  }
}

void MeshRelax::relax_node3(int q, const DVector& scales, double x) {
  TRACE_ROUTINE("MeshRelax::relax_node3");
  CoreMesh& m = *mesh;
  each_ring_cell(q, [&](int c, int j) {
    const int A = m.nodix(c, face3[j - 1][0]), B = m.nodix(c, face3[j - 1][1]), C = m.nodix(c, face3[j - 1][2]);
    DPlane plane;
    if (!plane.set(m.pos[A], m.pos[B], m.pos[C])) return;
    ring.push_unique_nonzero(A);
    ring.push_unique_nonzero(B);
    ring.push_unique_nonzero(C);
    first.push(A);
    second.push(B);
    third.push(C);
    normals.push_back(plane.N);
    offsets.push(plane.D0);
    const double s = (scales[A] + scales[B] + scales[C]) / 3 * scales[q];
    h.push(x * std::sqrt(std::max(s, 0.0)));
  });
  settle(q, mean_length(), 3);
}
