// Single-precision point records of two, three and four floats, for vertex lists where
// memory matters more than precision (display lists, 3-D plot views).
#pragma once

struct SPoint {
  float x = 0, y = 0;
};

struct SPoint3 {
  float x = 0, y = 0, z = 0;
};

// w is a free value carried with the point; the 3-D plot views keep a colour index there.
struct SPoint4 {
  float x = 0, y = 0, z = 0, w = 0;
};

inline bool operator==(const SPoint& a, const SPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SPoint3& a, const SPoint3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator==(const SPoint4& a, const SPoint4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
