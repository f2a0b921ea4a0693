// A data table of the problem's table list: the raw grid (axes and data) read from a table
// file, tabulated by the script or made for an extrusion sheet; its modifier (none, SMOOTH,
// BLOCK, SPLINE) and the form the lookups read: the linear table for plain, smoothed and
// blocked data, the one- or two-dimensional spline for SPLINE data; the axis keys the
// symbolic analysis and the evaluator read; and the entry array that indexed references read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "text/TextLoc.h"

class DLinearTable;
class DVector;
class DVector2;
class dnurbspline;
class dnurbsurface;
class Evaluator;
class Tree;
struct TableCursor;
struct TableGrid;

// The out-of-range result of one lookup: flags 1 x, 2 y, 4 z (0: inside), and the coordinates
// at which the table was looked up.
struct TableRange {
  int32_t flags = 0;
  std::array<double, 3> at{0, 0, 0};
};

// Releases the linear table unless the record only borrows it (a sheet table the domain
// keeps).
struct LinearTableRelease {
  bool owned = true;
  void operator()(DLinearTable* t) const;
};

// The spline and surface forms are held by pointer so that readers of the record do not
// take in the dense-matrix headers; a record made by new Table() holds all three, empty.
class Table {
public:
  // Modifier kinds.
  enum Kind : int32_t { plain = 0, smoothed = 1, blocked = 2, splined = 4 };

  Table();
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // ---- The record.

  // Position in the table list (1-based).
  int32_t number = 0;
  // The axis keys, one per axis, 0 for an unused axis: 1-3 the point's x, y, z, 4 the time,
  // 5-99 the variable key - 4, 100 and above the parameter key - 100.
  int16_t args[3] = {0, 0, 0};
  int16_t dimensions = 0;  // coordinates of a point of the table, 1-3
  // The table file's name, "Internal" for a tabulation, or the sheet table's name.
  BString file_name;
  // Where the table was declared (the errors of its modifier are raised there).
  TextLoc where;
  // The modifier applied to the data: 0 none, 1 SMOOTH, 2 BLOCK, 4 SPLINE. A modified table
  // no longer holds its listed values, so it cannot be indexed.
  int32_t modifier = 0;
  // A modifier expression depends on the stage: the table is modified again at each stage.
  uint8_t stage_dependent = 0;
  // The grid the table was read or tabulated on (problem/TableGrid.h).
  std::unique_ptr<TableGrid> grid;
  // The modifier's expressions (not owned).
  const Tree* smooth1 = nullptr;
  const Tree* smooth2 = nullptr;
  const Tree* block = nullptr;

  // 0: a linear data table (`linear`); otherwise a spline table of spline_dimension 1
  // (`spline1`), 2 (`spline2`) or 3 (not built: its lookups raise).
  int32_t spline = 0;
  int32_t spline_dimension = 0;
  std::unique_ptr<DLinearTable, LinearTableRelease> linear;
  std::unique_ptr<dnurbspline> spline1;  // its control matrix holds one column
  std::unique_ptr<dnurbsurface> spline2;
  // The listed data for indexed references: entry_dimension axes of entry_lengths each,
  // stored with the first index fastest ([k][j][i] at i - 1 + nx (j - 1) + nx ny (k - 1)).
  int32_t entry_dimension = 0;
  int32_t entry_lengths[3] = {0, 0, 0};
  std::vector<double> entries;  // from index 0

  // ---- Building the lookup form from the grid.

  // Sizes the data of the table's dimension to the axes' lengths, zero-filled.
  void size_data();
  // Stores the kind and builds the lookup form: kind 4 the spline, else the linear table
  // (0 the data as they are, 1 smoothed by the two expressions, 2 blocked by the first).
  // Any other kind raises "Illegal table modifier" at expression 1.
  void apply_modifier(int kind, const Tree* e1, const Tree* e2, Evaluator& ev);
  // The linear table takes the axes and data of the dimension; the entry array the data.
  void load_linear();
  // Relaxation smoothing (dimension 1 or 2) with the values of the smoothing expressions.
  void smooth(Evaluator& ev);
  // The step-like 1D table of the BLOCK expression's width fraction (a bare BLOCK 0.1).
  void block_table(Evaluator& ev);
  // The cubic spline with natural ends through the data (dimension 1 or 2).
  void make_spline();
  // One over-relaxed Gauss-Seidel sweep of p - a p'' = q with fixed ends; the sum of the
  // squared changes.
  static double relax_1d(DVector& p, const DVector& x, const DVector& q, double a);
  // One sweep of P - a P_xx - b P_yy = D over rows j (along y) of points i (along x).
  static double relax_2d(DVector2& P, const DVector& x, const DVector& y, const DVector2& D,
                         double a, double b);
  // Lets the record read a linear table it does not own (a sheet table of the domain);
  // releasing the record leaves that table alone.
  void use_linear(DLinearTable* table);

  // ---- Lookups.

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

  static constexpr const char* no_3d_spline_text = "3D Spline not implemented";
  static constexpr const char* illegal_reference_text = "Illegal Table Reference";
  static constexpr const char* illegal_index_text = "Illegal Index";
  static constexpr const char* illegal_modifier = "Illegal table modifier";
  static constexpr const char* no_3d_smoothing = "3D Table smoothing is not implemented.";
  static constexpr const char* block_1d_only = "Only 1D Tables can be BLOCKed";
  static constexpr const char* no_3d_spline = "3D Spline Tables are not supported";
  static constexpr const char* bad_block_width = "The BLOCK width must lie between 0 and 1";
  static constexpr double bare_block = 0.1;

private:
  // The owned linear table made empty when the record borrowed one, with the dimension.
  DLinearTable& own_linear();
  [[noreturn]] void fail(const char* message) const;
};
