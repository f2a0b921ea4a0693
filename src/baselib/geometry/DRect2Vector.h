// DRect2Vector: 1-based vector of double rectangles (bounding boxes of edges, cells, plot
// items).
#pragma once

#include "geometry/DRect2.h"
#include "vector/RecordVector.h"

struct DRect2VectorTraits : VectorTraitsBase<DRect2> {
  VECTOR_FAMILY_TEXTS(DRect2Vector, "DRECT2VECTORREF")
  static constexpr const char* header_format = "%s DRect2Vector(%d,%d,%p)%s";
  static constexpr const char* view_header_format = "%s DRect2Vector(%d,%d,%p)%s";
  // " (xmin,ymin, xmax,ymax)" with significant-digit texts (width = digits).
  static void print_value(FILE* file, const DRect2& r, int digits);
};

class DRect2Vector : public RecordVector<DRect2VectorTraits> {
public:
  using RecordVector::RecordVector;
  // Title line, then "%5u (xmin,ymin, xmax,ymax)" rows.
  void print(FILE* file, const char* title, int digits) const;
};
