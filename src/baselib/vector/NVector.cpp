// NVector operations of its own: the one-sided membership test and the symmetric comparison.
#include "vector/NVector.h"

#include <algorithm>
#include <vector>

int NVector::equal(const NVector& v) const {
  if (length != v.length) return 0;
  for (int i = 1; i <= v.length; ++i)
    if (find(v.data[i]) == 0) return 0;
  return 1;
}

bool NVector::same_members(const NVector& a, const NVector& b) {
  if (a.length != b.length) return false;
  std::vector<uint16_t> x(a.begin(), a.end());
  std::vector<uint16_t> y(b.begin(), b.end());
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}
