// One data table of a problem: the raw grid read from a table file, tabulated by the script
// or made for an extrusion sheet, its modifier (none, SMOOTH, BLOCK, SPLINE) and the object
// the lookups interpolate: a linear table for plain, smoothed and blocked data, a cubic
// spline curve or surface for SPLINE data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/BString.h"
#include "dense/DMatrix.h"
#include "numerics/DLinearTable.h"
#include "numerics/dnurbcurve.h"
#include "numerics/dnurbsurface.h"
#include "text/TextLoc.h"
#include "vector/DVector.h"
#include "vector/DVector2.h"
#include "vector/DVector3.h"

class Tree;
class Evaluator;

class TableEntry {
public:
  // Modifier kinds.
  enum Kind : int32_t { plain = 0, smoothed = 1, blocked = 2, splined = 4 };

  TableEntry() = default;
  ~TableEntry();
  TableEntry(const TableEntry&) = delete;
  TableEntry& operator=(const TableEntry&) = delete;

  // Stores the kind and builds the interpolation object from the grid: kind 4 a spline,
  // else a linear table (0 the data as they are, 1 smoothed with the two expressions, 2
  // blocked with the first). Any other kind raises "Illegal table modifier" at expression 1.
  void apply_modifier(int kind, const Tree* e1, const Tree* e2, Evaluator& ev);
  // The linear table takes the axes and data of the entry's dimension.
  void load_linear();
  // Relaxation smoothing (dimension 1 or 2).
  void smooth(Evaluator& ev);
  // Step-like 1D table of the BLOCK width fraction.
  void block_table(Evaluator& ev);
  // Cubic spline through the data (dimension 1 or 2).
  void make_spline();

  // One over-relaxed Gauss-Seidel sweep of p - a p'' = q with fixed ends; the sum of the
  // squared changes.
  static double relax_1d(DVector& p, const DVector& x, const DVector& q, double a);
  // One sweep of P - a P_xx - b P_yy = D over rows j (along y) of points i (along x).
  static double relax_2d(DVector2& P, const DVector& x, const DVector& y, const DVector2& D,
                         double a, double b);

  // The interpolated value at (x, y, z) (only the first `dimension` coordinates are read).
  // Safe on several threads at once: every call keeps its own search records.
  double value(double x, double y, double z) const;
  // Lets the entry interpolate a linear table it does not own (a sheet table of the domain);
  // releasing the entry leaves that table alone.
  void use_linear(DLinearTable* table);
  DLinearTable* linear() const { return linear_; }
  bool owns_linear() const { return owns_linear_ != 0; }
  // Sizes the data of the entry's dimension to the axes' lengths, zero-filled.
  void size_data();

  int32_t number = 0;
  int32_t dimension = 0;
  uint8_t spline = 0;
  uint8_t stage_dependent = 0;
  // Quantity of each axis: coordinate index, 4 time, variable index + 4, parameter index + 100.
  int16_t codes[3] = {0, 0, 0};
  BString name;
  TextLoc where;
  std::array<DVector, 3> axes;
  DVector data1;
  DVector2 data2;  // data2[j][i] at (axes[1][j], axes[0][i])
  DVector3 data3;  // data3[k][j][i]
  int32_t kind = plain;
  // Modifier expressions (not owned).
  const Tree* smooth1 = nullptr;
  const Tree* smooth2 = nullptr;
  const Tree* block = nullptr;

  // The spline objects: the 1D curve's knots with its controls (one column), the surface.
  std::unique_ptr<dnurbcurve> curve;
  DMatrix curve_controls;
  std::unique_ptr<dnurbsurface> surface;

  static constexpr const char* illegal_modifier = "Illegal table modifier";
  static constexpr const char* no_3d_smoothing = "3D Table smoothing is not implemented.";
  static constexpr const char* block_1d_only = "Only 1D Tables can be BLOCKed";
  static constexpr const char* no_3d_spline = "3D Spline Tables are not supported";
  static constexpr const char* bad_block_width = "The BLOCK width must lie between 0 and 1";
  static constexpr double bare_block = 0.1;

private:
  // The linear table, created (owned) when missing, with the entry's dimension.
  DLinearTable& ensure_linear();
  void release_linear();
  [[noreturn]] void fail(const char* message) const;

  DLinearTable* linear_ = nullptr;
  uint8_t owns_linear_ = 1;
};
