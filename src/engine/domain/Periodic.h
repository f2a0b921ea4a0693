// A periodic map: the mapping expression that sends a master boundary point to its image,
// its affine forward and inverse transforms, and the pairs of joints, edges and faces it
// relates, with the listing the boundary records' prints use.
#pragma once

#include <cstdint>
#include <cstdio>

#include "geometry/DTransform.h"
#include "vector/LVector.h"

class Tree;

class Periodic {
public:
  Periodic();
  ~Periodic();
  Periodic(const Periodic&) = delete;
  Periodic& operator=(const Periodic&) = delete;

  // The partner of a record in pairs (first[i], second[i]); 0 when the record is in no pair.
  static int partner(const LVector& first, const LVector& second, int record);
  int partner_joint(int j) const { return partner(joints1, joints2, j); }
  int partner_edge(int e) const { return partner(edges1, edges2, e); }
  int partner_face(int f) const { return partner(faces1, faces2, f); }
  // The map's own listing: " [map N: J pairs, E pairs, F pairs]".
  void print_map(FILE* file) const;

  int number = 0;
  uint8_t flag = 0;       // 1 for the z-periodic map of a layered domain
  Tree* Pmap = nullptr;   // the mapping expression, a vector of 1 to 3 components (owned)
  DTransform warp_to, warp_from;
  LVector joints1, joints2, edges1, edges2, faces1, faces2;  // edges: the master/image pairs
};
