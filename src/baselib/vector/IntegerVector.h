// Wrap-around arithmetic, magnitude search, equality and byte swapping shared by the integer
// vector families (64-bit and 32-bit signed, 32-bit unsigned, 16-bit signed and unsigned, bytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "vector/ScalarVector.h"

namespace integer_vector {

// Signed 64-bit arithmetic of the 64-bit family without signed overflow (which C++ leaves
// undefined): the value is held as its unsigned bit pattern, so sums, differences and
// products wrap around in two's complement, and the most negative value divided by -1 gives
// itself.
class Wrapping64 {
public:
  Wrapping64(int64_t x) : bits_(static_cast<uint64_t>(x)) {}  // implicit: a Wide from an element
  explicit operator uint64_t() const { return bits_; }

  friend Wrapping64 operator+(Wrapping64 a, Wrapping64 b) { return of_bits(a.bits_ + b.bits_); }
  friend Wrapping64 operator-(Wrapping64 a, Wrapping64 b) { return of_bits(a.bits_ - b.bits_); }
  friend Wrapping64 operator*(Wrapping64 a, Wrapping64 b) { return of_bits(a.bits_ * b.bits_); }
  // Truncating toward zero; b is not 0 (the callers refuse a zero divisor first).
  friend Wrapping64 operator/(Wrapping64 a, Wrapping64 b) {
    if (b.value() == -1) return of_bits(0 - a.bits_);
    return Wrapping64(a.value() / b.value());
  }

private:
  static Wrapping64 of_bits(uint64_t bits) { return Wrapping64(static_cast<int64_t>(bits)); }
  int64_t value() const { return static_cast<int64_t>(bits_); }
  uint64_t bits_;
};

}  // namespace integer_vector

// Every result is computed in 64 bits (signed for signed elements, through Wrapping64 for
// 64-bit ones, unsigned otherwise) and
// stored as its low bits, so sums, differences and products wrap around in the element's
// width, and division truncates toward zero (the most negative value divided by -1 stays
// itself). A zero divisor raises "Divide by Zero in <Family>::<operation>". Scalars are
// converted to an element first (a 16-bit family keeps their low 16 bits), which gives the
// same low bits as computing with the full scalar.
//
// Loops run over this vector's length; an operand whose storage is shorter raises the index
// error. A family's traits may give `static int64_t magnitude(Element)` for find_magnitude;
// the default is the value's own magnitude (unsigned values are their own magnitude).
template <class Traits>
class IntegerVector : public ScalarVector<Traits> {
public:
  using Scalar = ScalarVector<Traits>;
  using Element = typename Scalar::Element;
  using Value = typename Scalar::Value;
  using Scalar::data;
  using Scalar::length;
  using Scalar::name;
  using Scalar::resize;
  using Scalar::Scalar;
  static_assert(std::is_integral_v<Element>, "integer families only");

  // First element whose magnitude equals that of x; 0 when none.
  int find_magnitude(Value v) const {
    const int64_t m = magnitude(Traits::to_element(v));
    for (int i = 1; i <= length; ++i)
      if (magnitude(data[i]) == m) return i;
    return 0;
  }
  // 1 when the lengths and elements 1..length are equal (two empty vectors are), else 0.
  int equal(const IntegerVector& v) const {
    if (length != v.length) return 0;
    for (int i = 1; i <= length; ++i)
      if (data[i] != v.data[i]) return 0;
    return 1;
  }

  void negate() {
    for (int i = 1; i <= length; ++i) data[i] = wrap(Wide{0} - data[i]);
  }
  // Negative elements replaced by their negation (the most negative value stays); no change
  // for unsigned elements.
  void abs() {
    for (int i = 1; i <= length; ++i) data[i] = magnitude_of(data[i]);
  }
  // Resized to v's length when it differs; element = |v's element|.
  void abs(const IntegerVector& v) {
    if (length != v.length) resize(v.length, -1);
    for (int i = 1; i <= length; ++i) data[i] = magnitude_of(v.data[i]);
  }
  void add(const IntegerVector& v) {
    apply(v, [](Wide x, Wide y) { return x + y; });
  }
  void sub(const IntegerVector& v) {
    apply(v, [](Wide x, Wide y) { return x - y; });
  }
  void mul(const IntegerVector& v) {
    apply(v, [](Wide x, Wide y) { return x * y; });
  }
  void div(const IntegerVector& v) {
    check_operand(v, length);
    for (int i = 1; i <= length; ++i) data[i] = divide(data[i], v.data[i], "div");
  }
  // x + w*v and x - w*v.
  void addw(Value w, const IntegerVector& v) {
    const Wide c = Traits::to_element(w);
    apply(v, [c](Wide x, Wide y) { return x + c * y; });
  }
  void subw(Value w, const IntegerVector& v) {
    const Wide c = Traits::to_element(w);
    apply(v, [c](Wide x, Wide y) { return x - c * y; });
  }
  void addc(Value c) {
    apply_constant(c, [](Wide x, Wide y) { return x + y; });
  }
  void subc(Value c) {
    apply_constant(c, [](Wide x, Wide y) { return x - y; });
  }
  void mulc(Value c) {
    apply_constant(c, [](Wide x, Wide y) { return x * y; });
  }
  // x = c - x.
  void rsubc(Value c) {
    apply_constant(c, [](Wide x, Wide y) { return y - x; });
  }
  void divc(Value c) {
    const Element d = Traits::to_element(c);
    for (int i = 1; i <= length; ++i) data[i] = divide(data[i], d, "divc");
  }
  // x = c * v's element over this length, no resize; v must be at least as long.
  void mulc(Value c, const IntegerVector& v) {
    if (v.length < length) index_error(length, v.length, Traits::family, v.name);
    const Wide w = Traits::to_element(c);
    for (int i = 1; i <= length; ++i) data[i] = wrap(w * v.data[i]);
  }

