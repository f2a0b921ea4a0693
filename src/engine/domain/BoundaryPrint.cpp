// Number and list writers of the boundary prints.
#include "domain/BoundaryPrint.h"

#include <cstring>

#include "base/BString.h"

namespace boundary_print {

// Text longer than the buffer is cut to fit. The result is the caller's buffer, so two numbers in
// one print call need two buffers.
const char* real(double x, char* buffer, int size) {
  BString s;
  s.set_real(x);
  snprintf(buffer, static_cast<size_t>(size), "%s", s.c_str());
  return buffer;
}

// The label must bring the opening bracket, as only the closing one is written here.
void list(FILE* file, const char* label, const LVector& v) {
  if (v.length == 0) return;
  fprintf(file, "%s", label);
  for (int i = 1; i <= v.length; ++i) fprintf(file, "%d ", v[i]);
  fprintf(file, ")");
}

void commas(FILE* file, const char* label, const LVector& v, const char* close) {
  if (v.length == 0) return;
  fprintf(file, "%s%d", label, v[1]);
  for (int i = 2; i <= v.length; ++i) fprintf(file, ",%d", v[i]);
  fprintf(file, "%s", close);
}

}  // namespace boundary_print
