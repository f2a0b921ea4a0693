// The order of the eigenvalues of a reduced problem: ascending modulus, equal moduli by real
// part, conjugate pairs together with the positive imaginary part first.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "solve/EigenSubspace.h"

namespace {
constexpr double same = 1e-9;

bool close(double a, double b) { return std::fabs(a - b) <= same * std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

std::vector<int> eigen_order::by_modulus(const std::vector<std::complex<double>>& values) {
  const int n = static_cast<int>(values.size());
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  auto at = [&](int k) { return values[static_cast<size_t>(k)]; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return std::abs(at(a)) < std::abs(at(b)); });
  std::vector<int> out;
  out.reserve(order.size());
  for (size_t g = 0; g < order.size();) {
    // A group of equal moduli, by real part, then by the size of the imaginary part.
    size_t e = g + 1;
    while (e < order.size() && close(std::abs(at(order[e])), std::abs(at(order[g])))) ++e;
    std::vector<int> group(order.begin() + static_cast<long>(g), order.begin() + static_cast<long>(e));
    std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
      if (!close(at(a).real(), at(b).real())) return at(a).real() < at(b).real();
      if (!close(std::fabs(at(a).imag()), std::fabs(at(b).imag()))) return std::fabs(at(a).imag()) < std::fabs(at(b).imag());
      return false;
    });
    // Within a run of one real part and one imaginary size: the positive and negative
    // members alternate, positive first, so each pair stands together.
    for (size_t r = 0; r < group.size();) {
      size_t t = r + 1;
      while (t < group.size() && close(at(group[t]).real(), at(group[r]).real()) &&
             close(std::fabs(at(group[t]).imag()), std::fabs(at(group[r]).imag())))
        ++t;
      std::vector<int> plus, minus, zero;
      for (size_t k = r; k < t; ++k) {
        const double im = at(group[k]).imag();
        (im > 0 ? plus : im < 0 ? minus : zero).push_back(group[k]);
      }
      for (int k : zero) out.push_back(k);
      for (size_t k = 0; k < std::max(plus.size(), minus.size()); ++k) {
        if (k < plus.size()) out.push_back(plus[k]);
        if (k < minus.size()) out.push_back(minus[k]);
      }
      r = t;
    }
    g = e;
  }
  return out;
}
