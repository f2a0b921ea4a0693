// The order of reduced eigenvalues: ascending modulus, equal moduli by real part, each
// conjugate pair together with its positive imaginary part first.
#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include "solve/EigenSubspace.h"

namespace {
using C = std::complex<double>;

std::vector<C> ordered(const std::vector<C>& values) {
  std::vector<C> out;
  for (int k : eigen_order::by_modulus(values)) out.push_back(values[static_cast<size_t>(k)]);
  return out;
}
}  // namespace

TEST(EigenOrder, ModulusFirstThenPairsWithThePositivePartFirst) {
  struct Case {
    const char* name;
    std::vector<C> in, out;
  } cases[] = {
      {"by modulus", {C(9), C(-2), C(4), C(1)}, {C(1), C(-2), C(4), C(9)}},
      {"equal moduli by real part", {C(3), C(-3), C(0, 3)}, {C(-3), C(0, 3), C(3)}},
      {"one pair", {C(5), C(2, -1), C(2, 1)}, {C(2, 1), C(2, -1), C(5)}},
      // Two equal pairs: each pair stands together, positive part first.
      {"two equal pairs", {C(7, -2), C(7, -2), C(7, 2), C(1), C(7, 2)}, {C(1), C(7, 2), C(7, -2), C(7, 2), C(7, -2)}},
      // Equal moduli of different pairs: by real part, then the pairs themselves.
      {"pairs of one modulus", {C(3, -4), C(4, 3), C(3, 4), C(4, -3)}, {C(3, 4), C(3, -4), C(4, 3), C(4, -3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ordered(c.in), c.out);
  }
}
