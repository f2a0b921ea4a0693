// The closed outline of a plot triangle with w segments per side (w = 1 straight, 2 quadratic,
// 3 cubic): local node numbers starting and ending at corner 2. Side k of the outline is the
// stretch of w segments from outline point (k - 1) w + 1; side 1 runs from corner 2 to corner 3
// and lies opposite corner 1, as the neighbour table numbers sides.
#pragma once

#include <span>

namespace cell_outline {

// The outline points of w segments per side (3w + 1 numbers); empty for w outside 1..3.
inline std::span<const int> order(int w) {
  static constexpr int straight[] = {2, 3, 1, 2};
  static constexpr int quadratic[] = {2, 4, 3, 5, 1, 6, 2};
  static constexpr int cubic[] = {2, 4, 7, 3, 5, 8, 1, 6, 9, 2};
  switch (w) {
    case 1: return straight;
    case 2: return quadratic;
    case 3: return cubic;
    default: return {};
  }
}

}  // namespace cell_outline
