// Pool of work matrices: first-free search, geometric slot growth, and the return of a matrix.
#include "dense/matrixpool.h"

namespace {
// Both operations lock under this one name.
constexpr const char* lock_name = "matrixpool::get_work";
}  // namespace

matrixpool::~matrixpool() { slots_.release_all(true); }

void matrixpool::release_all() {
  Locker lock(mutex_, lock_name, current_thread_index(-1));
  slots_.release_all(true);
  // The marks go with the matrices: one left set would make get_work skip that slot number once
  // the pool grows again.
  taken_.clear();
}

DMatrix& matrixpool::take(int slot, int rows, int columns, bool fresh_shape) {
  DMatrix*& m = slots_.data[slot];
  if (!m) m = new DMatrix;
  // free_work leaves a reused slot with I = 0, so it already fits only a request for 0 rows and
  // the same J; a 5 x 3 request resizes whatever J was.
  if (fresh_shape ? (m->I != rows || m->J != columns) : !(rows == 0 && columns == m->J))
    m->Resize(rows, columns, 0);
  if (taken_.size() <= static_cast<size_t>(slot)) taken_.resize(static_cast<size_t>(slots_.limit()) + 1, 0);
  // Marking comes last, so a throw while allocating or resizing leaves the slot unclaimed.
  taken_[slot] = 1;
  return *m;
}

DMatrix& matrixpool::get_work(int rows, int columns) {
  Locker lock(mutex_, lock_name, current_thread_index(-1));
  for (int s = 1; s <= slots_.count(); ++s)
    if (static_cast<size_t>(s) >= taken_.size() || !taken_[s]) return take(s, rows, columns, false);
  const int n = slots_.count() + 1;
  if (n > slots_.limit()) slots_.extend(n / 2);
  slots_.length = n;
  return take(n, rows, columns, true);
}

void matrixpool::free_work(DMatrix& m) {
  Locker lock(mutex_, lock_name, current_thread_index(-1));
  // The match is by address, because several slots may share a shape.
  for (int s = 1; s <= slots_.count(); ++s)
    if (slots_.data[s] == &m) {
      m.I = 0;
      if (static_cast<size_t>(s) < taken_.size()) taken_[s] = 0;
      return;
    }
}
