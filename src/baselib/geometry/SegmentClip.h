// The segment clip shared by the double, float and integer rectangles: cuts the segment
// A -> B to an axis-aligned rectangle and reports which ends moved (codes 0-4).
#pragma once

namespace segment_clip {

// Outcome codes of a clip: bit 1 the first end moved, bit 2 the second; 4 a miss.
constexpr int inside = 0;
constexpr int moved_first = 1;
constexpr int moved_second = 2;
constexpr int missed = 4;

// -1 below lo, +1 above hi, 0 inside; a coordinate equal to a bound counts as inside.
template <class T>
inline int classify(T v, T lo, T hi) {
  return v < lo ? -1 : (v > hi ? 1 : 0);
}

// Clips A -> B (in1, in2) to [xmin, xmax] x [ymin, ymax] into out1, out2, which may be the
// input records themselves. lerp(s0, s1, X, r0, r1) forms s0 + (s1 - s0) * (X - r0) / (r1 - r0),
// the coordinate along the segment where the other coordinate reaches X, in the
// coordinate type's own arithmetic.
// x before y, A before B; each move uses the first end as it then stands. On a miss (4)
// the outputs hold the partly moved ends.
template <class P, class T, class Lerp>
int clip(T xmin, T ymin, T xmax, T ymax, P& out1, P& out2, const P& in1, const P& in2, Lerp lerp) {
  // Work on copies so that any aliasing among the four records is harmless.
  P a = in1, b = in2;
  int code = inside;
  int ca = classify(a.x, xmin, xmax), cb = classify(b.x, xmin, xmax);
  int da = 0, db = 0;
  if (ca != 0 && ca == cb) {
    code = missed;
  } else {
    da = classify(a.y, ymin, ymax);
    db = classify(b.y, ymin, ymax);
    if (da != 0 && da == db) code = missed;
  }
  if (code != missed) {
    // The divisions below never see a zero: an end moves in x only when the other end is
    // inside or beyond the other bound, in y only when the ends are not on one side.
    if (ca != 0) {
      const T X = ca < 0 ? xmin : xmax;
      a.y = lerp(a.y, b.y, X, a.x, b.x);
      a.x = X;
      code |= moved_first;
      da = classify(a.y, ymin, ymax);
    }
    if (cb != 0) {
      const T X = cb < 0 ? xmin : xmax;
      b.y = lerp(a.y, b.y, X, a.x, b.x);
      b.x = X;
      code |= moved_second;
      db = classify(b.y, ymin, ymax);
    }
    if (da * db == 1) {
      code = missed;
    } else {
      if (da != 0) {
        const T Y = da < 0 ? ymin : ymax;
        a.x = lerp(a.x, b.x, Y, a.y, b.y);
        a.y = Y;
        code |= moved_first;
      }
      if (db != 0) {
        const T Y = db < 0 ? ymin : ymax;
        b.x = lerp(a.x, b.x, Y, a.y, b.y);
        b.y = Y;
        code |= moved_second;
      }
    }
  }
  out1 = a;
  out2 = b;
  return code;
}

}  // namespace segment_clip
