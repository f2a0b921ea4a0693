// LVector: the 1-based vector of signed 32-bit integers, the engine's list of node, cell,
// side and equation numbers and the index permutations of every family's index sort.
#pragma once

#include <cstdint>

#include "ScalarVector.h"

struct LVectorTraits : VectorTraitsBase<int32_t> {
  VECTOR_FAMILY_TEXTS(LVector, "LVECTORREF")
  // "%*d" with the caller's width.
  static void print_value(FILE* file, const int32_t& x, int width) {
    fprintf(file, "%*d", width, x);
  }
};

// Integer arithmetic wraps around in two's complement and divides truncating toward zero
// (the most negative value divided by -1 stays itself); a zero divisor raises. Loops run
// over this vector's length; an operand whose storage is shorter raises the index error.
class LVector : public ScalarVector<LVectorTraits> {
public:
  using ScalarVector::ScalarVector;

  // First element whose magnitude equals |x|; 0 when none.
  int find_magnitude(int32_t x) const;
  // 1 when the lengths and elements 1..length are equal (two empty vectors are), else 0.
  int equal(const LVector& v) const;

  void negate();
  // Negative elements replaced by their negation (the most negative value stays).
  void abs();
  // Resized to v's length when it differs; element = |v's element|.
  void abs(const LVector& v);
  void add(const LVector& v);
  void sub(const LVector& v);
  void mul(const LVector& v);
  void div(const LVector& v);
  // x + w*v and x - w*v.
  void addw(int32_t w, const LVector& v);
  void subw(int32_t w, const LVector& v);
  void addc(int32_t c);
  void subc(int32_t c);
  void mulc(int32_t c);
  void divc(int32_t c);
  // x = c - x.
  void rsubc(int32_t c);
  // x = c * v's element over this length, no resize; v must be at least as long.
  void mulc(int32_t c, const LVector& v);
  // this = a op b over n = a.length (b as long); grows to (n, min(a.limit, b.limit)) when the
  // limit is below n.
  void sum(const LVector& a, const LVector& b);
  void diff(const LVector& a, const LVector& b);
  void prod(const LVector& a, const LVector& b);
  void quot(const LVector& a, const LVector& b);
  // Elements of v with their four bytes reversed (a byte-order conversion).
  void copy_swapped(const LVector& v);

private:
  // Raises the index error unless v's storage holds elements 1..n.
  static void check_operand(const LVector& v, int n);
  template <class Op>
  void combine(const LVector& a, const LVector& b, Op op);
};
