// Values of the image entities of a periodic relink (see PeriodicImageValues.h). A solution
// vector belongs to a variable (`varno`) at a place in that variable's run of vectors, and the
// vector of another variable at the same place (time level, rate set or mode) is found at the
// same offset from that variable's first vector.
#include "refine/PeriodicImageValues.h"

#include <algorithm>

#include "domain/Periodic.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"

namespace {

double coordinate(const DPoint3& p, int c) { return c == 1 ? p.x : c == 2 ? p.y : p.z; }

int at(const LVector& v, int i) { return i >= 1 && i <= v.length ? v[i] : 0; }

// Entry [slot][entity] of a coefficient list; 0 outside it.
int slot_entry(const LVector2& list, int slot, int entity) {
  return slot >= 1 && slot <= list.length ? at(list[slot], entity) : 0;
}

}  // namespace

PeriodicImageValues::PeriodicImageValues(CompMesh& mesh, const Periodic& map) : mesh_(mesh), map_(map) {
  const PDEData* p = mesh.problem;
  const int n = mesh.ucoflist.length;
  vectors_.resize(static_cast<size_t>(n) + 1);
  values_.resize(static_cast<size_t>(n) + 1);
  auto mover_of = [p](int c) { return p && c >= 1 && c <= 3 ? p->coordinate_mover[c] : 0; };
  auto moved_by = [&](int v) {
    for (int c = 1; c <= 3; ++c)
      if (v >= 1 && mover_of(c) == v) return c;
    return 0;
  };
  // The vector of variable q at the place that vector k has in its own variable's run.
  auto same_place = [&](int k, int q) {
    const int first = at(mesh.firstu, at(mesh.varno, k)), there = at(mesh.firstu, q);
    const int j = first >= 1 && there >= 1 ? k - first + there : 0;
    return j >= 1 && j <= n ? j : 0;
  };
  const int variables = mesh.firstu.length;
  for (int k = 1; k <= n; ++k) {
    Vector& r = vectors_[static_cast<size_t>(k)];
    r.source = k;
    const int v = at(mesh.varno, k);
    if (v < 1) continue;
    r.coordinate = moved_by(v);
    if (r.coordinate != 0) {
      // A time run keeps six vectors per variable: four levels, then two rate sets.
      r.rate = p && p->time_dependent && k - at(mesh.firstu, v) >= 4;
      for (int c = 1; c <= 3; ++c) r.movers[c - 1] = mover_of(c) ? same_place(k, mover_of(c)) : 0;
      continue;
    }
    // Variable v's image is variable w = coefmap[v] (v itself without a map), weighted.
    for (int u = 1; u <= variables; ++u) {
      if (moved_by(u)) continue;
      const int w = u <= map.coefmap.length && map.coefmap[u] > 0 ? map.coefmap[u] : u;
      if (w != v) continue;
      const double f = u <= map.perwate.length ? map.perwate[u] : 0;
      const int s = same_place(k, u);
      if (s == 0) continue;
      r.source = s;
      r.weight = f != 0 ? f : 1;  // a variable the map does not tie is copied as it is
      break;
    }
  }
}

double PeriodicImageValues::entry(int k, int j) const {
  const DVector* v = k >= 1 && k <= mesh_.ucoflist.length ? static_cast<const DVector*>(mesh_.ucoflist[k]) : nullptr;
  return v && j >= 1 && j <= v->length ? (*v)[j] : 0;
}

void PeriodicImageValues::carry(int to, int from, const DPoint3* place) {
  if (to < 1 || from < 1) return;
  const DTransform& T = map_.warp_to;
  const int n = mesh_.ucoflist.length;
  // Every new value first: a cell's own coefficients are read and written in place.
  for (int k = 1; k <= n; ++k) {
    const Vector& r = vectors_[static_cast<size_t>(k)];
    if (r.coordinate == 0) {
      values_[static_cast<size_t>(k)] = r.weight * entry(r.source, from);
      continue;
    }
    // x' = A x + t for a position, A x for a rate or a bubble; a coordinate that does not
    // move is the node's own place (and has no rate and no bubble).
    const bool position = place && !r.rate;
    const int row = r.coordinate - 1;
    double sum = position ? T.m[row][3] : 0;
    for (int c = 1; c <= 3; ++c) {
      const int x = r.movers[c - 1];
      const double value = x ? entry(x, from) : position ? coordinate(*place, c) : 0;
      sum += T.m[row][c - 1] * value;
    }
    values_[static_cast<size_t>(k)] = sum;
  }
  for (int k = 1; k <= n; ++k) {
    DVector* v = static_cast<DVector*>(mesh_.ucoflist[k]);
    if (v && to <= v->length) (*v)[to] = values_[static_cast<size_t>(k)];
  }
}

void PeriodicImageValues::copy_node(int to, int from) {
  const DPoint3 place = mesh_.pos[from];
  for (int s = 1; s <= mesh_.nodecoflist.length; ++s)
    carry(slot_entry(mesh_.nodecoflist, s, to), slot_entry(mesh_.nodecoflist, s, from), &place);
  if (mesh_.moving && from <= mesh_.nodevel.length && to <= mesh_.nodevel.length) {
    const DPoint3 w = mesh_.nodevel[from];
    DPoint3 turned;
    map_.warp_to.apply(turned, w);
    DPoint3 origin;
    map_.warp_to.apply(origin, DPoint3{});
    mesh_.nodevel[to] = turned - origin;
  }
}

void PeriodicImageValues::copy_side(int to, int from, bool reversed) {
  const int slots = mesh_.sidecoflist.length;
  for (int s = 1; s <= slots; ++s)
    carry(slot_entry(mesh_.sidecoflist, s, to), slot_entry(mesh_.sidecoflist, reversed ? slots + 1 - s : s, from),
          nullptr);
}

void PeriodicImageValues::move_cell(int cell) {
  for (int s = 1; s <= mesh_.cellcoflist.length; ++s) {
    const int j = slot_entry(mesh_.cellcoflist, s, cell);
    carry(j, j, nullptr);
  }
}
