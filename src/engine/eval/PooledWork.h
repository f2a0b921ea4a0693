// One entry of an evaluator's work pool (a deque of vectors and its count in use), taken for
// the guard's lifetime and given back on every path out, errors included.
#pragma once

#include <deque>

template <class V>
struct PooledWork {
  int& used;
  V& v;
  PooledWork(std::deque<V>& pool, int& in_use) : used(in_use), v(take(pool, in_use)) {}
  ~PooledWork() { --used; }
  PooledWork(const PooledWork&) = delete;
  PooledWork& operator=(const PooledWork&) = delete;

private:
  static V& take(std::deque<V>& pool, int& in_use) {
    if (static_cast<int>(pool.size()) <= in_use) pool.emplace_back();
    return pool[static_cast<size_t>(in_use++)];
  }
};
