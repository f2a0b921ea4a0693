// Growth and release of the evaluation-point array.
#include "eval/BasisPointArray.h"

// Slot 0 stays empty, hence the extra entry. Growth moves only the owning pointers, and a smaller
// n lowers count without destroying points.
void BasisPointArray::resize(int n, int cap) {
  const int want = n > cap ? n : cap;
  if (want > capacity) {
    points_.resize(static_cast<size_t>(want) + 1);
    for (int i = capacity + 1; i <= want; ++i) points_[i] = std::make_unique<BasisPoint>();
    capacity = want;
  }
  count = n;
}

void BasisPointArray::release() {
  points_.clear();
  points_.resize(1);
  count = capacity = 0;
}
