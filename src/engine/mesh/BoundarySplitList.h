// The record of halved sides on periodic and jump boundaries: while a cell and its image are
// split, each split fills one record with the (cell, side) pairs it halved, so that the halves
// can be linked across the boundary afterwards. One list per mesh; record 1 is the current one.
#pragma once

#include <cstdint>
#include <cstdio>

struct BoundarySplit {
  uint8_t sides = 0;   // pairs in use, 0 to 2
  uint8_t pindex = 0;  // the periodic or jump map of the image
  int axis[2] = {};    // the end nodes of a split leg (3D)
  int cellA[3] = {};   // per pair (1-based): the halved cell
  int cellB[3] = {};   // and the new cell
  uint8_t sideA[3] = {};  // the local side of cell A on the image boundary
  uint8_t sideB[3] = {};  // the local side of cell B that is the other half

  // Appends a pair; returns its number. A third pair has no slot and raises an internal error.
  int add_pair(int cell_a, int side_a, int cell_b, int side_b);
  void clear() { *this = BoundarySplit{}; }
};

class BoundarySplitList {
public:
  static constexpr int slots = 6;  // slot 0 stays empty, so five records fit
  uint8_t count = 1;               // records in use ("Nimage")
  BoundarySplit records[slots];

  BoundarySplit& current() { return records[1]; }
  // Clears the first `cleared` slots (3 in 2D, all in 3D) and sets the count to 1.
  void reset(int cleared = slots);
  // Shifts records 1 .. min(count, limit) up by one, clears record 1 and raises the count.
  // An insert into a full list raises an internal error instead of running past the slots.
  void insert(int limit);
  // Insert with limit 5, then record 5 becomes record 1 and the count drops again.
  void rotate();
  void print(FILE* file, int shown, const char* title) const;

  static constexpr const char* pair_overflow = "BoundarySplit Pair Overflow";
  static constexpr const char* list_overflow = "BoundarySplitList Overflow";
};
