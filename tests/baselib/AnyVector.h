// Test helper: a vector family over any element type on the shared vector header, for the
// matrix families whose own vector family lives elsewhere.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "VectorHeader.h"

template <class E>
struct AnyVectorTraits : VectorTraitsBase<E> {
  VECTOR_FAMILY_TEXTS(AnyVector, "ANYVECTORREF")
  static void print_value(FILE*, const E&, int) {}
};
template <class E>
class AnyVector : public VectorHeader<AnyVectorTraits<E>> {};

// A vector of AnyVector elements with the nested-vector operations the matrix code uses:
// length, 1-based elements, Resize (count, limit) and resize_like.
template <class E>
class AnyVector2 {
public:
  int length = 0;
  AnyVector<E>& operator[](int i) { return *items_[i]; }
  const AnyVector<E>& operator[](int i) const { return *items_[i]; }
  void Resize(int n, int) {
    while (static_cast<int>(items_.size()) <= n) items_.push_back(std::make_unique<AnyVector<E>>());
    length = n;
  }
  void resize_like(const AnyVector2& v) {
    Resize(v.length, -1);
    for (int i = 1; i <= v.length; ++i) items_[i]->resize(v[i].length, v[i].limit());
  }

private:
  std::vector<std::unique_ptr<AnyVector<E>>> items_ = [] {
    std::vector<std::unique_ptr<AnyVector<E>>> v;
    v.push_back(nullptr);
    return v;
  }();
};