  // this = a op b over n = a.length (b as long); grows to (n, min(a.limit, b.limit)) when the
  // limit is below n.
  void sum(const IntegerVector& a, const IntegerVector& b) {
    combine(a, b, [](Element x, Element y) { return wrap(Wide{x} + y); });
  }
  void diff(const IntegerVector& a, const IntegerVector& b) {
    combine(a, b, [](Element x, Element y) { return wrap(Wide{x} - y); });
  }
  void prod(const IntegerVector& a, const IntegerVector& b) {
    combine(a, b, [](Element x, Element y) { return wrap(Wide{x} * y); });
  }
  void quot(const IntegerVector& a, const IntegerVector& b) {
    combine(a, b, [](Element x, Element y) { return divide(x, y, "quot"); });
  }

  // Elements of v with their bytes in reverse order (a byte-order conversion); resized to v's
  // length and limit when the length differs or the limit is smaller.
  void copy_swapped(const IntegerVector& v) {
    if (length != v.length || this->limit() < v.limit()) resize(v.length, v.limit());
    for (int i = 1; i <= v.length; ++i) data[i] = byte_swapped(v.data[i]);
  }

protected:
  // 64-bit signed elements compute in Wrapping64, which wraps where int64_t would overflow.
  using Wide = std::conditional_t<
      std::is_signed_v<Element>,
      std::conditional_t<sizeof(Element) == 8, integer_vector::Wrapping64, int64_t>, uint64_t>;

  // The low bits of x as an element (modular conversion).
  static Element wrap(Wide x) {
    return static_cast<Element>(static_cast<std::make_unsigned_t<Element>>(x));
  }
  static Element magnitude_of(Element x) {
    if constexpr (std::is_signed_v<Element>)
      return x < 0 ? wrap(Wide{0} - x) : x;
    else
      return x;
  }
  static int64_t magnitude(Element x) {
    if constexpr (requires { Traits::magnitude(x); })
      return Traits::magnitude(x);
    else if constexpr (std::is_signed_v<Element>)
      return x < 0 ? -static_cast<int64_t>(x) : x;
    else
      return static_cast<int64_t>(x);
  }
  static Element divide(Element a, Element b, const char* operation) {
    if (b == 0) {
      char text[ThreadRecord::scratch_size];
      snprintf(text, sizeof text, "Divide by Zero in %s::%s", Traits::family, operation);
      trap(text);
    }
    return wrap(Wide{a} / Wide{b});
  }
  static Element byte_swapped(Element x) {
    unsigned char bytes[sizeof(Element)];
    memcpy(bytes, &x, sizeof x);
    std::reverse(bytes, bytes + sizeof x);
    memcpy(&x, bytes, sizeof x);
    return x;
  }
  // Raises the index error unless v's storage holds elements 1..n.
  static void check_operand(const IntegerVector& v, int n) {
    if (v.limit() < n) index_error(n, v.limit(), Traits::family, v.name);
  }

private:
  template <class Op>
  void apply(const IntegerVector& v, Op op) {
    check_operand(v, length);
    for (int i = 1; i <= length; ++i) data[i] = wrap(op(Wide{data[i]}, Wide{v.data[i]}));
  }
  template <class Op>
  void apply_constant(Value c, Op op) {
    const Wide w = Traits::to_element(c);
    for (int i = 1; i <= length; ++i) data[i] = wrap(op(Wide{data[i]}, w));
  }
  template <class Op>
  void combine(const IntegerVector& a, const IntegerVector& b, Op op) {
    const int n = a.length;
    check_operand(b, n);
    if (this->limit() < n) resize(n, std::min(a.limit(), b.limit()));
    length = n;
    for (int i = 1; i <= n; ++i) data[i] = op(a.data[i], b.data[i]);
  }
};
