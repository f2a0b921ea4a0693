// Pool of work matrices: hands out a DMatrix of a requested shape and takes it back, so that
// matrix-valued expression evaluation allocates only while the pool grows.
#pragma once

#include <cstdint>
#include <vector>

#include "dense/DMatrixV.h"
#include "base/Mutex.h"

// get_work and free_work are serialised by the pool's mutex; a handed-out matrix belongs to
// its taker until it is returned. A free matrix has I = 0; which matrices are handed out is
// kept in a mark per slot, so that a matrix asked for with 0 rows (or resized to 0 rows by
// its taker) is never handed to a second taker. The pool's matrices are never released while
// the pool lives; their storage only grows, and what it held is not cleared between takers.
class matrixpool {
public:
  matrixpool() = default;
  // Deletes every matrix of the pool and frees its slots.
  ~matrixpool();
  matrixpool(const matrixpool&) = delete;
  matrixpool& operator=(const matrixpool&) = delete;

  // A free work matrix resized to exactly rows x columns (the slots grow by extend when all
  // are taken).
  DMatrix& get_work(int rows, int columns);
  // Marks m free (I = 0; storage, J and capacity stay); a matrix not in the pool is ignored.
  void free_work(DMatrix& m);
  // Deletes every matrix and frees the slots; the pool is empty afterwards.
  void release_all();

  // The slots (for inspection).
  const DMatrixV& matrices() const { return slots_; }

private:
  DMatrix& take(int slot, int rows, int columns, bool fresh_shape);

  DMatrixV slots_;
  std::vector<uint8_t> taken_;  // taken_[s] != 0: slot s is handed out; guarded by mutex_
  Mutex mutex_;
};
