// Norm accumulator: the p-norm (p = 1 .. 16) of a stream of values, guarded against overflow,
// with the largest magnitude seen and the caller's two location numbers for it.
#pragma once

#include <cstdint>

class VNorm {
public:
  // The process-wide overflow value: a power that would exceed it is replaced by it.
  static constexpr double BIG = 1e300;

  // Empty accumulator for selector p; an out-of-range selector is refused at the first add.
  explicit VNorm(int p);

  // Forgets the values (p and limit are kept).
  void reset();
  // limit = BIG^(1/p).
  void set_limit();
  // |x|^p, or BIG when |x| exceeds the limit; "Bad Norm Selector" for p outside 1 .. 16.
  double power(double x) const;
  // Accumulates one value; (where1, where2) is remembered with the first largest magnitude.
  void add(int32_t where1, int32_t where2, double x);
  // s^(1/p), with exact square and cube roots for the usual selectors.
  static double root(int p, double s);
  // p-th root of the mean accumulated power; 0 when empty.
  double result() const;
  // Mean accumulated power; sum itself (0) when empty.
  double mean() const;
  // Adds another accumulator's count and sum (its maximum is not taken over).
  void merge(const VNorm& other);

  int32_t p;
  int32_t count = 0;
  double limit;  // largest magnitude whose p-th power is accumulated
  double sum = 0;
  double max = 0;
  int32_t where1 = 0;
  int32_t where2 = 0;
};
