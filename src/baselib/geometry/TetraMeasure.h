// Measures of one tetrahedron for mesh quality: edge lengths with the longest and shortest,
// in- and circumradius and their ratio, volume and centres; and the solid angle at a corner.
// The computational mesh keeps one record per cell in its "spheres" array.
#pragma once

#include <cstdio>

#include "geometry/DPoint.h"
#include "vector/RecordArray.h"

// Edges of (p1, p2, p3, p4): 1 = p2-p3, 2 = p1-p3, 3 = p1-p2, 4 = p1-p4, 5 = p2-p4, 6 = p3-p4.
// Rin and Rout carry the sign of the corner order (negative when (p2-p1) . ((p3-p1) x (p4-p1))
// is negative); ratio and volume are positive.
struct TetraMeasure {
  int longest = 0, shortest = 0;  // edge indices 1..6; the lowest index wins among equals
  double edge2[7] = {};           // squared edge lengths, element 0 unused
  double edge[7] = {};            // edge lengths, element 0 unused
  double Rin = 0, Rout = 0, ratio = 0, volume = 0;
  DPoint3 Cin, Cout;  // relative to p1

  void compute(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3, const DPoint3& p4);
  // Solid angle at p1 of the cone over p2, p3, p4 as a fraction of the full sphere;
  // 0 when two of the edges from p1 are nearly parallel (|cosine| > 0.999999).
  static double solid_angle(const DPoint3& p1, const DPoint3& p2, const DPoint3& p3,
                            const DPoint3& p4);
  // Copies the radii, ratio, volume and centres; not the edges and indices.
  void assign(const TetraMeasure& other);
  void print(FILE* file, int index) const;
};

// 1-based array of tetrahedron records with a borrowed name; no owner thread or byte tally.
class TetraMeasureVector : public RecordArray<TetraMeasure> {
public:
  TetraMeasureVector() = default;
  TetraMeasureVector(int length, int limit) : RecordArray(length, limit) {}
  using RecordArray::resize;
  void resize(int length, int limit, const char* name) {
    name_ = name;
    resize(length, limit);
  }
  // resize to the other's length and limit, then assigns the measures of records 1..length.
  void copy(const TetraMeasureVector& other);
  const char* name() const { return name_; }

private:
  const char* name_ = nullptr;
};
