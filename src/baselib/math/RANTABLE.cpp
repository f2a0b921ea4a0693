// The random-number table: seeding and drawing.
#include "math/RANTABLE.h"

#include <ctime>

#include "base/RTException.h"

namespace {
// Keep in step: the moduli, multipliers and increments of the three generators.
constexpr uint32_t m1 = 259200, a1 = 7141, c1 = 54772;
constexpr uint32_t m2 = 134456, a2 = 8121, c2 = 28411;
constexpr uint32_t m3 = 243000, a3 = 4561, c3 = 51349;

int32_t step(int32_t x, uint32_t a, uint32_t c, uint32_t m) {
  // With these constants the product plus increment stays below 2^31 for a state under its modulus
  // (at most 1850994831, for the first generator), so nothing wraps before the remainder is taken.
  return static_cast<int32_t>((a * static_cast<uint32_t>(x) + c) % m);
}
}  // namespace

RANTABLE::RANTABLE() { seed(static_cast<uint32_t>(time(nullptr))); }

void RANTABLE::seed(uint32_t s) {
  std::lock_guard<std::mutex> hold(lock_);
  rm1 = 1.0 / m1;
  rm2 = 1.0 / m2;
  // The seed is reduced modulo m1 before the multiplication to keep the product within 32 bits.
  ix1 = static_cast<int32_t>((a1 * ((s + c1) % m1) + c1) % m1);
  // ix2 and ix3 come from successive states of the first generator, so s alone fixes the whole
  // sequence.
  ix2 = static_cast<int32_t>(static_cast<uint32_t>(ix1) % m2);
  ix1 = step(ix1, a1, c1, m1);
  ix3 = static_cast<int32_t>(static_cast<uint32_t>(ix1) % m3);
  for (double& entry : table) {
    ix2 = step(ix2, a2, c2, m2);
    ix1 = step(ix1, a1, c1, m1);
    // ix2 * rm2 is a fraction below 1 that fills the gaps between multiples of 1/m1, and the sum
    // stays below m1.
    entry = (ix1 + ix2 * rm2) * rm1;
  }
}

double RANTABLE::ranf() {
  std::lock_guard<std::mutex> hold(lock_);
  ix1 = step(ix1, a1, c1, m1);
  ix2 = step(ix2, a2, c2, m2);
  ix3 = step(ix3, a3, c3, m3);
  // ix3 runs from 0 to m3 - 1, so j runs from 0 to 96.
  const int j = static_cast<int>((static_cast<int64_t>(table_size) * ix3) / m3);
  if (j < 0 || j >= table_size) uncle("BAD RANF");
  const double value = table[j];
  table[j] = (ix1 + ix2 * rm2) * rm1;
  return value;
}

void RANTABLE::print(FILE* file) {
  std::lock_guard<std::mutex> hold(lock_);
  fprintf(file, "RANTABLE @%p IX(%d,%d,%d) RM(%g,%g)\nTABLE:\n", static_cast<void*>(this), ix1, ix2,
          ix3, rm1, rm2);
  for (int i = 0; i < table_size; ++i) fprintf(file, "[%d] %g\n", i, table[i]);
}
