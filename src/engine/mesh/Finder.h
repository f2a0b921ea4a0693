// The point-location tree every mesh embeds: a box tree over the centroids of the active
// cells that supplies a nearby start cell for the neighbour walk towards a point. Built
// lazily under its own lock on the first search after a release; searches read it without
// the lock. Its operations are the numeric evaluation's (eval/Finder.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "base/BString.h"
#include "base/Mutex.h"
#include "dense/LMatrix.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "vector/LVector.h"

class CoreMesh;
class BasisPoint;

class Finder {
public:
  // Published with release order only after the tree is complete; read with acquire.
  std::atomic<uint8_t> built{0};
  int dimension = 0;
  int children = 0;
  std::atomic<int> lookups{0};
  std::atomic<int> exhaustive_searches{0};
  const CoreMesh* mesh = nullptr;
  Mutex lock;
  BString name{"Nameless"};
  DPoint3Vector boxctr, boxdelta;  // centre and full width of each box, box 1 the root
  LVector kbox;                    // cell (> 0), 0 empty leaf, -1 split box
  LMatrix subbox;                  // row b: the children of box b
  DPoint3Vector ctroid;            // cell centroids while building

  Finder() = default;
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;

  // Builds the tree of the mesh when not built; a non-null name replaces the tag.
  void build_finder(const CoreMesh& m, const char* tag);
  // The cell containing p (> 0); when none does, minus the best cell found; 0 when the mesh
  // has no cells to search or no dimension 1..3. On return the point is localized in the
  // returned cell's number (the region rule may return the neighbour, the point staying
  // localized in the containing cell). The point's element is loaded with the cells tried.
  int find_cell(const CoreMesh& m, BasisPoint& point, const DPoint3& p, bool exhaustive, int region,
                double tolerance);
  // The mesh's walk from a start cell first; the tree search when the walk finds nothing.
  int walk_then_find(const CoreMesh& m, BasisPoint& point, const DPoint3& p, int start, bool exhaustive,
                     double tolerance);
  // Frees the tree and marks it not built; the lock, tag and counters stay.
  void release();
  void print(FILE* file, const char* title) const;

private:
  void insert(int cell, int box);
  int descend(const DPoint3& p, int box) const;
  void split(int box);
  void fill_empty(int box, LVector& cells);
  bool same_vertices(int a, int b) const;
};
