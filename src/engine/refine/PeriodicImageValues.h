// The solution values of the entities a periodic relink makes on the image side of a periodic
// map: each takes the values of its master entity on every solution vector (every time level
// and both rate sets), weighted and taken from the variable the map ties it to; the motion
// variables' positions go through the map itself, their rates and bubbles through its linear
// part.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/DPoint.h"

class CompMesh;
class Periodic;

class PeriodicImageValues {
public:
  PeriodicImageValues(CompMesh& mesh, const Periodic& map);
  // Node `to` takes the values (and the velocity) of node `from`.
  void copy_node(int to, int from);
  // Side `to` takes the values of side `from`, its slots in reverse order when the two sides
  // run opposite ways.
  void copy_side(int to, int from, bool reversed);
  // The cell's own coefficients carried with it from the master side to the image side.
  void move_cell(int cell);

private:
  // Every vector's entry `to` from its source entries `from`; `place` is the master node for
  // a node coefficient (whose positions take the map's translation), null for a bubble.
  void carry(int to, int from, const DPoint3* place);
  // Entry j of solution vector k; 0 outside it.
  double entry(int k, int j) const;

  CompMesh& mesh_;
  const Periodic& map_;
  // Per solution vector (1-based): the vector its image value comes from and its weight, the
  // coordinate it moves (0 none), whether it holds rates, and for a motion variable the
  // vectors of the three coordinates' motion variables at the same level (0: the coordinate
  // does not move).
  struct Vector {
    int source = 0;
    double weight = 1;
    int coordinate = 0;
    bool rate = false;
    int movers[3] = {0, 0, 0};
  };
  std::vector<Vector> vectors_;
  std::vector<double> values_;
};
