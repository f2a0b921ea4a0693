// SVector: the 1-based vector of single-precision floats, for large tables and per-vertex
// plot data where half the memory of a double is worth the precision.
#pragma once

#include "vector/DVector.h"
#include "vector/ScalarVector.h"
#include "vector/VectorArithmetic.h"

struct SVectorTraits : VectorTraitsBase<float> {
  VECTOR_FAMILY_TEXTS(SVector, "SVECTORREF")
  VECTOR_ARITHMETIC_TEXTS(SVector)
  using Arith = FloatArithmetic;
  // The value's significant-digit text as the formatter renders it (its sign column first),
  // with no blank added before it (width = digits).
  static void print_value(FILE* file, const float& x, int digits);
};

// Result of SVector::minmax_index: positions of the first minimum and maximum, float values.
using SMinMaxIndex = BasicMinMaxIndex<float>;

// Precision rules (FloatArithmetic): element-wise arithmetic with a vector or a float
// constant is single precision, each result stored as computed; twosum, threesum and zaxpy
// widen every operand and coefficient to double and round the result once to the nearest
// float; every reduction (selfdot, dot, total, maxabs, mean_abs, rms, norm and the norms of
// twosum and zaxpy) accumulates in double and returns a double, with every element widened
// to double before it is squared or multiplied, in the serial, range and threaded forms
// alike. The per-worker slots of the threaded reductions are doubles, added in worker order.
//
// The list, search and sort operations are those of ScalarVector with float comparison (a
// NaN equals nothing; 0.0 and -0.0 are equal and both count as zero; index permutations are
// LVectors, tie vectors SVectors); the arithmetic set, find_magnitude, minmax_index and the
// totals and norms come from ArithmeticVector, instantiated in SVector.cpp. print_hex_labelled
// writes each float's 32-bit pattern ("%*llxh").
class SVector : public ArithmeticVector<SVector, ScalarVector<SVectorTraits>> {
public:
  using ArithmeticVector::ArithmeticVector;
  using ArithmeticVector::copy;

  // The conversion from double: grows to v's length and limit when the limit is below v's
  // length; element i = v_i rounded to the nearest float (beyond the float range: an
  // infinity); length = v.length.
  void copy(const DVector& v);
};

extern template class ArithmeticVector<SVector, ScalarVector<SVectorTraits>>;
