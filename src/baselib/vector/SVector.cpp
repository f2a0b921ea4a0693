// SVector: the conversion from DVector, the value print, and the float instance of the
// arithmetic template.
#include "vector/SVector.h"

#include "base/BString.h"
#include "vector/VectorArithmetic.inl"

template class ArithmeticVector<SVector, ScalarVector<SVectorTraits>>;

void SVector::copy(const DVector& v) {
  if (limit() < v.length) resize(v.length, v.limit());
  // Overflowing values round to infinity (IEEE conversion, as the processor does it).
  for (int i = 1; i <= v.length; ++i) data[i] = static_cast<float>(v.data[i]);
  length = v.length;
}

void SVectorTraits::print_value(FILE* file, const float& x, int digits) {
  BString text;
  format_significant(text, digits, false, false, x);
  fputs(text.c_str(), file);
}
