// The raw grid of a data table: the coordinates of axes 1 to 3 and the data of the table's
// dimension, data2[j][i] at (axes[0][i], axes[1][j]) and data3[k][j][i]. Kept apart from the
// record so that readers of the record do not take in the vector headers.
#pragma once

#include <array>

#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/DVector3.h"

struct TableGrid {
  std::array<DVector, 3> axes;
  DVector data1;
  DVector2 data2;
  DVector3 data3;
};
