// Terms of the Jacobian that are not cell integrals, added on the job thread after the cell
// loop: the refusal of point equations, the couplings among the global variables and the
// folding of periodic image rows into their partners.
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/PairList.h"
#include "domain/Periodic.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/Coupling.h"
#include "solve/CouplingLookups.h"
#include "solve/MasterMatrix.h"

using coupling_lookups::field_count;
using coupling_lookups::position_of;
using coupling_lookups::tree_at;

// Loads nothing into the matrix: a point equation in the set is reported through Exec_Error with
// its equation number.
void Coupling::point_matrix(PDEData& p, Evaluator&) {
  TRACE_ROUTINE("Coupling::point_matrix");
  const NVector& eqs = p.group_equations;
  for (int j = 1; j <= eqs.length; ++j) {
    const Equation* E = p.equations[eqs[j]];
    if (!E || !E->point_equation) continue;
    char text[64];
    snprintf(text, sizeof text, "EQUATION %d IS A POINT EQUATION!\n", eqs[j]);
    Exec_Error(text);
  }
}

void Coupling::global_global(PDEData& p, Evaluator& E1) {
  TRACE_ROUTINE("Coupling::global_global");
  const int nf = field_count(p), ng = p.global_count;
  MasterMatrix& M = *p.master;
  for (int g = 1; g <= ng; ++g) {
    // The equation set numbers globals after the fields, while the block and the Jacobian rows
    // count them from 1: with nf = 3, global 2 is looked up as variable 5 but loaded at row 2.
    if (!position_of(p, nf + g)) continue;
    const Equation* G = p.equations[p.group_equation(nf + g)];
    if (!G) continue;
    for (int h = 1; h <= ng; ++h) {
      if (!position_of(p, nf + h)) continue;
      // An absent or zero derivative comes back from tree_at as null and loads no entry.
      if (const Tree* J = tree_at(G->space_jacobian, h)) M.load_element("GG", 0, g, h, E1.eval(J));
      // In a time-dependent problem the derivative from time_jacobian goes to the same row and
      // column as the one from space_jacobian.
      if (p.time_dependent)
        if (const Tree* T = tree_at(G->time_jacobian, h)) M.load_element("GG", 0, g, h, E1.eval(T));
    }
  }
}

void Coupling::periodicBC_matrix(PDEData& p) {
  TRACE_ROUTINE("Coupling::periodicBC_matrix");
  if (!p.domain) return;
  MasterMatrix& M = *p.master;
  const int nf = field_count(p);
  for (const Periodic& map : p.domain->maps) {
    const PairList& pairs = map.coefficientpairs;
    for (int i = 1; i <= pairs.count; ++i) {
      const int a = pairs.key(i), b = pairs.value(i);
      // A coefficient paired with itself has no other row to be combined with.
      if (a == b) continue;
      for (int k = 1; k <= nf; ++k) {
        // Variables tied to a moved coordinate are left out of the periodic combination.
        if (k <= p.variables.count() && p.variables[k].moved_coordinate != 0) continue;
        // The map may pair variable k with a different variable m; a missing or non-positive entry
        // means k itself. With coefmap = (0, 3), variable 1 pairs with 1 and variable 2 with 3.
        const int m = k <= map.coefmap.length && map.coefmap[k] > 0 ? map.coefmap[k] : k;
        // A variable beyond perwate has weight 0 and is skipped below, as is a pair of which
        // either variable is not in the equation set.
        const double f = k <= map.perwate.length ? map.perwate[k] : 0;
        if (f != 0 && position_of(p, k) && position_of(p, m)) M.combine_rows(a, b, k, m, f);
      }
    }
  }
}
