// Tick and level choice at simple multiples of powers of ten: the ticks of linear and
// logarithmic axes, contour and colour levels, and the small helpers around them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vector/DVector.h"

// Ticks of one axis. Tick i of a linear scale lies at m * p * i; its label is m * i with the
// exponent k shown apart (or m * p * i without an exponent).
struct TickScale {
  double m = 1;  // step mantissa
  double p = 1;  // 10^k
  int32_t first = 0, last = 0;
  int32_t density = 1;  // log scales: which multipliers each decade gets (1..4)
  int32_t k = 0;
  int32_t minor = 1;  // minor subdivisions of one major step
};

// Most levels nice_levels returns.
constexpr int max_nice_levels = 64;

// Power of ten shown apart for x: floor(log10|x|) above 999.999, negative below 0.1, else 0.
int decade_exponent(double x);
// x rounded to three significant digits (0 stays 0).
double round_sig3(double x);
// Ticks for about n intervals over lo..hi; t is the tolerance of the end ticks in steps.
void tick_scale(int n, TickScale& r, double lo, double hi, double t);
// Decades and density of a log axis over the natural logarithms a..b.
void log_decades(int n, TickScale& r, double a, double b);
// About n levels at simple multiples of powers of ten over lo..hi (extend: enclose the
// range; snap: the end levels become lo and hi), at most 64; returns their count.
int nice_levels(int n, DVector& levels, bool extend, bool snap, double lo, double hi);
// Logarithmic levels (whole multipliers of powers of ten) over lo..hi; returns their count.
int nice_levels_log(int n, DVector& levels, bool include_ends, double lo, double hi);
// The natural logarithm of multiplier 1..9 as the level tables hold it.
double log_multiplier(int j);
// Multipliers of density 1..4: their count and the j-th (1-based).
int density_count(int density);
int density_multiplier(int density, int j);
// "[prefix ]R(x0,x1) U(y0,y1)[suffix]" of a box x0, y0, x1, y1.
void print_window(const double box[4], FILE* file, const char* prefix, const char* suffix);
