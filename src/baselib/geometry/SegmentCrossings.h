// The first proper crossing among many plane segments, each tagged with the piece it belongs
// to. Segments are dropped into the cells of a uniform grid (cells about twice the mean
// segment size, only the occupied ones kept), and only segments sharing a cell are tested, so
// a set of n segments that do not cross costs about n log n instead of n^2 / 2 tests.
#pragma once

#include <vector>

#include "geometry/DPoint.h"

class SegmentCrossings {
public:
  struct Crossing {
    DPoint2 point;
    int first = 0, second = 0;  // the tags of the two segments, first <= second
  };
  // A segment from a to b of the piece tag; zero-length segments cross nothing.
  void add(const DPoint2& a, const DPoint2& b, int tag);
  // The crossing of two segments of different tags strictly inside both (the end points of a
  // segment, where pieces meet, are no crossing), smallest tag pair first, then nearest the
  // lowest corner; false when none cross.
  bool first(Crossing& out) const;
  int count() const { return static_cast<int>(segments.size()); }

private:
  struct Segment {
    DPoint2 a, b;
    int tag;
  };
  std::vector<Segment> segments;
};
