// The numeric results an item caches beside its scalar value: its field (FIT, SAVE, LUMP),
// its partial values and the running sums of an edge distance. Apart from the item list so
// that the analysis, which includes the list, need not see the real-vector families.
#pragma once

#include "vector/DVector.h"
#include "vector/DVector2.h"

struct FitItemValues {
  DVector field_result;     // node values (FIT, SAVE) or cell values (LUMP)
  DVector2 partial_values;  // per variable: derivative value, or VAL's basis array
  DVector second_partials;  // values of the further trees
  DVector path_sums;        // edge distance: running boundary integral along the path
};
