// The contract of the work pools (DVectorPool, LVectorPool): a lock-guarded set of work
// vectors that routines of any thread borrow and give back, so that temporary vectors are
// not allocated on every call.
#pragma once

#include "vector/BVector.h"
#include "base/Mutex.h"

// The pool's mutex guards the address vector and the lent marks for the whole of a lend or a
// return; a lent vector belongs to its borrower alone, and its storage growth is counted on
// the borrowing thread.
//
// A vector is lent from get_work until free_work gives it back, whatever its length. (A
// length of 0 alone cannot mark a vector free: a borrower asking for length 0 would share
// its vector with the next borrower.) free_work sets the length to 0 and keeps the storage,
// so a later get_work within the kept limit allocates nothing.
template <class V, class VV, class Traits>
class VectorPool {
public:
  VectorPool() = default;
  VectorPool(const VectorPool&) = delete;
  VectorPool& operator=(const VectorPool&) = delete;
  // Releases and deletes every work vector (lent ones included: borrowers must be done).
  ~VectorPool() { vectors_.release_all(true); }

  // A work vector of the requested length with at least the requested limit: the first one
  // that is not lent (resized when the length is nonzero or its limit is too small), else a
  // new slot at count+1 (the address vector extended by (count+1)/2 when full).
  V& get_work(int length, int limit) {
    Locker hold(mutex_, Traits::lock_name, -1);
    cover_marks();
    const int count = vectors_.length;
    for (int i = 1; i <= count; ++i) {
      V& v = slot(i);
      if (lent_[i]) continue;
      if (length != 0 || v.limit() < limit) v.resize(length, limit);
      lent_[i] = 1;
      return v;
    }
    const int n = count + 1;
    if (n > vectors_.limit()) vectors_.extend((count + 1) / 2);
    vectors_.length = n;
    cover_marks();
    V& v = slot(n);
    if (v.length != length || v.limit() < limit) v.resize(length, limit);
    lent_[n] = 1;
    return v;
  }
  // Gives v back: its length becomes 0 and it may be lent again. A vector that is not in
  // the pool is ignored.
  void free_work(V& v) {
    Locker hold(mutex_, Traits::lock_name, -1);
    for (int i = 1; i <= vectors_.length; ++i)
      if (vectors_[i].p == &v) {
        v.length = 0;
        lent_[i] = 0;
      }
  }
  // Makes room for at least room work vectors without lending any.
  void reserve(int room) {
    Locker hold(mutex_, Traits::lock_name, -1);
    if (vectors_.limit() < room) vectors_.resize(vectors_.length, room);
    cover_marks();
  }

  // Slots in use (lent or returned) and slots allocated; read under no lock, for reports.
  int count() const { return vectors_.length; }
  int limit() const { return vectors_.limit(); }
  const VV& vectors() const { return vectors_; }
  // True when slot i is lent out.
  bool lent(int i) const { return i >= 1 && i < lent_.length && lent_[i] != 0; }

private:
  V& slot(int i) {
    if (!vectors_[i]) vectors_[i] = new V();
    return *vectors_[i];
  }
  // One mark for every slot 0..limit (new marks are 0).
  void cover_marks() {
    const int n = vectors_.limit() + 1;
    if (lent_.length < n) lent_.resize(n, n);
  }

  VV vectors_;
  BVector lent_;
  Mutex mutex_;
};
