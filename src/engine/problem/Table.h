// A data-table record of the problem's table list: what its axes are (the axis keys the
// symbolic analysis and the evaluator read), the data in the form the lookups use (the linear
// table, or the one- or two-dimensional spline) and the entry array that indexed references
// read. The script front end builds the records from table files and TABLE statements.
#pragma once

#include <array>
#include <cstdint>

#include <memory>
#include <vector>

#include "base/BString.h"

class DLinearTable;
class dnurbspline;
class dnurbsurface;
struct TableCursor;

// The out-of-range result of one lookup: flags 1 x, 2 y, 4 z (0: inside), and the coordinates
// at which the table was looked up.
struct TableRange {
  int32_t flags = 0;
  std::array<double, 3> at{0, 0, 0};
};

// The spline and surface forms are held by pointer so that readers of the record do not
// take in the dense-matrix headers; a record made by new Table() holds all three, empty.
class Table {
public:
  Table();
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The axis keys, one per axis, 0 for an unused axis: 1-3 the point's x, y, z, 4 the time,
  // 5-99 the variable key - 4, 100 and above the parameter key - 100.
  int16_t args[3] = {0, 0, 0};
  int16_t dimensions = 0;  // coordinates of a point of the table, 1-3
  BString file_name;       // the file the table was read from
  // The modifier applied to the data: 0 none, 1 SMOOTH, 2 BLOCK, 4 SPLINE. A modified table
  // no longer holds its listed values, so it cannot be indexed.
  int32_t modifier = 0;

  // 0: a linear data table (`linear`); otherwise a spline table of spline_dimension 1
  // (`spline1`), 2 (`spline2`) or 3 (not built: its lookups raise).
  int32_t spline = 0;
  int32_t spline_dimension = 0;
  std::unique_ptr<DLinearTable> linear;
  std::unique_ptr<dnurbspline> spline1;  // its control matrix holds one column
  std::unique_ptr<dnurbsurface> spline2;
  // The listed data for indexed references: entry_dimension axes of entry_lengths each,
  // stored with the first index fastest ([k][j][i] at i - 1 + nx (j - 1) + nx ny (k - 1)).
  int32_t entry_dimension = 0;
  int32_t entry_lengths[3] = {0, 0, 0};
  std::vector<double> entries;  // from index 0

  // The table's value at the coordinates, or a derivative: dc1 0 the value; dc1 an axis
  // (1-3) and dc2 0 the first derivative along it; dc2 == dc1 the second derivative (a 1D
  // spline: any dc2 other than 0). A 2D spline counts x and y derivatives from dc1 and dc2
  // (1 an x, 2 a y derivative). Other combinations give 0. range receives the axes that lay
  // outside the data. A 3D spline raises "3D Spline not implemented".
  double lookup(const std::array<double, 3>& at, int dc1, int dc2, TableCursor& cursor, TableRange& range) const;
  // Entry [i], [j][i] or [k][j][i] of the entry array (1-based), as many indices as its
  // dimension, into value. Returns the error of a bad reference, else null: a spline table
  // gives "Illegal Table Reference", an index outside its axis "Illegal Index".
  const char* entry(int i, int j, int k, double& value) const;
  // Fills the entry array of a linear table from its data (F1, F2 or F3 by dimension).
  void entries_from_linear();

  // Releases what the record holds.
  static void destruct(Table* table) { delete table; }

  static constexpr const char* no_3d_spline_text = "3D Spline not implemented";
  static constexpr const char* illegal_reference_text = "Illegal Table Reference";
  static constexpr const char* illegal_index_text = "Illegal Index";
};
