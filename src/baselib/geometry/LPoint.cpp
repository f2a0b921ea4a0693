// Single-point prints of the integer points.
#include "geometry/LPoint.h"

// Prints integer points within a line, giving the same minimum width to each coordinate, so -7 at
// width 4 gets two leading blanks and a longer number is written in full.
void LPoint::print(FILE* file, const char* title, int width) const {
  fprintf(file, "%s(%*d,%*d)", title ? title : "", width, x, width, y);
}

void LPoint3::print(FILE* file, const char* title, int width) const {
  fprintf(file, "%s(%*d,%*d,%*d)", title ? title : "", width, x, width, y, width, z);
}

void LPoint4::print(FILE* file, const char* title, int width) const {
  fprintf(file, "%s(%*d,%*d,%*d,%*d)", title ? title : "", width, x, width, y, width, z, width, w);
}
