// Periodic consistency of a solution: the two coefficients of every periodic pair take their
// mean (periodic) or their half-difference (antiperiodic), so the pair starts exactly tied.
#include "base/TraceGuard.h"
#include "domain/PairList.h"
#include "domain/Periodic.h"
#include "problem/PDEData.h"
#include "solve/Residual.h"

void Residual::periodic_consistency(const PDEData& p, const PeriodicList& maps, DVector2& nodal) {
  TRACE_ROUTINE("Residual::periodic_consistency");
  for (int m = 1; m <= maps.count; ++m) {
    const Periodic* map = maps.maps[static_cast<size_t>(m)].get();
    if (!map || map->inactive) continue;
    const PairList& pairs = map->coefficientpairs;
    for (int v = 1; v <= nodal.length; ++v) {
      if (v <= p.variables.count() && p.variables[v].moved_coordinate != 0) continue;
      const double f = v <= map->perwate.length ? map->perwate[v] : 0;
      if (f == 0) continue;
      DVector& u = nodal[v];
      for (int i = 1; i <= pairs.count; ++i) {
        const int a = pairs.key(i), b = pairs.value(i);
        if (a < 1 || b < 1 || a > u.length || b > u.length) continue;
        const double t = (u[b] * f + u[a]) / 2;
        u[a] = t;
        u[b] = t * f;
      }
    }
  }
}
