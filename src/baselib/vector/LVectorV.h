// LVectorV: a 1-based vector of addresses of separately allocated LVectors, with the whole
// list vocabulary of LVector applied to the addresses (compared by identity, ordered by
// address); the storage of LVectorPool.
#pragma once

#include "vector/LVector.h"
#include "vector/VectorV.h"

struct LVectorVTraits : VectorVTraitsBase<LVector> {
  VECTOR_FAMILY_TEXTS(LVectorV, "LVECTORVREF")
  static constexpr const char* header_format = "%s LVectorV(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s LVectorV(%d,%d,%p)%s";
};

// Nulls take the part of zeros: push_unique skips them, compact removes them, intersect
// ignores them.
class LVectorV : public VectorV<LVector, LVectorVTraits> {
public:
  using VectorV::VectorV;

  // "%s\n", then the vector of every slot 1..length printed under "Block %d" with width 7
  // and 20 values a row (null slots are skipped).
  void print_blocks(FILE* file, const char* title) const;
};
