// The walk over a 3D face's boundary: its loops' edges in loop order, each with the node list
// the mesh keeps for it. The face mesher and the regular face tabler both read the boundary
// nodes this way, each sorting them in its own way.
#pragma once

#include <cstdlib>

#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Loop.h"

// Calls visit(signed edge, the edge's node list) for every edge of the face's loops that the
// domain and the mesh both know; a negative edge is one the loop runs from its end.
template <class Mesh, class Visit>
void for_face_loop_edges(const Face& F, const Domain& D3, const Mesh& mesh3, Visit&& visit) {
  for (int l = 1; l <= F.loops.length; ++l) {
    const int loop = F.loops[l];
    if (loop < 1 || loop > D3.loops->count) continue;
    const auto& edges = (*D3.loops)[loop].edges;
    for (int i = 1; i <= edges.length; ++i) {
      const int e = std::abs(edges[i]);
      if (e < 1 || e > D3.edges->count || e > mesh3.enodelist.length) continue;
      visit(edges[i], mesh3.enodelist[e]);
    }
  }
}

// The j-th node (from 1) of an edge's node list in the direction its loop runs it.
template <class List>
int loop_node(const List& nodes, int signed_edge, int j) {
  return nodes[signed_edge < 0 ? nodes.length + 1 - j : j];
}
