// DVectorPool: the pool of work DVectors that solvers and evaluators borrow from any thread.
#pragma once

#include "vector/DVectorV.h"
#include "vector/VectorPool.h"

struct DVectorPoolTraits {
  // Both pool operations take the lock under this name.
  static constexpr const char* lock_name = "DVectorPool::get_work";
};

class DVectorPool : public VectorPool<DVector, DVectorV, DVectorPoolTraits> {};
