// Test helper: gtest shows DComplex values by their parts in failure messages.
#pragma once

#include <ostream>

#include "math/DComplex.h"

inline void PrintTo(const DComplex& x, std::ostream* os) { *os << "(" << x.re << "," << x.im << ")"; }
