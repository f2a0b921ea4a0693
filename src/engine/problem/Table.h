// A data-table record of the problem's table list, as far as the symbolic analysis reads it:
// the three argument codes (0 constant, 1-3 a coordinate, 4-100 a variable, above 100 the
// parameter code - 100). The script front end builds the records from table files.
#pragma once

#include <cstdint>

#include "base/BString.h"

class Table {
public:
  int16_t args[3] = {0, 0, 0};
  int16_t dimensions = 0;  // coordinates of a point of the table, 1-3
  BString file_name;       // the file the table was read from
  // The modifier applied to the data: 0 none, 1 SMOOTH, 2 BLOCK, 4 SPLINE. A modified table
  // no longer holds its listed values, so it cannot be indexed.
  int32_t modifier = 0;

  // Releases what the record holds (nothing beyond the codes yet).
  static void destruct(Table* table) { delete table; }
};
