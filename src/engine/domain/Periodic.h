// A periodic map as the boundary records' prints read it: the pairs of joints, edges and faces
// it relates and its own listing. The mesh generator's periodic record grows from this one.
#pragma once

#include <cstdio>

#include "vector/LVector.h"

class Periodic {
public:
  // The partner of a record in pairs (first[i], second[i]); 0 when the record is in no pair.
  static int partner(const LVector& first, const LVector& second, int record);
  int partner_joint(int j) const { return partner(joints1, joints2, j); }
  int partner_edge(int e) const { return partner(edges1, edges2, e); }
  int partner_face(int f) const { return partner(faces1, faces2, f); }
  // The map's own listing: " [map N: J pairs, E pairs, F pairs]".
  void print_map(FILE* file) const;

  int number = 0;
  LVector joints1, joints2, edges1, edges2, faces1, faces2;
};
