// Loops: closed chains of signed edge numbers (negative: the edge walked backwards).
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/BString.h"
#include "domain/BoundaryList.h"
#include "vector/LVector.h"

class Loop {
public:
  void print(FILE* file, const char* label, int dimension) const;

  int32_t number = 0;
  int32_t base_loop = 0;
  int32_t layer = 0;
  int32_t sheet = 0;
  int16_t owner = 0;
  BString name;
  LVector edges;
};

class LoopList : public BoundaryList<Loop> {
public:
  int new_loop();
  // Appends e unless it is 0 or already in the loop.
  void add_edge(int loop, int e);
  // The first named loop whose name equals name ignoring case, else 0.
  int find_loop_name(const BString& name) const;
  int copy_loop(int loop);
  // The same of a loop of another list.
  int copy_loop(const Loop& source);

  int16_t owner = 0;
};
