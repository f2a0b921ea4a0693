// Complex-number helpers on (re, im) pairs of doubles.
#include "ComplexHelpers.h"

#include <cmath>

double Complex_root_abs(double re, double im) { return std::sqrt(std::sqrt(re * re + im * im)); }
