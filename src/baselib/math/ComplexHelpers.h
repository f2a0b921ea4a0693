// Small complex-number helpers on (re, im) pairs of doubles, used by the complex vector
// family and the complex evaluator.
#pragma once

#include <cstdio>

// sqrt(sqrt(re*re + im*im)): the square root of the modulus of re + i im.
double Complex_root_abs(double re, double im);

// The operations below work in place on a complex value z held as two doubles, z[0] the real
// and z[1] the imaginary part.

// z = z (a + ib).
void Complex_mul_by(double* z, double a, double b);
// z = z / (a + ib), dividing by a^2 + b^2 directly (no scaling).
void Complex_div_by(double* z, double a, double b);
// z = (a + ib)(c + id).
void Complex_set_product(double* z, double a, double b, double c, double d);
// z = (a + ib)/(c + id), dividing by c^2 + d^2 directly.
void Complex_set_quotient(double* z, double a, double b, double c, double d);
// z = ln|w| + i atan2(y, x) for w = x + iy.
void Complex_log(double* z, double x, double y);
// z = e^r (cos theta + i sin theta).
void Complex_exp(double* z, double r, double theta);
// z = the principal square root of a + ib (imaginary part negative when b < 0).
void Complex_sqrt(double* z, double a, double b);
// Writes "(%s,%s)" with both parts at digits significant characters.
void Complex_print(const double* z, FILE* file, int digits);
