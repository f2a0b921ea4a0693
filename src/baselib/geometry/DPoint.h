// Point records of two, three and four doubles and the small triangle operations on them
// (areas, normals, barycentric weights, direction cosines) used across the geometry code.
#pragma once

#include <cmath>
#include <cstdio>

// Plane point; also a (value, weight) pair in the rational spline evaluations.
struct DPoint2 {
  double x = 0, y = 0;

  // Writes name(x,y) followed by a blank and the tail.
  void print(FILE* file, const char* name, const char* tail, int digits) const;
};

// Space point, direction or normal; also (x, y, weight) in the rational evaluations.
struct DPoint3 {
  double x = 0, y = 0, z = 0;

  // Writes name(x[,y[,z]])tail: count 1 or less gives x only, 2 gives x and y, 3 or more all.
  void print(FILE* file, const char* name, const char* tail, int digits, int count) const;
};

// Point with a fourth coordinate w, the homogeneous weight of the rational evaluations.
struct DPoint4 {
  double x = 0, y = 0, z = 0, w = 0;

  // Writes name(x,y,z,w) followed by a blank and the tail.
  void print(FILE* file, const char* name, const char* tail, int digits) const;
};

// Vector arithmetic on space points, written out component by component so that every
// caller gets the same rounding.
inline DPoint3 operator+(const DPoint3& a, const DPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline DPoint3 operator-(const DPoint3& a, const DPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline DPoint3 operator*(double s, const DPoint3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline DPoint3 operator*(const DPoint3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline DPoint3 operator/(const DPoint3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline bool operator==(const DPoint3& a, const DPoint3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline DPoint2 operator+(const DPoint2& a, const DPoint2& b) { return {a.x + b.x, a.y + b.y}; }
inline DPoint2 operator-(const DPoint2& a, const DPoint2& b) { return {a.x - b.x, a.y - b.y}; }
inline DPoint2 operator*(double s, const DPoint2& a) { return {s * a.x, s * a.y}; }
inline bool operator==(const DPoint2& a, const DPoint2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const DPoint4& a, const DPoint4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

namespace DPoint {

inline double dot(const DPoint3& a, const DPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline DPoint3 cross(const DPoint3& a, const DPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const DPoint3& a) { return std::sqrt(dot(a, a)); }
inline double dot(const DPoint2& a, const DPoint2& b) { return a.x * b.x + a.y * b.y; }
// Plane cross product a.x*b.y - a.y*b.x.
inline double cross(const DPoint2& a, const DPoint2& b) { return a.x * b.y - a.y * b.x; }
inline double length(const DPoint2& a) { return std::sqrt(dot(a, a)); }
// |a - b|: the differences, squares and sums in x, y, z order, so that it rounds as the
// written-out sqrt((a.x-b.x)^2 + (a.y-b.y)^2 + (a.z-b.z)^2) does.
inline double distance(const DPoint3& a, const DPoint3& b) { return length(a - b); }
inline double distance(const DPoint2& a, const DPoint2& b) { return length(a - b); }

// Signed area of the plane triangle a, b, c: positive when the corners run counter-clockwise.
double area2(const DPoint2& a, const DPoint2& b, const DPoint2& c);
// The same on the x and y coordinates of space points.
double area_xy(const DPoint3& a, const DPoint3& b, const DPoint3& c);
// Unsigned area of the space triangle: 0.5 |(b - a) x (c - a)|.
double area3(const DPoint3& a, const DPoint3& b, const DPoint3& c);
// n = (b - a) x (c - a), not normalised: its length is twice the area.
void normal(DPoint3& n, const DPoint3& a, const DPoint3& b, const DPoint3& c);
// ((b - a) x (c - a)) . dir, with no factor 0.5 and no normalisation of dir.
double area_along(const DPoint3& a, const DPoint3& b, const DPoint3& c, const DPoint3& dir);
// Barycentric weights of p's projection onto the plane of a, b, c (of a in x, b in y, c in z).
// They sum to 1; a degenerate triangle gives infinite or undefined weights (callers test first).
void weights(DPoint3& w, const DPoint3& p, const DPoint3& a, const DPoint3& b, const DPoint3& c);
// ((b - a) . dir) / |b - a|.
double direction_cosine(const DPoint3& dir, const DPoint3& a, const DPoint3& b);
// -(a . b).
double negated_dot(const DPoint3& a, const DPoint3& b);

}  // namespace DPoint
