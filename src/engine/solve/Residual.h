// Residual assembly and its boundary-condition tables. So far: the step that makes a solution
// consistent with the coefficient pairs of the periodic maps.
#pragma once

#include "vector/DVector2.h"

class PDEData;
class PeriodicList;

class Residual {
public:
  // For every map, coefficient pair (a, a') and field variable v that moves no coordinate,
  // with the map's factor f for v (+1 periodic, -1 antiperiodic, 0 not tied): t = (u[a'] f +
  // u[a]) / 2, then u[a] = t and u[a'] = t f. Inactive maps are skipped.
  static void periodic_consistency(const PDEData& problem, const PeriodicList& maps, DVector2& nodal);
};
