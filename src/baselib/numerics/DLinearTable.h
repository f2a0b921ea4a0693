// DLinearTable: the linear form of the script's data tables in double precision; the
// evaluator asks it for values and derivatives, the mesh for the local knot spacing.
#pragma once

#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/DVector3.h"
#include "numerics/LinearTable.h"

struct DLinearTableTraits {
  using Real = double;
  using Axis = DVector;
  using Table2 = DVector2;
  using Table3 = DVector3;
  LINEAR_TABLE_TEXTS(DLinearTable)
  // Significant digits of the F2 and F3 prints.
  static constexpr int data_digits = 12;
};

class DLinearTable : public LinearTable<DLinearTableTraits> {};

extern template class LinearTable<DLinearTableTraits>;
