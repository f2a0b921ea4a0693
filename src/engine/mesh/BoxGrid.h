// Uniform bin grid of at most 50 cubic boxes per axis over an axis-aligned box: each box lists
// item numbers (nodes, border entries) so that the items near a point are found without a
// search of all of them. BoxGridArray holds one grid per domain region for a mesh.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "geometry/DPoint.h"
#include "geometry/DRect3.h"
#include "vector/BVector.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/LVectorV.h"

class BoxGrid {
public:
  static constexpr int max_boxes = 50;

  int reach = 0;
  int nx = 0, ny = 0, nz = 0;  // nx 0: an empty grid
  double delta = 0;
  double origin_x = 0, origin_y = 0, origin_z = 0;
  LVectorV gathered;  // the box lists of the last gather, each at most once
  LVector2 boxes;     // nx*ny*nz lists, box (i,j,k) at 1 + (i-1) + nx*((j-1) + ny*(k-1))

  BoxGrid() = default;
  BoxGrid(const BoxGrid&) = delete;
  BoxGrid& operator=(const BoxGrid&) = delete;
  ~BoxGrid() { clear(); }

  // Lays the grid over the box with the wanted box size (enlarged until no axis needs more
  // than 50 boxes) and returns the size used; every box starts empty. A wanted size that is
  // not a positive finite number gives one box over the whole box.
  double setup(const DRect3& box, int reach, double wanted_delta);
  void clear();
  // Appends the item to the list of the point's box and returns that box's key.
  int add(int item, const DPoint3& p);
  // As add, but a nonzero item already in the list is not added again.
  int add_unique(int item, const DPoint3& p);
  int key_of(const DPoint3& p) const;
  // Moves the item from the box of old_key to the point's box when they differ.
  int move(int item, int old_key, const DPoint3& p);
  // Fills `gathered` with the point's box, then every box within `reach` boxes of it on
  // each axis (i outermost, then j, then k); returns the key of the point's box.
  int gather(const DPoint3& p, bool clear_first);
  // Every item x becomes map[x]; items mapped to 0 or less (or beyond the map) are dropped.
  void renumber(const LVector& map);
  void print(FILE* file, const char* title) const;
  // The title, then each 3-byte key of the byte vector as " (i,j,k)", ten to a line.
  static void print_keys(FILE* file, const char* title, const BVector& keys);
  // "(%d,%d,%d)" of one 3-byte key, in a buffer of the calling thread.
  static const char* key_text(const uint8_t* key);

  static int pack(int i, int j, int k) { return i | (j << 8) | (k << 16); }
  // The list of box (i, j, k), all 1-based and within the grid.
  LVector& box(int i, int j, int k) { return boxes[slot(i, j, k)]; }
  LVector& box_of_key(int key) { return box(key & 255, (key >> 8) & 255, (key >> 16) & 255); }

private:
  int slot(int i, int j, int k) const { return 1 + (i - 1) + nx * ((j - 1) + ny * (k - 1)); }
  // Clamped 1-based index of a coordinate along an axis of n boxes.
  int index_of(double p, double origin, int n) const;
  // Appends box slot s to `gathered` unless it is there already: a box is in it when its
  // stamp is the current one (a gather that starts a fresh list takes a new stamp).
  void gather_box(int s);
  std::vector<uint32_t> stamps_;
  uint32_t stamp_ = 0;
};

class BoxGridArray {
public:
  uint16_t count = 0;
  uint16_t capacity = 0;

  BoxGridArray() = default;
  BoxGridArray(const BoxGridArray&) = delete;
  BoxGridArray& operator=(const BoxGridArray&) = delete;

  // Keeps max(count, capacity) + 1 grids (the old ones moved over, new ones empty).
  void resize(int count, int capacity);
  void release();
  // Exchanges the grids of two arrays (a mesh copied back from a scratch mesh takes its grids).
  void swap(BoxGridArray& other);
  BoxGrid& operator[](int r) { return grids_[r]; }
  const BoxGrid& operator[](int r) const { return grids_[r]; }

private:
  std::unique_ptr<BoxGrid[]> grids_;
};
