// DRect3Vector: 1-based vector of double boxes.
#pragma once

#include "geometry/DRect3.h"
#include "vector/RecordVector.h"

struct DRect3VectorTraits : VectorTraitsBase<DRect3> {
  VECTOR_FAMILY_TEXTS(DRect3Vector, "DRECT3VECTORREF")
  static constexpr const char* header_format = "%s DRect3Vector(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s DRect3Vector(%d,%d,%p)%s";
  // " (xmin,ymin,zmin, xmax,ymax,zmax)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const DRect3& r, int digits);
};

class DRect3Vector : public RecordVector<DRect3VectorTraits> {
public:
  using RecordVector::RecordVector;
  // Title line, then "%5u (xmin,ymin,zmin, xmax,ymax,zmax)" rows.
  void print(FILE* file, const char* title, int digits) const;
};
