// Test and benchmark helper: the closed surface of the unit cube as an OBJ text, each side
// an n x n grid of squares cut into two triangles (12 n^2 triangles), one group "side<k>"
// per side, each side listing its own grid points (the points on the cube's edges appear in
// both sides that meet there).
#pragma once

#include <cstdio>
#include <string>

inline std::string cube_obj_text(int n, long* triangles = nullptr) {
  std::string text;
  char line[160];
  long base = 0, count = 0;
  for (int side = 0; side < 6; ++side) {
    std::snprintf(line, sizeof line, "g side%d\n", side + 1);
    text += line;
    const int axis = side / 2;
    const double level = side % 2;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        double p[3];
        p[axis] = level;
        p[(axis + 1) % 3] = double(i) / n;
        p[(axis + 2) % 3] = double(j) / n;
        std::snprintf(line, sizeof line, "v %.17g %.17g %.17g\n", p[0], p[1], p[2]);
        text += line;
      }
    // Counter-clockwise seen from outside: (axis + 1, axis + 2, axis) is right-handed.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const long a = base + i * (n + 1) + j + 1, b = a + 1, c = a + n + 1, d = c + 1;
        if (level > 0)
          std::snprintf(line, sizeof line, "f %ld %ld %ld\nf %ld %ld %ld\n", a, c, b, b, c, d);
        else
          std::snprintf(line, sizeof line, "f %ld %ld %ld\nf %ld %ld %ld\n", a, b, c, b, d, c);
        text += line;
        count += 2;
      }
    base += long(n + 1) * (n + 1);
  }
  if (triangles) *triangles = count;
  return text;
}
