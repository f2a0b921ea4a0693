// The four time-level sets: the shift that makes the new level the current one, their sizing
// to the mesh, and the initial derivatives of the start-up.
#include "base/TraceGuard.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/TimeSolve.h"

namespace {

// Rotates a <- b <- c <- d <- a (the storage moves, the vector objects stay, so every pointer
// to a set's vector (the mesh's interpolation lists) still names that set's level).
void rotate(DVector& a, DVector& b, DVector& c, DVector& d) {
  a.swap_header(b);  // a = old b, b = old a
  b.swap_header(c);  // b = old c, c = old a
  c.swap_header(d);  // c = old d, d = old a
}

void copy_into(DVector& to, const DVector& from) {
  if (to.limit() < from.length) to.resize(from.length, from.length);
  to.length = from.length;
  for (int j = 1; j <= from.length; ++j) to[j] = from[j];
}

}  // namespace

namespace TimeSolve {

void timeshift(PDEData& p) {
  TRACE_ROUTINE("TimeSolve::timeshift");
  SolutionSet &u = *p.uset, &un = *p.usetn, &um = *p.usetm, &ul = *p.usetl;
  for (int v = 1; v <= u.nodal.length; ++v) rotate(ul.nodal[v], um.nodal[v], un.nodal[v], u.nodal[v]);
  rotate(ul.global_values, um.global_values, un.global_values, u.global_values);
  for (int v = 1; v <= u.nodal.length; ++v) {
    copy_into(u.nodal[v], un.nodal[v]);
    if (v <= u.nodal_rates.length && v <= un.nodal_rates.length) copy_into(un.nodal_rates[v], u.nodal_rates[v]);
  }
  copy_into(u.global_values, un.global_values);
  copy_into(un.global_rates, u.global_rates);
  p.time_prev2 = p.time_prev;
  p.time_prev = p.time_now;
  p.time_now = p.time_new;
  p.dt_last = p.dt_try;
}

void size_time(PDEData& p) {
  TRACE_ROUTINE("TimeSolve::size_time");
  if (!p.mesh) return;
  const int n = p.mesh->meshdof, nf = p.variable_count, ng = p.global_count;
  for (SolutionSet* s : {p.uset.get(), p.usetn.get(), p.usetm.get(), p.usetl.get()}) {
    if (!s) continue;
    s->setup(nf, ng, true, &p.vcofnum);
    s->resize_nodes(n, n);
    if (ng > 0) {
      s->global_values.resize(ng, 0);
      s->global_rates.resize(ng, 0);
    }
  }
}

void reset_dtinit(PDEData& p, SolutionSet& older, const SolutionSet& newer) {
  TRACE_ROUTINE("TimeSolve::reset_dtinit");
  const int nf = p.variable_count;
  for (int v = 1; v <= nf && v <= older.nodal_rates.length && v <= newer.nodal_rates.length; ++v)
    if (!p.variables[v].has_initial_rate) copy_into(older.nodal_rates[v], newer.nodal_rates[v]);
  for (int g = 1; g <= p.global_count; ++g) {
    if (p.variables[nf + g].has_initial_rate || g > newer.global_rates.length) continue;
    if (older.global_rates.length < g) older.global_rates.resize(newer.global_rates.length, 0);
    older.global_rates[g] = newer.global_rates[g];
  }
}

}  // namespace TimeSolve
