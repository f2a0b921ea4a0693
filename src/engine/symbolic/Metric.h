// The coordinate metric of a problem: the geometry kind chosen by the coordinate-system
// keyword, the coordinate names and the operators built from them, the scale factors of the
// orthogonal coordinates as trees and the table of unit-vector derivatives. The vector
// operators read them; the domain maps points between the geometry and cartesian space.
#pragma once

#include <cstdint>

#include "geometry/DPoint.h"

class BStringVector;
class PDEData;
class PDESymTable;
class Tree;

class Metric {
public:
  // Scale-factor slots.
  enum Slot : int { H1 = 0, H2, H3, H12, H13, H23, H123, Volume, slots };
  enum Family : int { Cartesian = 1, Cylindrical = 2, Spherical = 3 };

  Metric() { init(); }
  ~Metric() { release(); }
  Metric(const Metric&) = delete;
  Metric& operator=(const Metric&) = delete;

  void init();
  // Frees each distinct scale-factor and unit-vector tree once (slots share trees).
  void release();
  // Chooses the geometry by keyword and names the coordinates (the user's names, entries
  // 1..length, over the defaults); returns the dimension, 0 when the keyword matches none.
  int select(const char* keyword, const BStringVector* user);
  void name_cartesian(const BStringVector* user);
  void name_cylinder(int axis, const BStringVector* user);
  void name_sphere(const BStringVector* user);
  // Registers the coordinates and their operators and builds the scale factors and the
  // unit-vector table; n is the number of names the script gave.
  void build(PDESymTable& table, int n, const BStringVector* user);
  // "D" followed by the names of the coordinates a, b, c that are not 0.
  void operator_name(int a, int b, int c, char* out, int size) const;
  void unit_vector_derivatives();
  void define_time(PDESymTable& table);
  DPoint3 to_cartesian(const DPoint3& p) const;
  DPoint3 from_cartesian(const DPoint3& p) const;

  PDEData* problem = nullptr;
  uint8_t built = 0;
  uint8_t time_defined = 0;
  int dimension = 0;
  int family = 0;
  int kind = 0;
  int axis = 0;
  Tree* h[slots] = {};
  Tree* unit[4][4] = {};  // [i][j]: derivative of unit vector i along coordinate j
  uint8_t direction[4] = {};
  // Axisymmetric exports evaluate no closer to the axis than this radius (values with 1/r
  // terms are undefined on the axis itself).
  double smallest_radius = 0;

private:
  BStringVector& names() const;
  void user_names(const BStringVector* user);
  void scale_factors();
};
