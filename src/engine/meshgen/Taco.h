// A taco: two front faces hinged on their common edge, face1 = (n1, n2, n3) and face2 =
// (n3, n2, n4). Closing it adds the tetrahedron (n1, n2, n3, n4); its angle is the dihedral
// angle of the two faces across the hinge.
#pragma once

#include <cstdint>

struct Taco {
  double angle = 0;
  int32_t n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  int32_t face1 = 0, face2 = 0;  // face1 0: no taco
  uint8_t side1 = 0, side2 = 0;  // the local edges of face1 and face2 that touch each other
};
