// The coefficient pairs of a side and its image side (the mate across a periodic map or a
// contact boundary), which the boundary-condition tables tie together.
#include <algorithm>
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Periodic.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"

namespace {
int slot_entry(const LVector2& list, int slot, int entity) {
  if (slot < 1 || slot > list.length) return 0;
  const LVector& v = list[slot];
  return entity >= 1 && entity <= v.length ? v[entity] : 0;
}

}  // namespace

int CompMesh::local_side(int cell, int side) const {
  if (cell < 1 || !validsides) return 0;
  for (int k = 1; k <= dim + 1; ++k)
    if (sidix(cell, k) == side) return k;
  return 0;
}

void CompMesh::find_images(LVector& from, LVector& to, int side, int mate, const Periodic* map) {
  TRACE_ROUTINE("CompMesh::find_images");
  from.length = to.length = 0;
  const int c1 = sidecells(side, 1), c2 = sidecells(mate, 1);
  const int k1 = local_side(c1, side), k2 = local_side(c2, mate);
  if (k1 == 0 || k2 == 0) Parse_Error(image_mismatch);
  LVector nodes1, nodes2;
  side_nodes(nodes1, c1, k1);
  side_nodes(nodes2, c2, k2);
  const double fuzz = map ? map->fuzz : std::max(domain ? domain->tolerances.fuzz : 0.0, 1e-9);
  // Partner of each node of the side among the mate's nodes.
  auto matches = [&](int a, int b) {
    if (map) return map->image_match(pos[a], pos[b], true) || map->image_match(pos[a], pos[b], false);
    return DPoint::distance(pos[a], pos[b]) <= fuzz;
  };
  LVector partner;
  for (int i = 1; i <= nodes1.length; ++i) {
    int found = 0;
    for (int j = 1; j <= nodes2.length && found == 0; ++j)
      if (matches(nodes1[i], nodes2[j])) found = nodes2[j];
    if (found == 0) Parse_Error(image_mismatch);
    partner.push(found);
  }
  auto pair_layers = [&](const LVector2& list, int a, int b, bool reversed) {
    for (int s = 1; s <= list.length; ++s) {
      const int x = slot_entry(list, s, a), y = slot_entry(list, reversed ? list.length + 1 - s : s, b);
      if (x < 1 || y < 1) continue;
      from.push(x);
      to.push(y);
    }
  };
  for (int i = 1; i <= nodes1.length; ++i) pair_layers(nodecoflist, nodes1[i], partner[i], false);
  // Side slots run along the side from its reference node when the mesh keeps them (else
  // from the first node of its first cell): the mate's run the other way round when its
  // reference is not the partner of this side's.
  bool reversed = nodes1.length >= 1 && nodes2.length >= 1 && partner[1] != nodes2[1];
  if (validsiderefs && dim == 2 && side <= srefnode.length && mate <= srefnode.length) {
    const int ref = srefnode[side];
    for (int i = 1; i <= nodes1.length; ++i)
      if (nodes1[i] == ref) reversed = partner[i] != srefnode[mate];
  }
  pair_layers(sidecoflist, side, mate, reversed && dim == 2);
  if (dim == 3 && validlegs) {
    LVector legs1, legs2;
    face_legs(legs1, c1, k1);
    face_legs(legs2, c2, k2);
    for (int i = 1; i <= legs1.length; ++i) {
      int a = 0, b = 0;
      leg_endpoints(a, b, legs1[i]);
      int pa = 0, pb = 0;
      for (int j = 1; j <= nodes1.length; ++j) {
        if (nodes1[j] == a) pa = partner[j];
        if (nodes1[j] == b) pb = partner[j];
      }
      int found = 0;
      bool flipped = false;
      for (int j = 1; j <= legs2.length && found == 0; ++j) {
        int x = 0, y = 0;
        leg_endpoints(x, y, legs2[j]);
        if (x == pa && y == pb) found = legs2[j];
        if (x == pb && y == pa) found = legs2[j], flipped = true;
      }
      if (found == 0) Parse_Error(image_mismatch);
      // Leg slots run from the leg's reference node when the mesh keeps them: the mate's
      // run the other way round when its reference is not the partner of this leg's. The
      // end order of the two first cells says nothing then.
      const int l1 = legs1[i];
      if (validlegrefs && l1 <= lrefnode.length && found <= lrefnode.length && lrefnode[l1] > 0 &&
          lrefnode[found] > 0)
        flipped = (lrefnode[l1] == a ? pa : pb) != lrefnode[found];
      pair_layers(legcoflist, l1, found, flipped);
    }
  }
}
