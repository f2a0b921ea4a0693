// Keys for rebuilding a ring or cavity of tetrahedra: faces and legs named by their sorted
// nodes, and what an outer face of the old cells held, so the new cells can take over the
// old faces, legs, neighbours and boundary tags.
#pragma once

#include <algorithm>
#include <array>
#include <utility>

namespace cellring {

// The three nodes of a face as a sorted key.
inline std::array<int, 3> face_key(int a, int b, int c) {
  std::array<int, 3> k{a, b, c};
  std::sort(k.begin(), k.end());
  return k;
}

// The two nodes of a leg as a sorted key.
inline std::pair<int, int> leg_key(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

// What an outer face of the old cells held: the face number, the outer neighbour, the
// boundary tag and the old cell it belonged to.
struct OuterFace {
  int side = 0, nabor = 0, tag = 0, cell = 0;
};

}  // namespace cellring
