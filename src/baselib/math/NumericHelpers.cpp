// Powers, guarded integer power, plain-array searches and byte swaps.
#include "math/NumericHelpers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/RTException.h"

namespace {

// Builds powers from small exact tables extended by multiplication, and routes the array work
// through two shared routines: the typed searches forward to one template, the word swaps to
// reverse_bytes. The power-of-two and byte-order functions cut their int argument to 16 bits
// first, so there -1 acts as 65535 and 65536 as 0. power_of_ten and int_power instead keep the
// full exponent and take its absolute value through magnitude.
constexpr uint32_t powers_of_two[32] = {
    1u,         2u,         4u,         8u,         16u,        32u,        64u,
    128u,       256u,       512u,       1024u,      2048u,      4096u,      8192u,
    16384u,     32768u,     65536u,     131072u,    262144u,    524288u,    1048576u,
    2097152u,   4194304u,   8388608u,   16777216u,  33554432u,  67108864u,  134217728u,
    268435456u, 536870912u, 1073741824u, 2147483648u,
};

constexpr double small_powers_of_two[16] = {
    1.0,    2.0,    4.0,    8.0,     16.0,    32.0,    64.0,    128.0,
    256.0,  512.0,  1024.0, 2048.0,  4096.0,  8192.0,  16384.0, 32768.0,
};

constexpr double small_powers_of_ten[10] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
};

// 10^k for a magnitude k: the smaller half first, so that 10^15 = 10^7 x 10^8.
// Beyond 10^400 every product of the halves overflows anyway; stopping there keeps the
// two-way recursion from running through billions of calls for huge k.
double ten_to(unsigned k) {
  if (k <= 9) return small_powers_of_ten[k];
  if (k > 400) return std::numeric_limits<double>::infinity();
  unsigned half = k / 2;
  double low = ten_to(half);
  return low * ten_to(k - half);
}

// |n| without overflow for the most negative int.
unsigned magnitude(int n) {
  // Unsigned subtraction wraps modulo 2^32, so -2147483648 gives 2147483648, a value that negation
  // as an int could not hold.
  return n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
}

template <class T>
int find_first(const T* array, T value, int n) {
  // A null array counts as one without a match. The loop below includes index n, so the array
  // needs n + 1 elements.
  if (!array || n < 0) return 0;
  for (int i = 0; i <= n; ++i)
    if (array[i] == value) return i;
  return 0;
}

}  // namespace

uint32_t power_of_two(int n) {
  uint16_t k = static_cast<uint16_t>(n);
  if (k > 31) uncle("BAD POWER OF 2");
  return powers_of_two[k];
}

double power_of_two_real(int n) {
  uint16_t k = static_cast<uint16_t>(n);
  double result = 1.0;
  // Each factor is 2^16 and the table supplies the rest: for n = 35 the loop runs twice, giving
  // 2^32, and the entry for 3 multiplies that by 8.
  for (unsigned i = 0; i < k / 16u; ++i) result *= 65536.0;
  return result * small_powers_of_two[k % 16u];
}

double power_of_ten(int n) {
  if (n < 0) return 1.0 / ten_to(magnitude(n));
  return ten_to(static_cast<unsigned>(n));
}

double int_power(int n, double x) {
  unsigned bits = magnitude(n);
  double result = 1.0;
  double square = x;
  while (bits) {
    // square runs through x, x^2, x^4 and so on, one per bit. For n = 5, binary 101, result takes
    // x and then x^4.
    if (bits & 1u) result *= square;
    bits >>= 1;
    if (bits) square *= square;
  }
  if (n >= 0) return result;
  // A NaN fails both comparisons below and would otherwise come out as 1e300.
  if (std::isnan(result)) return result;
  if (std::fabs(result) > 1e-300) return 1.0 / result;
  return result < 0 ? -1e300 : 1e300;
}

int find_byte(const uint8_t* array, uint8_t value, int n) { return find_first(array, value, n); }
int find_int16(const int16_t* array, int16_t value, int n) { return find_first(array, value, n); }
int find_uint16(const uint16_t* array, uint16_t value, int n) {
  return find_first(array, value, n);
}
int find_int32(const int32_t* array, int32_t value, int n) { return find_first(array, value, n); }

void reverse_bytes(void* array, int n) {
  uint16_t k = static_cast<uint16_t>(n);
  // Leaving early for k = 0 also keeps k - 1u below from wrapping to a huge index.
  if (!array || k <= 1) return;
  auto* bytes = static_cast<unsigned char*>(array);
  for (unsigned i = 0, j = k - 1u; i < j; ++i, --j) {
    unsigned char t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
}

void swap_words32(void* array, int n) {
  uint16_t k = static_cast<uint16_t>(n);
  auto* bytes = static_cast<unsigned char*>(array);
  for (unsigned i = 0; bytes && i < k; ++i) reverse_bytes(bytes + 4u * i, 4);
}

void swap_words16(void* array, int n) {
  uint16_t k = static_cast<uint16_t>(n);
  auto* bytes = static_cast<unsigned char*>(array);
  for (unsigned i = 0; bytes && i < k; ++i) reverse_bytes(bytes + 2u * i, 2);
}
