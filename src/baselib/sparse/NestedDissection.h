// A fill-reducing elimination order for a symmetric sparse pattern: nested dissection by
// breadth-first level sets. Each connected piece is cut at its middle level (from a
// pseudo-peripheral start), the two sides are ordered first and the cut last, recursively.
// Mesh graphs get cuts of about the square root of their size in 2D, which keeps the fill of
// a Cholesky factor near n log n.
#pragma once

#include <vector>

namespace nested_dissection {
// The order of the n vertices (0-based) of the graph whose neighbours of vertex v are
// adj[ptr[v]] .. adj[ptr[v + 1] - 1] (v itself may appear; the graph must be symmetric):
// order[k] is the vertex eliminated k-th. Pieces of at most `leaf` vertices keep their
// breadth-first order.
std::vector<int> order(int n, const std::vector<int>& ptr, const std::vector<int>& adj, int leaf = 64);
}  // namespace nested_dissection
