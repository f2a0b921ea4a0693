// Small complex-number helpers on (re, im) pairs of doubles, used by the complex vector
// family and the complex evaluator.
#pragma once

// sqrt(sqrt(re*re + im*im)): the square root of the modulus of re + i im.
double Complex_root_abs(double re, double im);
