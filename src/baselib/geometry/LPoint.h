// Integer point records of two, three and four 32-bit coordinates: device-unit points and
// index triples (the vertex indices of faces).
#pragma once

#include <cstdint>
#include <cstdio>

struct LPoint {
  int32_t x = 0, y = 0;
  // Writes "title(x,y)" with each coordinate right-aligned in width; no line end.
  void print(FILE* file, const char* title, int width) const;
};

struct LPoint3 {
  int32_t x = 0, y = 0, z = 0;
  // Writes "title(x,y,z)"; no line end.
  void print(FILE* file, const char* title, int width) const;
};

struct LPoint4 {
  int32_t x = 0, y = 0, z = 0, w = 0;
  // Writes "title(x,y,z,w)"; no line end.
  void print(FILE* file, const char* title, int width) const;
};

inline bool operator==(const LPoint& a, const LPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const LPoint3& a, const LPoint3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator==(const LPoint4& a, const LPoint4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
