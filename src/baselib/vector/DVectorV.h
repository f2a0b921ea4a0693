// DVectorV: a 1-based vector of addresses of separately allocated DVectors (elements keep
// their address when the vector grows); the storage of DVectorPool.
#pragma once

#include "vector/DVector.h"
#include "vector/VectorV.h"

struct DVectorVTraits : VectorVTraitsBase<DVector> {
  VECTOR_FAMILY_TEXTS(DVectorV, "DVECTORVREF")
  static constexpr const char* header_format = "%s DVectorV(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s DVectorV(%d,%d,%p)%s";
};

class DVectorV : public VectorV<DVector, DVectorVTraits> {
public:
  using VectorV::VectorV;
};
