// The equation scales of the Jacobian assembly: per variable a signed magnitude of its
// equation, measured from the diagonal element blocks, which the matrix scaling and the
// value-condition rows use so that every row of the system has a comparable size.
#pragma once

#include "vector/DVector.h"
#include "vector/LVector.h"

class PDEData;

struct EquationScales {
  // bige[v]: sqrt(sum of squared dominant-eigenvalue estimates / cells), negative when more
  // of v's diagonal blocks estimated a non-positive eigenvalue than a positive one.
  DVector bige;
  // Counts of v's diagonal blocks whose estimate was positive (pose) or not (nege).
  LVector pose, nege;

  // The problem's scales, made empty on first use.
  static EquationScales& of(PDEData& problem);
};
