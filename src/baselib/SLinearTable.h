// SLinearTable: the linear data table over single-precision storage, for large tables where
// half the memory of doubles is worth the precision; single-precision arithmetic throughout.
#pragma once

#include "LinearTable.h"
#include "SVector.h"
#include "SVector2.h"
#include "SVector3.h"

struct SLinearTableTraits {
  using Real = float;
  using Axis = SVector;
  using Table2 = SVector2;
  using Table3 = SVector3;
  static constexpr const char* bottom_line =
      "SLinearTable FAILED: Reference=%g Bottom=%g gap=%g buffer=%g\n";
  static constexpr const char* top_line = "SLinearTable FAILED: Reference=%g Top=%g buffer=%g\n";
  static constexpr const char* short_axis = "SLinearTable: an axis needs at least two knots";
  static constexpr const char* unordered_axis = "SLinearTable: knots must be strictly ascending";
  static constexpr const char* bad_shape = "SLinearTable: data do not match the axes";
  // Significant digits of the F2 and F3 prints.
  static constexpr int data_digits = 7;
};

class SLinearTable : public LinearTable<SLinearTableTraits> {};

extern template class LinearTable<SLinearTableTraits>;
