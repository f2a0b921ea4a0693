// The edges of each region's loops listed by horizontal bands of the region's box, so that
// locating a point (a ray from it towards -x) asks only the edges whose y range holds the
// point's y: near linear in the edges for a whole domain build instead of one pass over every
// edge per point.
#pragma once

#include <vector>

class Domain;

class RegionBands {
public:
  // One edge of a region's loops: the loop's place among the region's loops, the edge number.
  struct Entry {
    int loop, edge;
  };
  // Lists the edges of every region of the domain (its region boxes must be current).
  void build(const Domain& domain);
  void clear() { regions.clear(); }
  // Whether the lists were built for a domain with this many regions and edges.
  bool current(int region_count, int edge_count) const {
    return static_cast<int>(regions.size()) == region_count + 1 && edges == edge_count;
  }
  // The entries of region r whose y range may hold y, in the order of the region's loops and
  // of their edges; y must lie within the region's box.
  const Entry* band(int r, double y, int& count) const;

private:
  struct Region {
    double y0 = 0, height = 1;
    int bands = 0;
    std::vector<int> starts;  // band b's entries are entries[starts[b]] .. entries[starts[b+1] - 1]
    std::vector<Entry> entries;
  };
  std::vector<Region> regions;  // by region number, 0 unused
  int edges = -1;
};
