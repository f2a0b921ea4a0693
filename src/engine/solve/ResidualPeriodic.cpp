// Periodic coefficient pairs and the consistency of a solution with them: the two
// coefficients of every pair take their mean (periodic) or their half-difference
// (antiperiodic), so the pair starts exactly tied.
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/PairList.h"
#include "domain/Periodic.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "solve/BCTabulation.h"
#include "solve/Residual.h"

// Ties the two coefficients of each periodic pair together and rebuilds those pairs from the mesh.
// tabulate_periodic_bcs reads the periodic entries gathered in the boundary tables, fills the
// coefficientpairs of the maps they name and then applies the maps to the current solution. The
// consistency routines only read the pairs, so after a change of mesh the tabulation has to come
// first. They overwrite the nodal values in place, pair by pair, setting u[b] to f times u[a].
void Residual::periodic_consistency(const PDEData& p, const Periodic& map, DVector2& nodal) {
  if (map.inactive) return;
  const PairList& pairs = map.coefficientpairs;
  for (int v = 1; v <= nodal.length; ++v) {
    if (v <= p.variables.count() && p.variables[v].moved_coordinate != 0) continue;
    // A variable beyond the end of perwate gets factor 0 and is left alone; applying 0 would halve
    // u[a] and clear u[b].
    const double f = v <= map.perwate.length ? map.perwate[v] : 0;
    if (f == 0) continue;
    DVector& u = nodal[v];
    for (int i = 1; i <= pairs.count; ++i) {
      const int a = pairs.key(i), b = pairs.value(i);
      if (a < 1 || b < 1 || a > u.length || b > u.length) continue;
      // With f = -1, u[a] = 3 and u[b] = 1, t is (-1 + 3) / 2 = 1 and the pair becomes 1 and -1;
      // with f = 1 both become 2.
      const double t = (u[b] * f + u[a]) / 2;
      u[a] = t;
      u[b] = t * f;
    }
  }
}

void Residual::periodic_consistency(const PDEData& p, const PeriodicList& maps, DVector2& nodal) {
  TRACE_ROUTINE("Residual::periodic_consistency");
  for (int m = 1; m <= maps.count; ++m)
    if (const Periodic* map = maps.maps[static_cast<size_t>(m)].get()) periodic_consistency(p, *map, nodal);
}

void Residual::tabulate_periodic_bcs(PDEData& p) {
  TRACE_ROUTINE("Residual::tabulate_periodic_bcs");
  Domain* domain = p.domain;
  CompMesh* mesh = p.mesh;
  BCTabulation& t = tables(p);
  if (!domain || !mesh || domain->map_count() == 0 || t.pbcsides.length == 0) return;
  // The pairs are inserted anew below, so those of an earlier tabulation must go first.
  for (Periodic& map : domain->maps) map.coefficientpairs.count = 0;
  LVector from, to;
  if (mesh->dim >= 2) {
    for (int i = 1; i <= t.pbcsides.length; ++i) {
      const int s = t.pbcsides[i];
      const int m = s <= mesh->sideimage.length ? mesh->sideimage[s] : 0;
      const int d = mesh->sbdid[s];
      int number = 0;
      if (mesh->dim == 2 && domain->edges && d >= 1 && d <= domain->edges->count) number = (*domain->edges)[d].pimage_map;
      if (mesh->dim == 3 && domain->faces && d >= 1 && d <= domain->faces->count) number = (*domain->faces)[d].pimage_map;
      if (m < 1 || number < 1 || number > domain->map_count()) continue;
      Periodic& map = domain->maps[number];
      mesh->find_images(from, to, s, m, &map);
      for (int k = 1; k <= from.length; ++k) map.coefficientpairs.insert(from[k], to[k]);
    }
  } else if (domain->joints) {
    for (int i = 1; i <= t.pbcsides.length; ++i) {
      // In 1D the entries of pbcsides are node numbers, not sides.
      const int n = t.pbcsides[i];
      const int j = mesh->nbdid[n];
      if (j < 1 || j > domain->joints->count) continue;
      const Joint& joint = (*domain->joints)[j];
      const int partner = joint.pimage, number = joint.pimage_map;
      if (partner < 1 || number < 1 || number > domain->map_count() || partner > mesh->jnodelist.length ||
          mesh->jnodelist[partner].length < 1)
        continue;
      const int q = mesh->jnodelist[partner][1];
      Periodic& map = domain->maps[number];
      map.fuzz = 10 * domain->tolerances.fuzz;
      // Each layer gives one pair, the coefficients of node n and of its partner q in that layer.
      for (int k = 1; k <= mesh->nodecoflist.length; ++k) {
        const LVector& layer = mesh->nodecoflist[k];
        if (n <= layer.length && q <= layer.length) map.coefficientpairs.insert(layer[n], layer[q]);
      }
    }
  }
  if (p.current_solution)
    for (const Periodic& map : domain->maps) periodic_consistency(p, map, p.current_solution->nodal);
}
