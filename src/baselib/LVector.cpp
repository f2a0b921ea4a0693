// LVector operations beyond the shared contract and list operations: magnitude search,
// equality and the wrap-around integer arithmetic.
#include "LVector.h"

namespace {

// Does element-by-element integer arithmetic on 1-based vectors, keeping each result to 32 bits.
// The small helpers cast to unsigned, compute and cast back, because signed overflow is undefined
// in C++ while unsigned arithmetic is modulo 2^32. The in-place methods check that the operand's
// storage is long enough and then overwrite their own elements. The three-operand forms share
// combine, which sizes the result before its loop.
int32_t wrap(uint32_t x) { return static_cast<int32_t>(x); }
int32_t add32(int32_t a, int32_t b) {
  return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t sub32(int32_t a, int32_t b) {
  return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t mul32(int32_t a, int32_t b) {
  return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t neg32(int32_t a) { return wrap(0u - static_cast<uint32_t>(a)); }
// The most negative value has no positive counterpart, so the result can still be negative.
int32_t abs32(int32_t a) { return a < 0 ? neg32(a) : a; }
// Widening before the negation lets -2147483648 become 2147483648, which int32_t cannot hold.
int64_t magnitude(int32_t a) { return a < 0 ? -static_cast<int64_t>(a) : a; }

// Truncating division; INT32_MIN / -1 wraps to INT32_MIN instead of trapping the processor.
int32_t div32(int32_t a, int32_t b, const char* label) {
  if (b == 0) {
    char text[ThreadRecord::scratch_size];
    snprintf(text, sizeof text, "Divide by Zero in %s", label);
    trap(text);
  }
  // Other quotients drop the fraction: -7 / 2 gives -3.
  return b == -1 ? neg32(a) : a / b;
}

}  // namespace

void LVector::check_operand(const LVector& v, int n) {
  // Tests storage, not length: an operand of length 3 and limit 10 passes for n = 5, and its
  // elements 4 and 5 take part as stored.
  if (v.limit() < n) index_error(n, v.limit(), LVectorTraits::family, v.name);
}

int LVector::find_magnitude(int32_t x) const {
  // Both sides are compared as 64-bit magnitudes, so x = -5 finds the first 5 or -5.
  const int64_t m = magnitude(x);
  for (int i = 1; i <= length; ++i)
    if (magnitude(data[i]) == m) return i;
  return 0;
}

int LVector::equal(const LVector& v) const {
  if (length != v.length) return 0;
  for (int i = 1; i <= length; ++i)
    if (data[i] != v.data[i]) return 0;
  return 1;
}

void LVector::negate() {
  for (int i = 1; i <= length; ++i) data[i] = neg32(data[i]);
}

void LVector::abs() {
  for (int i = 1; i <= length; ++i) data[i] = abs32(data[i]);
}

void LVector::abs(const LVector& v) {
  if (length != v.length) resize(v.length, -1);
  for (int i = 1; i <= length; ++i) data[i] = abs32(v.data[i]);
}

void LVector::add(const LVector& v) {
  check_operand(v, length);
  for (int i = 1; i <= length; ++i) data[i] = add32(data[i], v.data[i]);
}

void LVector::sub(const LVector& v) {
  check_operand(v, length);
  for (int i = 1; i <= length; ++i) data[i] = sub32(data[i], v.data[i]);
}

void LVector::mul(const LVector& v) {
  check_operand(v, length);
  for (int i = 1; i <= length; ++i) data[i] = mul32(data[i], v.data[i]);
}

void LVector::div(const LVector& v) {
  check_operand(v, length);
  // Elements are overwritten as the loop runs, so a zero divisor at element 3 raises with elements
  // 1 and 2 already divided.
  for (int i = 1; i <= length; ++i) data[i] = div32(data[i], v.data[i], "LVector::div");
}

void LVector::addw(int32_t w, const LVector& v) {
  check_operand(v, length);
  for (int i = 1; i <= length; ++i) data[i] = add32(data[i], mul32(w, v.data[i]));
}

void LVector::subw(int32_t w, const LVector& v) {
  check_operand(v, length);
  for (int i = 1; i <= length; ++i) data[i] = sub32(data[i], mul32(w, v.data[i]));
}

void LVector::addc(int32_t c) {
  for (int i = 1; i <= length; ++i) data[i] = add32(data[i], c);
}

void LVector::subc(int32_t c) {
  for (int i = 1; i <= length; ++i) data[i] = sub32(data[i], c);
}

void LVector::mulc(int32_t c) {
  for (int i = 1; i <= length; ++i) data[i] = mul32(data[i], c);
}

void LVector::divc(int32_t c) {
  // The zero test is inside the loop, so an empty vector accepts c = 0.
  for (int i = 1; i <= length; ++i) data[i] = div32(data[i], c, "LVector::divc");
}

void LVector::rsubc(int32_t c) {
  for (int i = 1; i <= length; ++i) data[i] = sub32(c, data[i]);
}

void LVector::mulc(int32_t c, const LVector& v) {
  // Stricter than check_operand: the length must suffice, not just the limit.
  if (v.length < length) index_error(length, v.length, LVectorTraits::family, v.name);
  for (int i = 1; i <= length; ++i) data[i] = mul32(c, v.data[i]);
}

template <class Op>
void LVector::combine(const LVector& a, const LVector& b, Op op) {
  const int n = a.length;
  check_operand(b, n);
  // When this vector is b, the check above has already proved its limit, so no resize disturbs the
  // operand.
  if (limit() < n) resize(n, std::min(a.limit(), b.limit()));
  length = n;
  for (int i = 1; i <= n; ++i) data[i] = op(a.data[i], b.data[i]);
}

void LVector::sum(const LVector& a, const LVector& b) { combine(a, b, add32); }
void LVector::diff(const LVector& a, const LVector& b) { combine(a, b, sub32); }
void LVector::prod(const LVector& a, const LVector& b) { combine(a, b, mul32); }
void LVector::quot(const LVector& a, const LVector& b) {
  combine(a, b, [](int32_t x, int32_t y) { return div32(x, y, "LVector::quot"); });
}

void LVector::copy_swapped(const LVector& v) {
  if (length != v.length || limit() < v.limit()) resize(v.length, v.limit());
  for (int i = 1; i <= v.length; ++i)
    data[i] = wrap(__builtin_bswap32(static_cast<uint32_t>(v.data[i])));
}
