// BVector operations of its own: scaling, bit masks, resizing copy and the character print.
#include "vector/BVector.h"

// The factor is cut to 8 bits first and each product again: c = 3 and element 100 give 300, stored
// as 44. Elements beyond v's length are left alone, though the length becomes v's.
void BVector::scale(int c, const BVector& v) {
  if (&v == this) return;
  if (limit() < v.length) resize(v.length, v.limit());
  const uint8_t m = BVectorTraits::to_element(c);
  for (int i = 1; i <= v.length; ++i) data[i] = static_cast<uint8_t>(m * v.data[i]);
  length = v.length;
}

void BVector::mask_and(int m) {
  const uint8_t mask = BVectorTraits::to_element(m);
  for (int i = 1; i <= length; ++i) data[i] &= mask;
}

// For m = 5 the complement is 250, so bits 0 and 2 are cleared and the other six stay.
void BVector::mask_clear(int m) {
  const uint8_t mask = BVectorTraits::to_element(m);
  for (int i = 1; i <= length; ++i) data[i] &= static_cast<uint8_t>(~mask);
}

void BVector::copy_resized(const BVector& v) {
  if (&v == this) return;
  if (length != v.length || limit() < v.limit()) resize(v.length, v.limit());
  copy(v);
}

// Bytes go out unconverted, zero bytes included, with no line breaks between elements.
void BVector::print_chars(FILE* file, const char* title) const {
  fprintf(file, "\n        %s\n", vector_header::text_or_empty(title));
  for (int i = 1; i <= length; ++i) fputc(data[i], file);
  fputc('\n', file);
}
