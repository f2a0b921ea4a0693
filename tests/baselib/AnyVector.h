// Test helper: a vector family over any element type on the shared vector header, for the
// matrix families whose own vector family lives elsewhere.
#pragma once

#include <cstdio>

#include "VectorHeader.h"

template <class E>
struct AnyVectorTraits : VectorTraitsBase<E> {
  VECTOR_FAMILY_TEXTS(AnyVector, "ANYVECTORREF")
  static void print_value(FILE*, const E&, int) {}
};
template <class E>
class AnyVector : public VectorHeader<AnyVectorTraits<E>> {};
