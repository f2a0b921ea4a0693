// SLinearTable: the linear data table over single-precision storage, for large tables where
// half the memory of doubles is worth the precision; single-precision arithmetic throughout.
#pragma once

#include "numerics/LinearTable.h"
#include "vector/SVector.h"
#include "vector/SVector2.h"
#include "vector/SVector3.h"

struct SLinearTableTraits {
  using Real = float;
  using Axis = SVector;
  using Table2 = SVector2;
  using Table3 = SVector3;
  LINEAR_TABLE_TEXTS(SLinearTable)
  // Significant digits of the F2 and F3 prints.
  static constexpr int data_digits = 7;
};

class SLinearTable : public LinearTable<SLinearTableTraits> {};

extern template class LinearTable<SLinearTableTraits>;
