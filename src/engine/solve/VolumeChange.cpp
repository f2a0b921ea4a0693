// The volume and shape change of a moving mesh's cells over a step, its entry in the time
// error, and the dump of one tetrahedron's change.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TraceGuard.h"
#include "geometry/TetraMeasure.h"
#include "geometry/TriangleMeasure.h"
#include "math/VNorm.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/TimeMotion.h"

namespace {

DPoint3 moved(const DPoint3Vector& pos, const DPoint3Vector& vel, int n, double dt) {
  DPoint3 q = pos[n];
  if (n <= vel.length) {
    q.x += dt * vel[n].x;
    q.y += dt * vel[n].y;
    q.z += dt * vel[n].z;
  }
  return q;
}

DPoint3 minus(const DPoint3& a, const DPoint3& b) { return DPoint3{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Twice the signed area of the triangle (x/y plane).
double double_area(const DPoint3& a, const DPoint3& b, const DPoint3& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// Six times the signed volume of the tetrahedron.
double sixfold_volume(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& d) {
  const DPoint3 u = minus(b, a), v = minus(c, a), w = minus(d, a);
  return u.x * (v.y * w.z - v.z * w.y) - u.y * (v.x * w.z - v.z * w.x) + u.z * (v.x * w.y - v.y * w.x);
}

// The volume measure of a cell whose signed size goes from o to n: |sqrt(max(2 o/n - 1, n/o)) - 1|,
// 1 for a cell that turns over or collapses (n o <= 0). With `root` false the square root
// is not taken (the length measure of 1D cells).
double size_change(double o, double n, bool root) {
  if (!(o * n > 0)) return 1;
  const double r = std::max(2 * o / n - 1, n / o);
  if (r < 0) return 1;
  return std::fabs((root ? std::sqrt(r) : r) - 1);
}

// |sqrt(a / b) - 1| for two finite positive radius ratios, else 0 (a collapsed or inverted
// cell already counts as a full volume change).
double shape_change(double a, double b) {
  if (!(a > 0 && b > 0) || !std::isfinite(a) || !std::isfinite(b)) return 0;
  return std::fabs(std::sqrt(a / b) - 1);
}

DPoint2 plane(const DPoint3& p) { return DPoint2{p.x, p.y}; }

DPoint3 cell_centre(const CompMesh& m, int cell) {
  DPoint3 g;
  const int n = m.dim + 1;
  for (int k = 1; k <= n; ++k) {
    const DPoint3& q = m.pos[m.nodix(cell, k)];
    g.x += q.x / n;
    g.y += q.y / n;
    g.z += q.z / n;
  }
  return g;
}

}  // namespace

namespace TimeSolve {

double vol_change(PDEData& p, const DPoint3Vector& pos, const DPoint3Vector& vel, int& cell, int& kind) {
  TRACE_ROUTINE("TimeSolve::vol_change");
  cell = 0;
  kind = 'x';
  if (!p.mesh) return 0;
  const CompMesh& m = *p.mesh;
  const double dt = p.dt_try;
  // The allowed change per step is VOLCHANGE (SKEWCHANGE) at any error limit: a change of
  // that size weighs as much as a time error of TERRLIM.
  const double limit = p.terrlim > 0 ? p.terrlim : 0.002;
  const double volchange = p.settings.VOLCHANGE, skewchange = p.settings.SKEWCHANGE;
  if (m.dim == 1) {
    VNorm norm(1 << std::clamp(p.settings.ENORM, 0, 4));
    for (int k = 1; k <= m.ncells; ++k) {
      if (!m.cell_live(k)) continue;
      const int a = m.nodix(k, 1), b = m.nodix(k, 2);
      const double Lo = pos[b].x - pos[a].x, Ln = moved(pos, vel, b, dt).x - moved(pos, vel, a, dt).x;
      const double e = size_change(Lo, Ln, false);
      if (e > 1e-6) norm.add(k, 0, e);
    }
    cell = norm.where1;
    return volchange > 0 ? norm.result() * limit / volchange : 0;
  }
  double umax = 0, wmax = 0;
  int ucell = 0, wcell = 0;
  for (int k = 1; k <= m.ncells; ++k) {
    if (!m.cell_live(k)) continue;
    double u = 0, w = 0;
    if (m.dim == 2) {
      const int a = m.nodix(k, 1), b = m.nodix(k, 2), c = m.nodix(k, 3);
      const DPoint3 na = moved(pos, vel, a, dt), nb = moved(pos, vel, b, dt), nc = moved(pos, vel, c, dt);
      const double Ao = double_area(pos[a], pos[b], pos[c]), An = double_area(na, nb, nc);
      u = size_change(Ao, An, true);
      if (Ao * An > 0) {
        TriangleMeasure old, now;
        old.compute(plane(pos[a]), plane(pos[b]), plane(pos[c]));
        now.compute(plane(na), plane(nb), plane(nc));
        w = shape_change(now.ratio, old.ratio);
      }
    } else {
      const int a = m.nodix(k, 1), b = m.nodix(k, 2), c = m.nodix(k, 3), d = m.nodix(k, 4);
      const DPoint3 na = moved(pos, vel, a, dt), nb = moved(pos, vel, b, dt), nc = moved(pos, vel, c, dt),
                    nd = moved(pos, vel, d, dt);
      const double Vo = sixfold_volume(pos[a], pos[b], pos[c], pos[d]), Vn = sixfold_volume(na, nb, nc, nd);
      u = size_change(Vo, Vn, true);
      if (Vo * Vn > 0) {
        TetraMeasure old, now;
        old.compute(pos[a], pos[b], pos[c], pos[d]);
        now.compute(na, nb, nc, nd);
        w = shape_change(old.ratio, now.ratio);
      }
    }
    if (u > umax) umax = u, ucell = k;
    if (w > wmax) wmax = w, wcell = k;
  }
  const double V = volchange > 0 ? umax * limit / volchange : 0;
  const double S = skewchange > 0 ? wmax * limit / skewchange : 0;
  if (S > V) {
    cell = wcell;
    kind = 's';
    return S;
  }
  cell = ucell;
  return V;
}

double motion_error(PDEData& p, double error, DPoint3& centre) {
  TRACE_ROUTINE("TimeSolve::motion_error");
  if (!p.MOVING || !p.mesh || !p.mesh->moving) return error;
  CompMesh& m = *p.mesh;
  int cell = 0, kind = 'x';
  const double c = vol_change(p, m.pos, m.nodevel, cell, kind);
  if (!(c > 0) || cell < 1) return error;
  const DPoint3 g = cell_centre(m, cell);
  if (p.max_time_error.update(kind, cell, 0, 0, c)) centre = g;
  if (ThreadRecord* r = find_thread_record(-1); r && r->debug_file)
    fprintf(r->debug_file, volume_change_text, c, g.x, g.y, g.z, cell);
  return std::max(error, c);
}

int turned_cell(const PDEData& p, double& volume) {
  TRACE_ROUTINE("TimeSolve::turned_cell");
  volume = 0;
  if (!p.mesh || p.mesh->dim != 3) return 0;
  const CompMesh& m = *p.mesh;
  for (int k = 1; k <= m.ncells; ++k) {
    if (!m.cell_live(k)) continue;
    const double v = sixfold_volume(m.pos[m.nodix(k, 1)], m.pos[m.nodix(k, 2)], m.pos[m.nodix(k, 3)], m.pos[m.nodix(k, 4)]);
    if (!(v > 0)) {
      volume = v / 6;
      return k;
    }
  }
  return 0;
}

DPoint3 turned_cell_centre(const PDEData& p, int cell) {
  if (!p.mesh || cell < 1 || cell > p.mesh->ncells) return DPoint3{};
  return cell_centre(*p.mesh, cell);
}

void dberrvol3(PDEData& p, int cell) {
  TRACE_ROUTINE("TimeSolve::dberrvol3");
  if (!p.mesh || p.mesh->dim != 3) return;
  CompMesh& m = *p.mesh;
  if (cell < 1 || cell > m.ncells) return;
  ThreadRecord* r = find_thread_record(-1);
  FILE* f = r ? r->debug_file : nullptr;
  if (!f) return;
  fprintf(f, volume_cell_text, cell, m.cellreg[cell]);
  m.print_cell(f, cell);
  fprintf(f, "NODES \n");
  const int a = m.nodix(cell, 1), b = m.nodix(cell, 2), c = m.nodix(cell, 3), d = m.nodix(cell, 4);
  m.print_node_list(f, {a, b, c, d});
  const double dt = p.dt_try;
  const DPoint3Vector& pos = m.pos;
  const DPoint3Vector& vel = m.nodevel;
  const double VN = sixfold_volume(pos[a], pos[b], pos[c], pos[d]);
  const double VP = sixfold_volume(moved(pos, vel, a, dt), moved(pos, vel, b, dt), moved(pos, vel, c, dt),
                                   moved(pos, vel, d, dt));
  double errv1 = VN * VP > 0 ? std::max(2 * VN / VP - 1, VP / VN) : -1;
  double errv = 1;
  if (errv1 < 0)
    errv1 = 4;
  else
    errv = std::fabs(std::sqrt(errv1) - 1);
  fprintf(f, volume_dump_text, VN, VP, errv1, errv);
}

}  // namespace TimeSolve
