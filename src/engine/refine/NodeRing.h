// The best triangulation of a closed ring of up to nine nodes around a removed node or leg:
// among all triangulations of the ring polygon, from static tables, the valid one whose new
// diagonals are shortest (root mean square), the spread of the triangle measures breaking
// near ties. The caller builds the new cells from the chosen triangles.
#pragma once

#include <vector>

#include "dense/LMatrix.h"
#include "vector/DVector.h"
#include "vector/LVector.h"

class CoreMesh;

class NodeRing {
public:
  double ring_score = 0;   // RMS length of the chosen new diagonals; 1e300 when none chosen
  double longest_cut = 0;  // the largest first-to-last distance over the chosen triangles
  LMatrix cutnodes;        // the chosen triangles (first, middle, last node); rows in use
  DVector cutvol, cutdist;
  LVector linked, gotlink, comcells, nlink1, nlink2, klink1, klink2;

  NodeRing() { construct(); }
  void construct();

  // Chooses the triangulation of the ring (neighbour nodes of X in ring order) and returns its
  // triangle count, or 0 (more than nine nodes, or no valid triangulation). Dimension 0 takes
  // the mesh's. Forbidden pairs (p * 256 + q of ring places) may not become diagonals; force
  // accepts triangulations that fail the shape test. In 3D a triangle's measure is the signed
  // volume it makes with X; in 2D its signed area, the ring taken counter-clockwise.
  int retriangulate(const CoreMesh& mesh, int X, const LVector& ring, int dimension, const LVector& forbidden,
                    bool force);

  // The triangulations of a convex ring of n nodes (3 to 10), each n - 2 triangles packed as
  // first * 256 + middle * 16 + last.
  static const std::vector<std::vector<int>>& triangulations(int n);
};
