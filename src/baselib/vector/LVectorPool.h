// LVectorPool: the pool of work LVectors that routines borrow from any thread.
#pragma once

#include "vector/LVectorV.h"
#include "vector/VectorPool.h"

struct LVectorPoolTraits {
  // Both pool operations take the lock under this name.
  static constexpr const char* lock_name = "LVectorPool::get_work";
};

class LVectorPool : public VectorPool<LVector, LVectorV, LVectorPoolTraits> {};
