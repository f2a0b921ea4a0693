// One-line prints of single-precision points.
#include "geometry/SPointPrint.h"

#include "base/BString.h"

namespace {

// The label and "(", the components separated by ",", then ") " and the trailing text.
void print_components(FILE* file, const char* label, const char* trailing, int digits,
                      const float* x, int n) {
  // A null label prints as nothing, leaving the bare parenthesis.
  fprintf(file, "%s(", label ? label : "");
  BString text;
  for (int k = 0; k < n; ++k) {
    format_significant(text, digits, false, false, static_cast<double>(x[k]));
    // The last component closes the list instead of adding a comma: for n = 2, k = 0 takes "%s,"
    // and k = 1 takes "%s) ".
    fprintf(file, k + 1 < n ? "%s," : "%s) ", text.c_str());
  }
  // Written with fputs, so a percent sign in the text is not read as a format. No line end is
  // added; a caller who wants one puts it in trailing.
  fputs(trailing ? trailing : "", file);
}

}  // namespace

void print_point2(const SPoint& p, FILE* file, const char* label, const char* trailing,
                  int digits) {
  const float x[] = {p.x, p.y};
  print_components(file, label, trailing, digits, x, 2);
}

void print_point3(const SPoint3& p, FILE* file, const char* label, const char* trailing,
                  int digits) {
  const float x[] = {p.x, p.y, p.z};
  print_components(file, label, trailing, digits, x, 3);
}

void print_point4(const SPoint4& p, FILE* file, const char* label, const char* trailing,
                  int digits) {
  // The array order is the print order, and the count passed below must equal the array's length.
  const float x[] = {p.x, p.y, p.z, p.w};
  print_components(file, label, trailing, digits, x, 4);
}
