// Measures of one triangle that mesh quality decisions are made from: sides with the
// longest and shortest, in- and circumradius and their ratio, areas, in- and circumcentre.
// The computational mesh keeps one record per cell in its "circles" and "xcircles" arrays.
#pragma once

#include "geometry/DPoint.h"
#include "vector/RecordArray.h"

struct TriangleMeasure {
  int longest = 0;   // index 1..3 of the longest side
  int shortest = 0;  // index 1..3 of the shortest side
  double side[4] = {};  // side[i] is opposite corner i; side[0] unused
  double Rin = 0, Rout = 0, ratio = 0;
  double area = 0;   // signed in the plane form, unsigned in the space form
  double zarea = 0;  // signed area of the x/y projection, positive counter-clockwise
  DPoint3 Cin, Cout;

  // Fills the record for a plane triangle; the centres get z = 0.
  void compute(const DPoint2& p1, const DPoint2& p2, const DPoint2& p3);
  // Fills the record for a space triangle.
  void compute3(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3);
  void copy(const TriangleMeasure& other) { *this = other; }
};

// 1-based array of triangle records with a borrowed name; no owner thread or byte tally.
class TriangleMeasureVector : public RecordArray<TriangleMeasure> {
public:
  TriangleMeasureVector() = default;
  TriangleMeasureVector(int length, int limit) : RecordArray(length, limit) {}
  using RecordArray::resize;
  // Stores the name, then resize(length, limit).
  void resize(int length, int limit, const char* name) {
    name_ = name;
    resize(length, limit);
  }
  // resize to the other's length and limit, then copies its records 1..length.
  void copy(const TriangleMeasureVector& other);
  const char* name() const { return name_; }

private:
  const char* name_ = nullptr;
};
